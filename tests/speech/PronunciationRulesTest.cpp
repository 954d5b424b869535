// SPDX-License-Identifier: GPL-3.0-or-later
#include "HeadlessApp.h"
#include "TestSupport.h"
#include "platform/qt/QtPlatform.h"
#include "speech/PronunciationRules.h"

#include <QApplication>
#include <QDir>
#include <QTimer>
#include <QWidget>

#include <gtest/gtest.h>

namespace {

// Follows the rules of phonetics.txt from raw bytes to spoken words. Parsing gives pattern and
// replacement pairs, or no value when there are too many; applying them rewrites a text rule by
// rule and reports the one that failed. Further tests load the file into a HeadlessApp, check the
// messages shown, and finally run a script through RunCli. The helpers turn rules into short
// strings and back, so that the case tables can state input and result side by side.
std::string Show(const QVector<PronunciationRule>& rules) {
    std::string out;
    for (const PronunciationRule& r : rules) {
        out += "[" + r.pattern.toStdString() + "|" + r.replacement.toStdString() + "]";
    }
    return out;
}

// Checks nothing, so a table can hold rules the parser would not deliver, such as one with an
// empty pattern.
QVector<PronunciationRule> Rules(std::initializer_list<std::pair<const char*, const char*>> list) {
    QVector<PronunciationRule> rules;
    for (const auto& [pattern, replacement] : list) {
        rules.append({QString::fromUtf8(pattern), QString::fromUtf8(replacement)});
    }
    return rules;
}

// The three opening lines hold no rule, so the count is exact: ManyRules(2) adds only "w0 v" and
// "w1 v". A parser that counted lines instead of rules would miss the limit of 150.
QByteArray ManyRules(int count) {
    QByteArray bytes = "# comments and single words do not count\r\nalone\r\n\r\n";
    for (int i = 0; i < count; ++i) {
        bytes += "w" + QByteArray::number(i) + " v\r\n";
    }
    return bytes;
}

// A line is trimmed, then split at its first space, and further spaces before the replacement go
// too: "   x   y z  " becomes x and "y z". Bytes that are not valid UTF-8, such as a lone E9, are
// read as Windows-1252.
TEST(ParsePronunciationRules, ReadsOneRulePerLine) {
    struct Case {
        const char* name;
        QByteArray bytes;
        std::string rules;
    };
    const Case cases[] = {
        {"the second space is dropped", "colour  color\r\n", "[colour|color]"},
        {"a comment may hold spaces", "# a b\r\nx y\r\n", "[x|y]"},
        {"an indented comment", "   # a b\r\n", ""},
        {"a single word is ignored", "alone\r\nx y", "[x|y]"},
        {"spaces at both ends go first", "   x   y z  \r\n", "[x|y z]"},
        {"a tab is not a space", "a\tb\r\na\tb c\r\n", "[a\tb|c]"},
        {"a lone CR ends a line", "a b\rc d", "[a|b][c|d]"},
        {"a lone LF ends a line", "a b\nc d\n", "[a|b][c|d]"},
        {"empty lines are skipped", "\r\n\r\na b\r\n\r\n", "[a|b]"},
        {"an empty file", "", ""},
        {"UTF-8 text", "caf\xc3\xa9 cafay", "[caf\xc3\xa9|cafay]"},
        {"Windows-1252 text", "caf\xe9 cafay", "[caf\xc3\xa9|cafay]"},
        {"replacement templates are kept as written", "(\\w+)s $1 $&", "[(\\w+)s|$1 $&]"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const std::optional<QVector<PronunciationRule>> rules = ParsePronunciationRules(c.bytes);
        // An empty file still gives a value, namely a list without rules; having no value means
        // the file was refused.
        ASSERT_TRUE(rules.has_value());
        EXPECT_EQ(Show(*rules), c.rules);
    }
}

TEST(ParsePronunciationRules, TakesAtMost150Rules) {
    const auto full = ParsePronunciationRules(ManyRules(150));
    ASSERT_TRUE(full.has_value());
    EXPECT_EQ(full->size(), 150);
    // One rule too many refuses the whole file; it is not cut down to the first 150.
    EXPECT_FALSE(ParsePronunciationRules(ManyRules(151)).has_value());
}

TEST(ParsePronunciationRules, SurvivesBinaryBytes) {
    QByteArray bytes;
    // The factor is odd, so each run of 256 steps meets every byte value once, and 4096 steps make
    // 16 such runs.
    for (int i = 0; i < 4096; ++i) {
        bytes += char((i * 7919) & 0xFF);
    }
    // The length is passed because the data begins with a zero byte, where a plain C string would
    // end.
    bytes += QByteArray("\0\x1a\r\n x\0y z", 10);
    const auto rules = ParsePronunciationRules(bytes);
    ASSERT_TRUE(rules.has_value());
    for (const PronunciationRule& r : *rules) {
        EXPECT_FALSE(r.pattern.isEmpty());
        EXPECT_FALSE(r.pattern.contains(QLatin1Char(' ')));
        EXPECT_FALSE(r.replacement.isEmpty());
    }
}

TEST(ApplyRules, RewritesEveryMatchInTurn) {
    struct Case {
        const char* name;
        QVector<PronunciationRule> rules;
        bool ignoreCase;
        QString text;
        QString result;
        // Zero-based index of the rule that failed, or -1. For " ace" the first two rules give "
        // bde", the rule "(" fails as index 2, and the e after it stays because later rules do not
        // run.
        int failed;
    };
    // The texts start with a blank, as ApplyPronunciationRules puts one in front; that is why a
    // pattern opening with \s can match the first word. In " ab" the pattern x* matches emptily at
    // four places, the end included, which gives "- -a-b-".
    const Case cases[] = {
        {"every match is replaced", Rules({{"a", "b"}}), false, " a a a", " b b b", -1},
        {"empty matches up to the very end", Rules({{"x*", "-"}}), false, " ab", "- -a-b-", -1},
        {"captured groups", Rules({{"(\\w+)ough", "$1off"}}), false, " rough", " roff", -1},
        {"the whole match", Rules({{"cat", "[$&]"}}), false, " cat", " [cat]", -1},
        {"a doubled dollar sign", Rules({{"cat", "$$5"}}), false, " cat", " $5", -1},
        {"a group the pattern lacks", Rules({{"cat", "x$9"}}), false, " cat", " x$9", -1},
        {"a group that took no part", Rules({{"c(x)?at", "[$1]"}}), false, " cat", " []", -1},
        {"capitals match lower case", Rules({{"COLOUR", "color"}}), true, " colour", " color", -1},
        {"case counts when asked", Rules({{"COLOUR", "color"}}), false, " colour", " colour", -1},
        {"a space pattern matches at the start", Rules({{"\\sthe\\b", " da"}}), false, " the them",
         " da them", -1},
        {"each rule works on the one before", Rules({{"a", "b"}, {"b", "c"}}), false, " a", " c",
         -1},
        {"an empty pattern ends the table", Rules({{"a", "b"}, {"", "x"}, {"b", "c"}}), false, " a",
         " b", -1},
        {"an invalid rule keeps what the rules before did",
         Rules({{"a", "b"}, {"c", "d"}, {"(", "x"}, {"e", "f"}}), false, " ace", " bde", 2},
        {"runaway backtracking fails instead of hanging", Rules({{"(a+)+$", "x"}, {"b", "c"}}),
         false, QStringLiteral(" ") + QString(48, QLatin1Char('a')) + QStringLiteral("b"),
         QStringLiteral(" ") + QString(48, QLatin1Char('a')) + QStringLiteral("b"), 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const RuleRun run = ApplyRules(c.rules, c.ignoreCase, c.text);
        EXPECT_EQ(run.text.toStdString(), c.result.toStdString());
        EXPECT_EQ(run.failed, c.failed);
    }
}

TEST(ApplyRules, ATextThatWouldExplodeFailsInstead) {
    // Every rule puts 16 characters at every place of the text.
    QVector<PronunciationRule> rules;
    // With no x in the text, x* matches at every gap, so n characters grow to 17n + 16: 18 become
    // 322, then 5490, 93346 and 1586898. The fifth rule would make almost 27 million, far beyond
    // the bound checked below.
    for (int i = 0; i < 150; ++i) {
        rules.append({QStringLiteral("x*"), QStringLiteral("abcdefghijklmnop")});
    }
    const RuleRun run = ApplyRules(rules, false, QStringLiteral(" some words to say"));
    EXPECT_GE(run.failed, 1);
    EXPECT_LT(run.text.size(), 2 << 20);
}

TEST(LoadPronunciationRules, ReadsTheFileInTheProgramFolder) {
    struct Case {
        const char* name;
        // No value means that no file is written, while an empty array writes an empty file, which
        // counts as loaded.
        std::optional<QByteArray> file;
        bool loaded;
        int count;
    };
    // For the size cases, the opening "a b", line end and # take 6 bytes and the final line feed
    // 1, so a filler of 7 less than a mebibyte lands exactly on the limit.
    const Case cases[] = {
        {"no file", std::nullopt, false, 0},
        {"two rules", QByteArray("# mine\r\na b\r\nc d\r\n"), true, 2},
        {"an empty file", QByteArray(), true, 0},
        {"150 rules", ManyRules(150), true, 150},
        {"151 rules are as no file", ManyRules(151), false, 0},
        // 150 rules never come near a mebibyte: a larger file is not read at all.
        {"a file of a mebibyte", "a b\r\n#" + QByteArray((1 << 20) - 7, 'x') + "\n", true, 1},
        {"a byte more is as no file", "a b\r\n#" + QByteArray((1 << 20) - 6, 'x') + "\n", false, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        HeadlessApp h;
        if (c.file) {
            WriteFile(h.programDir.filePath(QStringLiteral("phonetics.txt")), *c.file);
        }
        LoadPronunciationRules(*h.app);
        EXPECT_EQ(h.app->pronunciation.rulesLoaded, c.loaded);
        EXPECT_EQ(h.app->pronunciation.rules.size(), c.count);
        EXPECT_TRUE(h.app->pronunciation.scriptEngineVersion.startsWith(QLatin1String("PCRE2 ")));
    }
    // A folder bearing the file's name exists but cannot be read as a file, and must count as no
    // rules.
    HeadlessApp folder;
    ASSERT_TRUE(QDir(folder.programDir.path()).mkdir(QStringLiteral("phonetics.txt")));
    LoadPronunciationRules(*folder.app);
    EXPECT_FALSE(folder.app->pronunciation.rulesLoaded);
}

TEST(LoadPronunciationRules, ARefreshReadsTheFileAgain) {
    HeadlessApp h;
    const QString path = h.programDir.filePath(QStringLiteral("phonetics.txt"));
    WriteFile(path, "a b\r\n");
    LoadPronunciationRules(*h.app);
    ASSERT_TRUE(h.app->pronunciation.rulesLoaded);
    QFile::remove(path);
    WriteFile(path, ManyRules(151));
    RefreshPronunciationRules(*h.app);
    // A refused file must also clear the rule loaded before; keeping it would leave speech
    // following a file that is gone.
    EXPECT_FALSE(h.app->pronunciation.rulesLoaded);
    EXPECT_TRUE(h.app->pronunciation.rules.isEmpty());
}

TEST(ApplyPronunciationRules, ShowsTheCheckMessageOrTheFailingRule) {
    struct Case {
        const char* name;
        QByteArray file;
        int debug;
        QString result;
        QStringList messages;
    };
    // In the last case hello has already become hi when "(" fails. That result is kept, the rule
    // for hi is not reached, and the failure message takes the place of the check message.
    const Case cases[] = {
        {"no rules: only the leading blank", "", 0, " Hello", {}},
        {"the check message", "hello hi", 1, " hi", {"\" hi\""}},
        {"a failing rule shows no check message",
         "hello hi\r\n( x\r\nhi yo",
         1,
         " hi",
         {"\"( caused a problem\""}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        HeadlessApp h;
        h.app->uiText.StoreBuiltInTexts();
        WriteFile(h.programDir.filePath(QStringLiteral("phonetics.txt")), c.file);
        LoadPronunciationRules(*h.app);
        h.app->settings.debugPronunciations = c.debug;
        EXPECT_EQ(ApplyPronunciationRules(*h.app, QStringLiteral("Hello")), c.result);
        EXPECT_EQ(h.Of(QStringLiteral("message")), c.messages);
    }
}

TEST(ApplyPronunciationRules, TheCheckMessageHasItsTitle) {
    HeadlessApp h;
    h.app->uiText.StoreBuiltInTexts();
    h.app->settings.debugPronunciations = 1;
    QtDesktop desktop(nullptr);
    h.platform.dialogs = &desktop;
    QString title;
    QString text;
    // The reader confirms the message box as soon as it is up.
    QTimer confirm;
    // The timer repeats, so a tick that comes before the box is up finds no modal widget and the
    // next one tries again. Title and text are copied before the box is closed.
    QObject::connect(&confirm, &QTimer::timeout, [&] {
        if (QWidget* box = QApplication::activeModalWidget()) {
            title = box->windowTitle();
            text = box->property("text").toString();
            box->close();
        }
    });
    // Has to run before the call below, which does not return until the box is closed; the ticks
    // arrive through the box's own event loop.
    confirm.start(10);
    ApplyPronunciationRules(*h.app, QStringLiteral("word"));
    EXPECT_EQ(title, QStringLiteral("Phonetic Pronunciations"));
    EXPECT_EQ(text, QStringLiteral(" word"));
}

// The whole road: a paused group is spoken through the rules of phonetics.txt.
TEST(PronunciationRulesInSpeech, RewriteWhatIsSpoken) {
    struct Case {
        const char* name;
        QByteArray file;
        QString settings;
        QStringList spoken;
        QStringList messages;
    };
    // "Colour me" is lower-cased first, and COLOUR still matches it. In the second case "[" stops
    // the table, so color never turns into red. With lower-casing off, case counts and COLOUR
    // leaves Colour alone.
    const Case cases[] = {
        {"capitals match the lower-cased text",
         "COLOUR color\r\n\\bme\\b  you",
         "",
         {"\" color: you:\""},
         {}},
        {"an invalid rule 3 leaves rules 1 and 2 applied",
         "colour color\r\nme you\r\n[ x\r\ncolor red\r\n",
         "set debugPronunciations 1",
         {"\" color: you:\""},
         {"\"[ caused a problem\""}},
        {"case kept when not lower-casing",
         "COLOUR color\r\n",
         "set sendLowerCaseToTts 0",
         {"\" Colour: me:\""},
         {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        QTemporaryDir dir;
        WriteFile(dir.filePath(QStringLiteral("phonetics.txt")), c.file);
        CliOptions options;
        options.programDir = dir.path();
        // The settings come before the clipboard menu command, since that is the step that shows
        // and speaks the text.
        const CliRun run = RunCli(
            QStringLiteral("set mode 2\nspeech on\nset useTextToSpeech 1\n"
                           "set phoneticPronunciations 1\n") +
                c.settings + QStringLiteral("\nclipboard \"Colour me\"\nmenu mnuClipboard\n"),
            options);
        ASSERT_EQ(run.exitCode, 0) << run.errors.toStdString();
        EXPECT_EQ(run.Of(QStringLiteral("speak")), c.spoken) << run.All().toStdString();
        EXPECT_EQ(run.Of(QStringLiteral("message")), c.messages);
    }
}

}  // namespace
