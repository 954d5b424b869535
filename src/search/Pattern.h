// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QRegularExpression>
#include <QString>

#include <functional>
#include <memory>

// The search pattern language: plain text, text with wildcards, or a raw regular expression
// between slashes.

// The failure message of the regular-expression engine (no UI text of its own).
inline constexpr char kRegexFailureMessage[] =
    "Error: Either a misformed regular expression or a PCRE2 regular-expression engine is "
    "required.";

// Said once in a search run that gave part of the text up as too complex to search.
inline constexpr char kTooComplexMessage[] = "The search was too complex and stopped";

// True when wildcards are on and the text holds one of = [ ~ + @ # ? *.
bool IsWildcardSearch(const QString& searchText, bool wildcardsOff);
// The regular expression of a wildcard text.
QString WildcardsToPattern(const QString& text);
// True when a regular-expression engine can be created.
bool RegexEngineAvailable();
// Compiles a pattern with the search's syntax and options (ASCII word and space classes, case by
// `compareMode`), for comparison with what the search finds.
QRegularExpression CompileSearchPattern(const QString& pattern, Qt::CaseSensitivity compareMode);

// A search text classified once, so that a run of many steps does not classify it again.
struct PreparedSearch {
    explicit PreparedSearch(const QString& searchText, bool wildcardsOff);
    QString searchText;  // as typed, for the plain search
    bool raw = false;    // between slashes
    QString rawPattern;
    bool wildcard = false;
    QString wildcardPattern;  // the translation of the trimmed text
};

struct CompiledPattern;

// Finds the next match in a text. It keeps the compiled expression and a working copy of the
// text with one slot in front of every position, so that a step neither compiles again nor
// copies the rest of the text.
//
// The engine works in calls of bounded size: a call yields after a few milliseconds of work
// and the search goes on from where it stopped, after `keepGoing` has let window events run.
// A single try at one place that needs more than that (runaway backtracking) is given up: that
// word counts as not matched, `tooComplex` is set, and the search moves on.
class Matcher {
public:
    bool regexEngineAvailable = true;
    // Reports an engine failure to the reader; the search then counts as finding nothing.
    std::function<void()> reportFailure;
    // Asked between calls of the engine; false ends the search as interrupted.
    std::function<bool()> keepGoing;
    // Set when part of a text was given up as too complex to search; the caller clears it.
    bool tooComplex = false;

    Matcher();
    ~Matcher();
    Matcher(const Matcher&) = delete;
    Matcher& operator=(const Matcher&) = delete;

    // 1-based index of the character after the match's first character, a space put in front
    // of the part searched unless it begins with one; 0 for no match.
    int RegexFind(const QString& text, const QString& pattern, int startPosition,
                  Qt::CaseSensitivity compareMode);
    // Position of the next match at or after startPosition, 0 for none.
    int LocateMatch(const QString& text, const QString& searchText, int startPosition,
                    Qt::CaseSensitivity compareMode, bool wildcardsOff);
    int LocateMatch(const QString& text, const PreparedSearch& search, int startPosition,
                    Qt::CaseSensitivity compareMode);
    // The last search ended early because `keepGoing` said no or the text changed meanwhile.
    bool Interrupted() const { return interrupted_; }
    // The last search met an engine failure (reported through `reportFailure`).
    bool Failed() const { return failed_; }

private:
    void Fail();
    CompiledPattern& Compiled(const QString& pattern, Qt::CaseSensitivity compareMode);

    // The two expressions used last: a raw expression and its fallback alternate in a run.
    struct Slot {
        std::unique_ptr<CompiledPattern> regex;
        QString pattern;
        Qt::CaseSensitivity compareMode = Qt::CaseSensitive;
    };
    Slot slots_[2];
    int lastSlot_ = 0;
    bool interrupted_ = false;
    bool failed_ = false;
    // `spaced_` is a blank followed by the text `source_` shares its data with; while the two
    // share, the text is unchanged.
    QString source_;
    QString spaced_;
};

// Index of the first occurrence of `what` at or after the 1-based `startPosition`, 1-based;
// 0 when there is none or the start lies past the end.
int PlainFind(const QString& text, const QString& what, int startPosition,
              Qt::CaseSensitivity compareMode);
