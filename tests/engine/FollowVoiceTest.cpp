// SPDX-License-Identifier: GPL-3.0-or-later
#include "TestSupport.h"

#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace {

// The lines of the given kinds with their times: "400 show \"three\"".
QStringList Timed(const CliRun& run, const QStringList& kinds) {
    QStringList out;
    for (const QString& line : run.lines) {
        // A line reads time, kind, rest, so field 1 between blanks is the kind: "400 show
        // \"three\"" gives "show".
        if (kinds.contains(line.section(QLatin1Char(' '), 1, 1))) {
            out.append(line);
        }
    }
    return out;
}

// A reading with the recording voice (each word 60000 / rate ms, the rate taken from the display
// time: 200 ms gives 300 words a minute).
CliRun Read(const QString& text, const QString& setup, const QString& during = {},
            bool follow = true) {
    // The folder has to exist until RunCli is done, since options.programDir points to it. RunCli
    // finishes inside the return expression, before dir is removed.
    QTemporaryDir dir;
    WriteFile(dir.filePath(QStringLiteral("Lexiglide-extras.ini")),
              follow ? "[General]\nfollowVoice=true\n" : "[General]\nfollowVoice=false\n");
    CliOptions options;
    options.programDir = dir.path();
    // The order of the script matters: the settings come first, then the clipboard text, then the
    // menu command that starts the reading, and last the timed commands that act during it.
    return RunCli(QStringLiteral("speech on\nset useTextToSpeech 1\nset displayTime 200\n") +
                      setup + QStringLiteral("set stopRequested false\nclipboard ") + Json(text) +
                      QStringLiteral("\nmenu mnuClipboard\n") + during,
                  options);
}

// Waits and captions are left out of the comparison. Shows and speaks keep their order in the
// output, so a speak listed before a show at the same time must really come first.
const QStringList kShowAndSpeak = {QStringLiteral("show"), QStringLiteral("speak")};

// The whole text is spoken once at 0, and the words then follow the voice: 60000 / 300 = 200 ms
// each, giving 0, 200 and 400.
TEST(FollowVoice, OneWordShowsEachWordAsItSounds) {
    const CliRun run = Read(QStringLiteral("one two three"), QStringLiteral("set mode 1\n"));
    ASSERT_EQ(run.exitCode, 0) << run.errors.toStdString();
    EXPECT_EQ(
        Timed(run, kShowAndSpeak),
        (QStringList{QStringLiteral("0 speak \"one two three\""), QStringLiteral("0 show \"one\""),
                     QStringLiteral("200 show \"two\""), QStringLiteral("400 show \"three\"")}));
}

// Same text and setup as in the test above, with followVoice=false as the one difference.
TEST(FollowVoice, OffTheTimerSetsThePaceAsAlways) {
    const CliRun run =
        Read(QStringLiteral("one two three"), QStringLiteral("set mode 1\n"), {}, false);
    // A three-letter word takes the display time times its multiplier (400 ms), and a word
    // shown while reading is not spoken.
    EXPECT_EQ(Timed(run, kShowAndSpeak),
              (QStringList{QStringLiteral("0 show \"one\""), QStringLiteral("400 show \"two\""),
                           QStringLiteral("800 show \"three\"")}));
}

TEST(FollowVoice, KeysStillActWhileTheVoiceSpeaks) {
    const QString text = QStringLiteral("one two three four five six");
    struct Case {
        const char* name;
        // Script lines added after the start of the reading; their "at" times count in the same
        // milliseconds as the expected events.
        QString during;
        QStringList expected;
    };
    // Each key comes at a telling moment. Esc at 300 falls while "two" is up, so "three", due at
    // 400, never appears. Add at 300 leaves "three" at 400, where the rest is spoken anew; the
    // next words are due at 400 + 180.18, 360.36 and 540.54, which round up to 581, 761 and 941.
    // Home comes at 400 exactly, when "three" is due, and "one" is shown in its place.
    const Case cases[] = {
        {"Esc ends it and the voice goes quiet",
         QStringLiteral("at 300 key Esc\n"),
         {QStringLiteral("0 speak \"one two three four five six\""),
          QStringLiteral("0 show \"one\""), QStringLiteral("200 show \"two\"")}},
        // 333 words a minute: a word every 180.18 ms.
        {"a faster speed goes on from the word awaited at the new rate",
         QStringLiteral("at 300 key Add\n"),
         {QStringLiteral("0 speak \"one two three four five six\""),
          QStringLiteral("0 show \"one\""), QStringLiteral("200 show \"two\""),
          QStringLiteral("400 speak \"three four five six\""), QStringLiteral("400 show \"three\""),
          QStringLiteral("581 show \"four\""), QStringLiteral("761 show \"five\""),
          QStringLiteral("941 show \"six\"")}},
        {"Home starts the voice again at the beginning",
         QStringLiteral("at 400 key Home\n"),
         {QStringLiteral("0 speak \"one two three four five six\""),
          QStringLiteral("0 show \"one\""), QStringLiteral("200 show \"two\""),
          QStringLiteral("400 speak \"one two three four five six\""),
          QStringLiteral("400 show \"one\""), QStringLiteral("600 show \"two\""),
          QStringLiteral("800 show \"three\""), QStringLiteral("1000 show \"four\""),
          QStringLiteral("1200 show \"five\""), QStringLiteral("1400 show \"six\"")}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const CliRun run = Read(text, QStringLiteral("set mode 1\n"), c.during);
        ASSERT_EQ(run.exitCode, 0) << run.errors.toStdString();
        EXPECT_EQ(Timed(run, kShowAndSpeak), c.expected) << run.All().toStdString();
    }
}

// "one two" has 7 characters, under the group length of 8, so "three" joins it. The second group
// begins with the fourth word, which sounds after 3 × 200 = 600 ms.
TEST(FollowVoice, MultipleWordsShowEachGroupAsItsFirstWordSounds) {
    const CliRun run = Read(QStringLiteral("one two three four five"),
                            QStringLiteral("set mode 2\nset groupLength 8\n"));
    ASSERT_EQ(run.exitCode, 0) << run.errors.toStdString();
    EXPECT_EQ(Timed(run, kShowAndSpeak),
              (QStringList{QStringLiteral("0 speak \"one two three four five\""),
                           QStringLiteral("0 show \"one two three\""),
                           QStringLiteral("600 show \"four five\"")}))
        << run.All().toStdString();
}

}  // namespace
