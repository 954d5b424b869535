#include "search/Pattern.h"

#include "engine/ReadingRun.h"

namespace {

const QString kVowels = QStringLiteral("[AEIOUYaeiou\u00e4\u00f6\u00fcy]");
const QString kConsonants = QStringLiteral("[B-DF-HJ-NP-TV-XZb-df-hj-np-tv-xz]");

}  // namespace

bool IsWildcardSearch(const QString& searchText, bool wildcardsOff) {
    if (wildcardsOff) {
        return false;
    }
    for (const QChar ch : searchText) {
        switch (ch.unicode()) {
            case '=':
            case '[':
            case '~':
            case '+':
            case '@':
            case '#':
            case '?':
            case '*': return true;
            default: break;
        }
    }
    return false;
}

QString WildcardsToPattern(const QString& text) {
    QString p = text;
    p.replace(QLatin1Char('*'), QStringLiteral("\\w*"));
    p.replace(QLatin1Char('?'), QStringLiteral("\\w"));
    p.replace(QLatin1Char('@'), kVowels);
    p.replace(QLatin1Char('#'), kConsonants);
    p.replace(QLatin1Char('='), QStringLiteral("\\1"));
    if (p.contains(QLatin1Char('+'))) {
        p.remove(QLatin1Char(' '));
        p.replace(QLatin1Char('+'), QStringLiteral("\\s|\\s"));
    }
    return QStringLiteral("\\W") + p + QStringLiteral("\\W");
}

bool RegexEngineAvailable() {
    return QRegularExpression(QStringLiteral("\\w")).isValid();
}

QRegularExpression CompileSearchPattern(const QString& pattern, Qt::CaseSensitivity compareMode) {
    // No Unicode properties: \w, \W and \s keep to ASCII, so "?" never matches an umlaut.
    QRegularExpression re(pattern, compareMode == Qt::CaseInsensitive
                                       ? QRegularExpression::CaseInsensitiveOption
                                       : QRegularExpression::NoPatternOption);
    re.optimize();
    return re;
}

PreparedSearch::PreparedSearch(const QString& text, bool wildcardsOff) : searchText(text) {
    const QString s = TrimBlanks(text);
    if (s.size() >= 2 && s.startsWith(QLatin1Char('/')) && s.endsWith(QLatin1Char('/'))) {
        raw = true;
        rawPattern = s.mid(1, s.size() - 2);
    }
    wildcard = IsWildcardSearch(text, wildcardsOff);
    if (wildcard) {
        wildcardPattern = WildcardsToPattern(s);
    }
}

int PlainFind(const QString& text, const QString& what, int startPosition,
              Qt::CaseSensitivity compareMode) {
    if (startPosition < 1 || startPosition > text.size()) {
        return 0;
    }
    const qsizetype at =
        QStringView(text).indexOf(QStringView(what), startPosition - 1, compareMode);
    return at < 0 ? 0 : static_cast<int>(at) + 1;
}

void Matcher::Fail() {
    if (reportFailure) {
        reportFailure();
    }
}

const QRegularExpression& Matcher::Compiled(const QString& pattern,
                                            Qt::CaseSensitivity compareMode) {
    for (int i = 0; i < 2; ++i) {
        Slot& s = slots_[i];
        if (s.compiled && s.pattern == pattern && s.compareMode == compareMode) {
            lastSlot_ = i;
            return s.regex;
        }
    }
    lastSlot_ = 1 - lastSlot_;
    Slot& s = slots_[lastSlot_];
    s.regex = CompileSearchPattern(pattern, compareMode);
    s.pattern = pattern;
    s.compareMode = compareMode;
    s.compiled = true;
    return s.regex;
}

int Matcher::RegexFind(const QString& text, const QString& pattern, int startPosition,
                       Qt::CaseSensitivity compareMode) {
    if (!regexEngineAvailable) {
        Fail();
        return 0;
    }
    const QRegularExpression& re = Compiled(pattern, compareMode);
    if (!re.isValid()) {
        Fail();
        return 0;
    }
    // Past the end only the put-in blank would be left, which is not part of the text.
    if (startPosition < 1 || startPosition > text.size()) {
        return 0;
    }
    if (source_.constData() != text.constData() || source_.size() != text.size()) {
        source_ = text;
        spaced_ = QLatin1Char(' ') + text;
        // The engine is told not to check each subject (a check costs the whole rest of the
        // text per step), so the working copy must be valid UTF-16: a lone surrogate becomes
        // U+FFFD, a non-word character like itself, at the same position.
        QChar* d = spaced_.data();
        const qsizetype n = spaced_.size();
        for (qsizetype i = 0; i < n; ++i) {
            if (d[i].isHighSurrogate() && i + 1 < n && d[i + 1].isLowSurrogate()) {
                ++i;
            } else if (d[i].isSurrogate()) {
                d[i] = QChar::ReplacementCharacter;
            }
        }
    }
    const qsizetype p = startPosition - 1;  // 0-based; spaced_[p + 1] is text[p]
    constexpr auto kOptions = QRegularExpression::DontCheckSubjectStringMatchOption;
    QChar* d = spaced_.data();
    // A part that starts inside a surrogate pair starts with a stand-in for its broken half.
    QChar* first = d + p + 1;
    const QChar keptFirst = *first;
    if (first->isLowSurrogate()) {
        *first = QChar::ReplacementCharacter;
    }
    QRegularExpressionMatch m;
    bool putIn = false;
    if (text[p] == QLatin1Char(' ')) {
        m = re.match(QStringView(spaced_).mid(p + 1), 0, QRegularExpression::NormalMatch, kOptions);
    } else {
        // The slot in front of the part becomes the put-in blank for this one match.
        QChar* slot = d + p;
        const QChar kept = *slot;
        *slot = QLatin1Char(' ');
        m = re.match(QStringView(spaced_).mid(p), 0, QRegularExpression::NormalMatch, kOptions);
        *slot = kept;
        putIn = true;
    }
    *first = keptFirst;
    if (!m.isValid()) {
        // The engine gave up (its match limit): reported, and nothing was found.
        Fail();
        return 0;
    }
    if (!m.hasMatch()) {
        return 0;
    }
    const int f = static_cast<int>(m.capturedStart());
    return putIn ? startPosition + f : startPosition + f + 1;
}

int Matcher::LocateMatch(const QString& text, const QString& searchText, int startPosition,
                         Qt::CaseSensitivity compareMode, bool wildcardsOff) {
    return LocateMatch(text, PreparedSearch(searchText, wildcardsOff), startPosition, compareMode);
}

int Matcher::LocateMatch(const QString& text, const PreparedSearch& search, int startPosition,
                         Qt::CaseSensitivity compareMode) {
    if (search.raw) {
        const int found = RegexFind(text, search.rawPattern, startPosition, compareMode);
        if (found != 0) {
            return found;
        }
    }
    if (!search.wildcard) {
        return PlainFind(text, search.searchText, startPosition, compareMode);
    }
    return RegexFind(text, search.wildcardPattern, startPosition, compareMode);
}
