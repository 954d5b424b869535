// SPDX-License-Identifier: GPL-3.0-or-later
#include "TestSupport.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QRegularExpression>

#include <gtest/gtest.h>

namespace {

// Script lines each due 10 ms after the one before, so that every one arrives after
// the unit shown by the last has been drawn and the presentation has paused.
QString OneByOne(const QString& lines) {
    QString out;
    int due = 0;
    for (const QString& line : lines.split(QLatin1Char('\n'), Qt::SkipEmptyParts)) {
        due += 10;
        out += line.startsWith(QLatin1String("at "))
                   ? line + QLatin1Char('\n')
                   : QStringLiteral("at %1 %2\n").arg(due).arg(line);
    }
    return out;
}

// A One Word run of the clipboard's text, shown paused at its first word, then `keys`.
CliRun OneWord(const QString& text, const QString& keys) {
    return RunCli(QStringLiteral("set mode 1\nclipboard %1\nkey V ctrl\n").arg(Json(text)) +
                  OneByOne(keys));
}

}  // namespace

TEST(ReadingKeys, StepsBackAndAgainInOneWord) {
    const struct {
        const char* keys;
        QStringList shown;
    } cases[] = {
        {"key Space\nkey Space\n", {"one", "two", "three"}},
        {"key PgDn\nkey PgUp\n", {"one", "two", "one"}},
        {"key Space\nkey Space\nkey PgUp\n", {"one", "two", "three", "two"}},
        {"key Space\nkey Z\n", {"one", "two", "two"}},
        {"key Space\nkey Home\n", {"one", "two", "one"}},
        // After Esc the text cannot be resumed, only restarted.
        {"key Esc\nkey Space\nclick left 5 5\n", {"one"}},
        {"key Esc\nkey Home\n", {"one", "one"}},
        // Shift+click at the middle of the window jumps to the word there.
        {"click left 500 10 shift\n", {"one", "three"}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << "case " << (&c - &*std::begin(cases)));
        const CliRun run =
            OneWord(QStringLiteral("one two three four"), QString::fromLatin1(c.keys));
        ASSERT_EQ(run.exitCode, 0) << run.errors.toStdString();
        EXPECT_EQ(Shown(run), c.shown) << c.keys;
    }
}

TEST(ReadingKeys, SpaceAfterTheLastWordGoesOnToTheEndOfTextFigures) {
    const CliRun run =
        OneWord(QStringLiteral("a b"), QStringLiteral("key Space\nkey Space\nstate\n"));
    ASSERT_EQ(run.exitCode, 0) << run.errors.toStdString();
    EXPECT_EQ(Shown(run).mid(0, 2), (QStringList{"a", "b"}));
    const QJsonObject s = run.LastState();
    EXPECT_FALSE(s[QStringLiteral("textActive")].toBool());
    EXPECT_TRUE(s[QStringLiteral("caption")].toString().contains(QStringLiteral("Finished")));
}

TEST(ReadingKeys, EscapeEndsTheTextWithTheReadingSpeed) {
    const CliRun run = OneWord(QStringLiteral("a b c"), QStringLiteral("key Esc\nstate\n"));
    ASSERT_EQ(run.exitCode, 0) << run.errors.toStdString();
    const QJsonObject s = run.LastState();
    EXPECT_FALSE(s[QStringLiteral("textActive")].toBool());
    EXPECT_TRUE(s[QStringLiteral("escapeRequested")].toBool());
    EXPECT_TRUE(s[QStringLiteral("caption")].toString().startsWith(
        QStringLiteral("Lexiglide... Finished  ")));
    EXPECT_TRUE(s[QStringLiteral("caption")].toString().endsWith(QStringLiteral(" wpm 200 ms")));
}

TEST(ReadingKeys, NCopiesTheFirstWordThenAppendsTheNext) {
    const CliRun run = OneWord(QStringLiteral("one two three"), QStringLiteral("key N\nkey N\n"));
    ASSERT_EQ(run.exitCode, 0) << run.errors.toStdString();
    const QStringList clip = run.Of(QStringLiteral("clipboard"));
    ASSERT_GE(clip.size(), 2);
    EXPECT_EQ(clip[0], Json(QStringLiteral("one")));
    EXPECT_EQ(clip[1], Json(QStringLiteral("one two")));
    EXPECT_EQ(Shown(run), (QStringList{"one", "two", "three"}));
}

