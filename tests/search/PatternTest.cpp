// SPDX-License-Identifier: GPL-3.0-or-later
#include "engine/ReadingRun.h"
#include "search/Pattern.h"

#include <QRandomGenerator>

#include <gtest/gtest.h>

namespace {

const QString kVowels = QStringLiteral("[AEIOUYaeiou\u00e4\u00f6\u00fcy]");
const QString kConsonants = QStringLiteral("[B-DF-HJ-NP-TV-XZb-df-hj-np-tv-xz]");

// The literal algorithm: the rest of the text copied, a blank put in front unless it begins
// with one, the first match's offset in that copy.
int LiteralRegexFind(const QString& text, const QString& pattern, int start,
                     Qt::CaseSensitivity cs) {
    QString part = start - 1 < text.size() ? text.mid(start - 1) : QString();
    const bool putIn = !part.startsWith(QLatin1Char(' '));
    if (putIn) {
        part.prepend(QLatin1Char(' '));
    }
    const QRegularExpressionMatch m = CompileSearchPattern(pattern, cs).match(part);
    if (!m.hasMatch()) {
        return 0;
    }
    const int f = int(m.capturedStart());
    return putIn ? start + f : start + f + 1;
}

struct Counted {
    Matcher matcher;
    int failures = 0;
    Counted() {
        matcher.reportFailure = [this] { ++failures; };
    }
};

}  // namespace

TEST(SearchPattern, WildcardSearchIsTheEightCharactersWithWildcardsOn) {
    const struct {
        const char* text;
        bool off;
        bool wildcard;
    } cases[] = {
        {"cat", false, false}, {"c(a)t.", false, false}, {"/th.n/", false, false},
        {"c?t", false, true},  {"th*", false, true},     {"a=b", false, true},
        {"[ab]", false, true}, {"x~y", false, true},     {"a+b", false, true},
        {"@", false, true},    {"#", false, true},       {"c?t", true, false},
        {"", false, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << "case " << (&c - &*std::begin(cases)));
        EXPECT_EQ(IsWildcardSearch(QString::fromUtf8(c.text), c.off), c.wildcard) << c.text;
    }
}

TEST(SearchPattern, TranslationStepsInTheirOrder) {
    const struct {
        QString text;
        QString pattern;
    } cases[] = {
        {QStringLiteral("c?t"), QStringLiteral("\\Wc\\wt\\W")},
        {QStringLiteral("th*"), QStringLiteral("\\Wth\\w*\\W")},
        {QStringLiteral("(@)="), QStringLiteral("\\W(") + kVowels + QStringLiteral(")\\1\\W")},
        {QStringLiteral("#@#"),
         QStringLiteral("\\W") + kConsonants + kVowels + kConsonants + QStringLiteral("\\W")},
        // "*" first, so the "?" step does not see its output; "+" drops every blank.
        {QStringLiteral("*?"), QStringLiteral("\\W\\w*\\w\\W")},
        {QStringLiteral("cat+dog"), QStringLiteral("\\Wcat\\s|\\sdog\\W")},
        {QStringLiteral("new york+boston"), QStringLiteral("\\Wnewyork\\s|\\sboston\\W")},
        {QStringLiteral("new york"), QStringLiteral("\\Wnew york\\W")},
        {QStringLiteral("a.b|[xy]"), QStringLiteral("\\Wa.b|[xy]\\W")},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << "case " << (&c - &*std::begin(cases)));
        EXPECT_EQ(WildcardsToPattern(c.text), c.pattern) << c.text.toStdString();
    }
}

TEST(SearchPattern, RegexFindReturnsTheIndexAfterTheMatchsFirstCharacter) {
    const QString text = QStringLiteral("the cat sat on the mat ");
    const struct {
        QString pattern;
        int start;
        int expected;
    } cases[] = {
        // A blank is put in front: the first word satisfies the leading \W, and the put-in
        // blank counts as the character before the start.
        {WildcardsToPattern(QStringLiteral("th*")), 1, 1},
        {WildcardsToPattern(QStringLiteral("?at")), 1, 5},
        // The part begins with a blank: nothing is put in front.
        {WildcardsToPattern(QStringLiteral("?at")), 4, 5},
        // A word starting exactly at the start position is found.
        {WildcardsToPattern(QStringLiteral("sat")), 9, 9},
        {WildcardsToPattern(QStringLiteral("sat")), 10, 0},
        {QStringLiteral("m.t"), 1, 21},
        {QStringLiteral("zebra"), 1, 0},
        // Past the end nothing of the text is left.
        {QStringLiteral("\\s"), 24, 0},
        {QStringLiteral("\\s"), 400, 0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << "case " << (&c - &*std::begin(cases)));
        Counted m;
        EXPECT_EQ(m.matcher.RegexFind(text, c.pattern, c.start, Qt::CaseInsensitive), c.expected)
            << c.pattern.toStdString() << " from " << c.start;
        EXPECT_EQ(m.failures, 0);
    }
}

