// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QByteArray>
#include <QString>
#include <QVector>

#include <optional>

struct AppState;

struct PronunciationRule {
    QString pattern;
    QString replacement;
};

// Up to 150 rules from phonetics.txt, in file order.
struct PronunciationRuleTable {
    QVector<PronunciationRule> rules;
    bool rulesLoaded = false;
    QString scriptEngineVersion;
};

constexpr int kMaxPronunciationRules = 150;

// The rules in the bytes of a phonetics.txt, or nothing when it holds more than 150 rules.
std::optional<QVector<PronunciationRule>> ParsePronunciationRules(const QByteArray& bytes);

// One rule applied to every match in `text`; nothing when the pattern is invalid, the engine
// gave up on it (its match limit) or the result would grow past a sane size.
std::optional<QString> ApplyRule(const PronunciationRule& rule, bool ignoreCase,
                                 const QString& text);

struct RuleRun {
    QString text;     // as the rules before a failing one left it
    int failed = -1;  // index of the failing rule, or -1
};
// The rules in order, each on the result of the one before, until an empty pattern or a failure.
RuleRun ApplyRules(const QVector<PronunciationRule>& rules, bool ignoreCase, const QString& text);

// The regular-expression engine's name and version, empty when it cannot be used.
QString RegexEngineVersion();

// Reads phonetics.txt from the program's folder (start-up and refresh).
void LoadPronunciationRules(AppState& app);
// Empties the table and reads the file again.
void RefreshPronunciationRules(AppState& app);
// Rewrites a text about to be spoken.
QString ApplyPronunciationRules(AppState& app, const QString& text);