TEST(ReadingKeys, FontKeysChangeTheSizeWhileATextIsActive) {
    const CliRun run = OneWord(QStringLiteral("one two three four five"),
                               QStringLiteral("key Period\nstate\nset fontSize 18\nkey Comma\n"
                                              "key Comma\nstate\n"));
    ASSERT_EQ(run.exitCode, 0) << run.errors.toStdString();
    const QStringList states = run.Of(QStringLiteral("state"));
    ASSERT_EQ(states.size(), 2);
    EXPECT_EQ(QJsonDocument::fromJson(states[0].toUtf8())[QStringLiteral("fontSize")].toInt(), 34);
    EXPECT_EQ(QJsonDocument::fromJson(states[1].toUtf8())[QStringLiteral("fontSize")].toInt(), 16);
}

TEST(ReadingKeys, RightClickPausesTheRunForTheMenuAndResumesAfterIt) {
    const CliRun run = OneWord(QStringLiteral("one two three four five six"),
                               QStringLiteral("click left 5 5\nat 300 click right 5 5\n"
                                              "at 300 menu mnuCloseMenu\nat 100000 state\n"));
    ASSERT_EQ(run.exitCode, 0) << run.errors.toStdString();
    EXPECT_EQ(Shown(run), (QStringList{"one", "two", "three", "four", "five", "six"}));
    // The menu came up during the run, and reading went on a display time after it closed.
    const int menuAt = static_cast<int>(
        run.lines.indexOf(QRegularExpression(QStringLiteral("^\\d+ dialog \"mnuRightClick\"$"))));
    ASSERT_GT(menuAt, 0) << run.All().toStdString();
    EXPECT_TRUE(run.lines[menuAt + 1].endsWith(QStringLiteral(" wait 200")))
        << run.All().toStdString();
    EXPECT_FALSE(run.LastState()[QStringLiteral("textActive")].toBool());
}

TEST(ReadingKeys, FlashCardPgUpGoesBackOneCardAndPWrapsIt) {
    const CliRun run = RunCli(
        QStringLiteral("set mode 3\nclipboard \"cat\\r\\ndog\\r\\nbird\"\nkey V ctrl\n") +
        OneByOne(QStringLiteral("key Space\nkey Space\nkey PgUp\nkey PgUp\nkey P\nstate\n")));
    ASSERT_EQ(run.exitCode, 0) << run.errors.toStdString();
    EXPECT_EQ(Shown(run).mid(0, 5), (QStringList{"cat", "dog", "bird", "dog", "cat"}));
    EXPECT_TRUE(run.LastState()[QStringLiteral("flashCardWrapped")].toBool());
}

namespace {

// A Page run (the mode at start) of the clipboard's text in a small window, then `keys`.
CliRun Pages(const QString& text, const QString& keys) {
    CliOptions options;
    options.size = QStringLiteral("200x100");
    return RunCli(QStringLiteral("set fontSize 24\nclipboard %1\nkey V ctrl\n").arg(Json(text)) +
                      OneByOne(keys),
                  options);
}

QString ManyWords(int n) {
    QStringList words;
    for (int i = 1; i <= n; ++i) {
        words.append(QStringLiteral("w%1").arg(i));
    }
    return words.join(QLatin1Char(' '));
}

}  // namespace

TEST(PageKeys, FontAndTextAreaKeysDrawTheCurrentPageAgain) {
    for (const char* key :
         {"key Period\n", "key Comma\n", "key Period ctrl\n", "key Comma alt\n"}) {
        const CliRun run = Pages(ManyWords(60), QStringLiteral("key Space\n") + key);
        ASSERT_EQ(run.exitCode, 0) << run.errors.toStdString();
        const QStringList shown = Shown(run);
        ASSERT_EQ(shown.size(), 3) << key << run.All().toStdString();
        EXPECT_NE(shown[0], shown[1]) << key;
        // The second page again, laid out anew: it starts with the same word.
        EXPECT_EQ(shown[2].section(QLatin1Char(' '), 0, 0),
                  shown[1].section(QLatin1Char(' '), 0, 0))
            << key;
    }
}

TEST(PageKeys, PgUpGoesBackToThePageBefore) {
    const CliRun run = Pages(ManyWords(60), QStringLiteral("key Space\nkey Space\nkey PgUp\n"));
    ASSERT_EQ(run.exitCode, 0) << run.errors.toStdString();
    const QStringList shown = Shown(run);
    ASSERT_EQ(shown.size(), 4) << run.All().toStdString();
    EXPECT_EQ(shown[3], shown[1]);
}