TEST(SearchPattern, RegexFindAgreesWithTheLiteralAlgorithmOnRandomTexts) {
    QRandomGenerator rng(7);
    const QString alphabet = QStringLiteral("ab th.\n\u00e4 ,T");
    const QStringList patterns = {WildcardsToPattern(QStringLiteral("th*")),
                                  WildcardsToPattern(QStringLiteral("?")),
                                  WildcardsToPattern(QStringLiteral("a+b")),
                                  QStringLiteral("^."),
                                  QStringLiteral("(?<=\\s)a"),
                                  QStringLiteral("\\bt"),
                                  QStringLiteral("")};
    for (int round = 0; round < 200; ++round) {
        QString text;
        const int length = 1 + int(rng.bounded(40));
        for (int i = 0; i < length; ++i) {
            text += alphabet[int(rng.bounded(alphabet.size()))];
        }
        Matcher matcher;
        for (const QString& pattern : patterns) {
            for (int start = 1; start <= text.size(); ++start) {
                for (const auto cs : {Qt::CaseSensitive, Qt::CaseInsensitive}) {
                    ASSERT_EQ(matcher.RegexFind(text, pattern, start, cs),
                              LiteralRegexFind(text, pattern, start, cs))
                        << text.toStdString() << " / " << pattern.toStdString() << " @" << start;
                }
            }
        }
    }
}

TEST(SearchPattern, TheMatcherSeesAChangedText) {
    Matcher matcher;
    QString text = QStringLiteral("one two ");
    EXPECT_EQ(matcher.RegexFind(text, QStringLiteral("two"), 1, Qt::CaseSensitive), 6);
    text.replace(0, 3, QStringLiteral("two"));  // same length, changed in place
    EXPECT_EQ(matcher.RegexFind(text, QStringLiteral("two"), 1, Qt::CaseSensitive), 2);
}

TEST(SearchPattern, LocateMatchClassifiesAndFallsBack) {
    const QString text = QStringLiteral("Then the /th.n/ thin (x) c?t cat \u00e4b ");
    const struct {
        const char* search;
        bool off;
        Qt::CaseSensitivity cs;
        int start;
        int expected;
    } cases[] = {
        // Plain: the first character of the match, the untrimmed text.
        {"the", false, Qt::CaseInsensitive, 1, 1},
        {"the", false, Qt::CaseSensitive, 1, 6},
        {" thin", false, Qt::CaseSensitive, 1, 16},
        {"(x)", false, Qt::CaseSensitive, 1, 22},
        {"/", false, Qt::CaseSensitive, 1, 10},
        // Raw expressions between slashes, trimmed of blanks first.
        {"/th.n/", false, Qt::CaseSensitive, 1, 12},
        {"  /th.n/ ", false, Qt::CaseInsensitive, 1, 2},
        {"//", false, Qt::CaseSensitive, 5, 6},
        {"//", false, Qt::CaseSensitive, 6, 6},
        // A raw expression that finds nothing is searched again as plain text, slashes kept.
        {"/th.n/", false, Qt::CaseSensitive, 19, 0},
        {"/the.n/", false, Qt::CaseSensitive, 1, 0},
        // Wildcards, or the same characters searched plainly with wildcards off.
        {"c?t", false, Qt::CaseSensitive, 1, 30},
        {"c?t", true, Qt::CaseSensitive, 1, 26},
        {"c?t", false, Qt::CaseSensitive, 27, 30},
        // "?" is an ASCII word character; "@" holds the umlaut.
        {"?b", false, Qt::CaseSensitive, 1, 0},
        {"@b", false, Qt::CaseSensitive, 1, 34},
        {"T#@#", false, Qt::CaseSensitive, 1, 1},
        {"t#@#", false, Qt::CaseSensitive, 1, 17},
        {"t#@#", false, Qt::CaseInsensitive, 1, 1},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << "case " << (&c - &*std::begin(cases)));
        Counted m;
        EXPECT_EQ(m.matcher.LocateMatch(text, QString::fromUtf8(c.search), c.start, c.cs, c.off),
                  c.expected)
            << c.search << " from " << c.start;
        EXPECT_EQ(m.failures, 0) << c.search;
    }
}

TEST(SearchPattern, MatchCaseStillFindsBothCasesOfTheVowelClass) {
    Counted m;
    const QString text = QStringLiteral("xx EE ee ");
    EXPECT_EQ(m.matcher.LocateMatch(text, QStringLiteral("(@)="), 1, Qt::CaseSensitive, false), 4);
    EXPECT_EQ(m.matcher.LocateMatch(text, QStringLiteral("(@)="), 5, Qt::CaseSensitive, false), 7);
}

TEST(SearchPattern, EngineFailuresAreReportedAndFindNothing) {
    const struct {
        const char* search;
        QString text;
    } cases[] = {
        {"=x", QStringLiteral("a b ")},         // a back-reference to no group
        {"/a(b/", QStringLiteral("x /a(b/ ")},  // rejected; found again as plain text
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << "case " << (&c - &*std::begin(cases)));
        Counted m;
        const int found =
            m.matcher.LocateMatch(c.text, QString::fromUtf8(c.search), 1, Qt::CaseSensitive, false);
        EXPECT_GE(m.failures, 1) << c.search;
        EXPECT_EQ(found, QString::fromUtf8(c.search) == QLatin1String("/a(b/") ? 3 : 0) << c.search;
    }
    Counted off;
    off.matcher.regexEngineAvailable = false;
    EXPECT_EQ(off.matcher.LocateMatch(QStringLiteral("cat "), QStringLiteral("c?t"), 1,
                                      Qt::CaseSensitive, false),
              0);
    EXPECT_EQ(off.failures, 1);
    EXPECT_TRUE(RegexEngineAvailable());
}

// A pattern that backtracks without end on a long word gives that word up, says so through
// `tooComplex`, and the search goes on to find the next word that matches.
TEST(SearchPattern, RunawayBacktrackingGivesTheWordUpAndMovesOn) {
    const QString longWord = QString(64 * 1024, QLatin1Char('a'));
    const struct {
        const char* search;
        QString after;  // the word found after the long one
    } cases[] = {
        {"/(a+)+b/", QStringLiteral("ab")},
        {"/(a+)\\1+b/", QStringLiteral("aab")},
        {"(a*)=(a*)=(a*)=b", QStringLiteral("aaaaaab")},
        {"*a*a*a*a*a*a*a*a*a*a*b", QStringLiteral("aaaaaaaaaab")},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.search);
        const QString text =
            QStringLiteral("x ") + longWord + QStringLiteral("! ") + c.after + QStringLiteral(" ");
        const int after = int(text.size() - c.after.size());  // 1-based index of its start
        Counted m;
        const int found =
            m.matcher.LocateMatch(text, QString::fromUtf8(c.search), 1, Qt::CaseInsensitive, false);
        EXPECT_TRUE(m.matcher.tooComplex);
        EXPECT_EQ(m.failures, 0);
        // The index of the match's first character (raw), or the one after it (wildcards, whose
        // match begins with the blank in front of the word).
        EXPECT_EQ(found, c.search[0] == '/' ? after + 1 : after);
    }
    // What the engine can do in its bounds is no runaway: nothing is given up.
    Counted plain;
    const QString words = QString(4000, QLatin1Char('a')) + QStringLiteral(" then ");
    EXPECT_EQ(plain.matcher.LocateMatch(words, QStringLiteral("th*"), 1, Qt::CaseSensitive, false),
              4002);
    EXPECT_FALSE(plain.matcher.tooComplex);
}

// Between the engine's calls the search asks whether to go on; no means it ends at once.
TEST(SearchPattern, ALongSearchAsksBetweenItsCallsAndStopsWhenTold) {
    QString words;
    while (words.size() < 64 * 1024) {
        words += QStringLiteral("aaaaaaaaaaaaaaaaaaaa! ");
    }
    Counted m;
    int asked = 0;
    m.matcher.keepGoing = [&asked] { return ++asked < 3; };
    EXPECT_EQ(
        m.matcher.LocateMatch(words, QStringLiteral("/(a|aa)+$/"), 1, Qt::CaseSensitive, false), 0);
    EXPECT_EQ(asked, 3);
    EXPECT_TRUE(m.matcher.Interrupted());
    EXPECT_EQ(m.failures, 0);
}

TEST(SearchPattern, LongSearchTextsAndLongWordsEndInOrder) {
    Counted m;
    const QString longSearch = QString(10000, QLatin1Char('x')) + QLatin1Char('*');
    EXPECT_EQ(
        m.matcher.LocateMatch(QStringLiteral("x y "), longSearch, 1, Qt::CaseInsensitive, false),
        0);
    const QString word = QString(10 * 1024 * 1024, QLatin1Char('q')) + QLatin1Char(' ');
    EXPECT_EQ(m.matcher.LocateMatch(word, QStringLiteral("q*"), 1, Qt::CaseInsensitive, false), 1);
    EXPECT_EQ(m.matcher.LocateMatch(word, QStringLiteral("qz"), 1, Qt::CaseInsensitive, false), 0);
    EXPECT_EQ(m.failures, 0);
}

TEST(SearchPattern, SurrogatePairsAndLoneSurrogatesAreNoFailure) {
    // A step can start between the halves of a pair; a lone half can come in with a text.
    const QString smile = QString::fromUtf8("\xf0\x9f\x98\x80");
    const QString text = QStringLiteral(" ") + smile + QStringLiteral("x cat ") + QChar(0xd800) +
                         QStringLiteral(" cot ");
    Counted m;
    const QString c_t = WildcardsToPattern(QStringLiteral("c?t"));
    int start = 1;
    QList<int> found;
    while (int a = m.matcher.RegexFind(text, c_t, start, Qt::CaseSensitive)) {
        found.append(a);
        start = a + 1;
    }
    EXPECT_EQ(found, (QList<int>{6, 12}));
    EXPECT_EQ(m.matcher.RegexFind(text, QStringLiteral("\\W"), 3, Qt::CaseSensitive), 3);
    EXPECT_EQ(m.failures, 0);
}