TEST(PageKeys, ZAddsLinesAndXClearsThem) {
    const CliRun run = Pages(QStringLiteral("line one\r\nline\ttwo\r\nline three"),
                             QStringLiteral("key Z\nkey Z\nstate\nkey X\nkey Z\nstate\n"));
    ASSERT_EQ(run.exitCode, 0) << run.errors.toStdString();
    const QStringList shown = Shown(run);
    ASSERT_EQ(shown.size(), 4) << run.All().toStdString();
    EXPECT_EQ(shown[1], QStringLiteral("line one\r\n"));
    EXPECT_EQ(shown[2], QStringLiteral("line one\r\nline    two\r\n"));
    EXPECT_EQ(shown[3], QStringLiteral("line three\r\n"));  // after X the lines start afresh
    const QStringList states = run.Of(QStringLiteral("state"));
    EXPECT_TRUE(QJsonDocument::fromJson(states[0].toUtf8())[QStringLiteral("textActive")].toBool());
    // The last line reached the end of the text.
    const QJsonObject last = run.LastState();
    EXPECT_FALSE(last[QStringLiteral("textActive")].toBool());
    EXPECT_EQ(last[QStringLiteral("caption")].toString(), QStringLiteral("Lexiglide... Finished"));
}

TEST(ReadingKeys, SentenceStepsPauseAtTheStartOfASentence) {
    const QString text =
        QStringLiteral("First one here. Second one now.\n\nNext para starts. And ends.");
    const struct {
        const char* mode;
        const char* keys;
        QStringList shownAfter;  // the units shown after the first one
    } cases[] = {
        // Back to the start of the sentence being read, again at once: the sentence before.
        {"1",
         "key Space\nkey Space\nkey Space\nkey Space\nkey A\n",
         {"one", "here.", "Second", "one", "Second"}},
        {"1", "key S\nkey S\nkey A\nkey A\n", {"Second", "Next", "Second", "First"}},
        // At the first word the step stays there; at the last one too.
        {"1", "key A\n", {"First"}},
        {"1", "key S\nkey S\nkey S\nkey S\nkey S\n", {"Second", "Next", "And", "And", "And"}},
        // Back to the start of the paragraph.
        {"1",
         "key S\nkey S\nkey S\nkey A shift\nkey A shift\n",
         {"Second", "Next", "And", "Next", "First"}},
        // Multiple Words shows the group from the sentence's start.
        {"2", "key S\n", {"Second one now."}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << "case " << (&c - &*std::begin(cases)));
        const CliRun run =
            RunCli(QStringLiteral("set mode %1\nset groupLength 12\nclipboard %2\nkey V ctrl\n")
                       .arg(QLatin1String(c.mode), Json(text)) +
                   OneByOne(QString::fromLatin1(c.keys)) + QStringLiteral("state\n"));
        ASSERT_EQ(run.exitCode, 0) << run.errors.toStdString();
        EXPECT_EQ(Shown(run).mid(1), c.shownAfter) << c.keys;
        EXPECT_TRUE(run.LastState()[QStringLiteral("stopRequested")].toBool());
    }
}

TEST(ReadingKeys, SentenceStepDuringARunPausesThere) {
    // A run at 100 ms a word; at 250 ms S jumps to the next sentence and reading pauses there.
    const CliRun run = RunCli(
        QStringLiteral("set mode 1\nset displayTime 100\nclipboard %1\nkey V ctrl\nkey Space\n"
                       "at 250 key S\nat 2000 state\n")
            .arg(Json(QStringLiteral("a b c d e f. Next g h i."))));
    ASSERT_EQ(run.exitCode, 0) << run.errors.toStdString();
    const QStringList shown = Shown(run);
    ASSERT_FALSE(shown.isEmpty());
    EXPECT_EQ(shown.last(), QStringLiteral("Next"));
    EXPECT_TRUE(run.LastState()[QStringLiteral("stopRequested")].toBool());
}

TEST(ReadingKeys, SentenceKeysLeaveThePageModeAlone) {
    const CliRun run = RunCli(QStringLiteral("set mode 4\nclipboard %1\nkey V ctrl\n")
                                  .arg(Json(QStringLiteral("One. Two. Three."))) +
                              OneByOne(QStringLiteral("key S\nkey A\n")));
    ASSERT_EQ(run.exitCode, 0) << run.errors.toStdString();
    EXPECT_EQ(run.Of(QStringLiteral("show")).size(), 1);
}
