// SPDX-License-Identifier: GPL-3.0-or-later
#include "HeadlessApp.h"

#include "TestSupport.h"
#include "settings/ExtraSettings.h"

#include <QFile>

#include <gtest/gtest.h>

#include <utility>

#include <sys/stat.h>

namespace {

// Checks how the extras are read from and written to an ini file, through a HeadlessApp that has
// its own folder. The table tests write a text, call LoadExtraSettings and compare the fields of
// app->extras. Several then save and load in a second HeadlessApp, which must be pointed at the
// first one's folder before it loads. Other tests put a missing folder, a FIFO or an oversized
// file in the way.
QString ExtrasFile(const HeadlessApp& h) {
    return h.app->UserFile(QStringLiteral("Lexiglide-extras.ini"));
}

TEST(ExtraSettings, ReadsWhatItUnderstandsAndKeepsDefaultsForTheRest) {
    struct Case {
        const char* file;
        bool resume, pace, follow, point;
        int color;
        int downloadSeconds = 300;
    };
    const int red = Rgb(255, 0, 0);
    // Besides false, 0 and 1, TRUE in capitals is taken; "maybe" and an empty value keep the
    // default. #00ff80 gives 0, 255, 128, while the five digits of #12345 leave red. The time
    // limit may have a space before it, and its top is inclusive: 86400 is taken, 86401 and 0 fall
    // back to 300.
    const Case cases[] = {
        {"", true, true, false, false, red},
        {"[General]\nresumeDocuments=false\nlivePace=0\nfollowVoice=TRUE\nrecognitionPoint=1\n"
         "recognitionColor=#00ff80\ndownloadTimeLimit= 20\n",
         false, false, true, true, Rgb(0, 255, 128), 20},
        {"[General]\nresumeDocuments=maybe\nrecognitionColor=green\nfollowVoice=\n"
         "downloadTimeLimit=soon\n",
         true, true, false, false, red},
        {"[General]\nrecognitionColor=#12345\ndownloadTimeLimit=0\n", true, true, false, false,
         red},
        {"[General]\ndownloadTimeLimit=86401\n", true, true, false, false, red},
        {"[General]\ndownloadTimeLimit=86400\n", true, true, false, false, red, 86400},
        {"\x01\xff\xfe binary", true, true, false, false, red},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.file);
        HeadlessApp h;
        WriteFile(ExtrasFile(h), QByteArray(c.file));
        LoadExtraSettings(*h.app);
        const ExtraSettings& x = h.app->extras;
        EXPECT_EQ(x.resumeDocuments, c.resume);
        EXPECT_EQ(x.livePace, c.pace);
        EXPECT_EQ(x.followVoice, c.follow);
        EXPECT_EQ(x.recognitionPoint, c.point);
        EXPECT_EQ(x.recognitionColor, c.color);
        EXPECT_EQ(x.downloadTimeLimit, c.downloadSeconds);
    }
}

TEST(ExtraSettings, WhatIsWrittenReadsBackAndAFailedWriteSaysWhy) {
    HeadlessApp h;
    ExtraSettings& x = h.app->extras;
    // Each value differs from its default, so a load that found no file or skipped a key would
    // fail the checks below.
    x.resumeDocuments = false;
    x.followVoice = true;
    x.recognitionColor = Rgb(1, 2, 3);
    x.downloadTimeLimit = 45;
    const Outcome saved = SaveExtraSettings(*h.app);
    ASSERT_TRUE(saved) << saved.Reason().toStdString();
    HeadlessApp again;
    // Without this the second app would look in its own folder, find no file and show the
    // defaults.
    again.platform.programDir = h.platform.programDir;
    LoadExtraSettings(*again.app);
    EXPECT_FALSE(again.app->extras.resumeDocuments);
    EXPECT_TRUE(again.app->extras.followVoice);
    EXPECT_EQ(again.app->extras.recognitionColor, Rgb(1, 2, 3));
    EXPECT_EQ(again.app->extras.downloadTimeLimit, 45);

    // A folder that does not exist: nothing is written, and the reason is told.
    h.platform.userDataDir = h.programDir.filePath(QStringLiteral("missing/folder"));
    const Outcome unsaved = SaveExtraSettings(*h.app);
    EXPECT_FALSE(unsaved);
    EXPECT_FALSE(unsaved.Reason().isEmpty());
}

// The warm-up's and the sleep timer's numbers: what lies outside their ranges keeps the default
// (a start below 100 % would be no warm-up, a timer of no minutes would stop every run at once).
TEST(ExtraSettings, WarmUpAndSleepTimerNumbersOutsideTheirRangesKeepTheDefaults) {
    struct Case {
        const char* file;
        bool warmUp;
        int percent, words;
        bool sleep;
        int minutes;
    };
    // Taken at the edges are 100 percent, 1000 words, and 1 and 10000 minutes. A number outside is
    // dropped and not pulled to the nearest edge: 99 percent gives 160, not 100. A fraction, a
    // negative number and the word "on" keep the defaults as well.
    const Case cases[] = {
        {"", false, 160, 12, false, 30},
        {"warmUp=true\nwarmUpPercent=250\nwarmUpWords=3\nsleepTimer=1\nsleepTimerMinutes=10000\n",
         true, 250, 3, true, 10000},
        {"warmUpPercent=100\nwarmUpWords=1000\nsleepTimerMinutes=1\n", false, 100, 1000, false, 1},
        {"warmUpPercent=99\nwarmUpWords=0\nsleepTimerMinutes=0\n", false, 160, 12, false, 30},
        {"warmUpPercent=1001\nwarmUpWords=1001\nsleepTimerMinutes=10001\n", false, 160, 12, false,
         30},
        {"warmUpPercent=1.6\nsleepTimerMinutes=-5\nwarmUp=on\n", false, 160, 12, false, 30},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.file);
        HeadlessApp h;
        WriteFile(ExtrasFile(h), "[General]\n" + QByteArray(c.file));
        LoadExtraSettings(*h.app);
        const ExtraSettings& x = h.app->extras;
        EXPECT_EQ(x.warmUp, c.warmUp);
        EXPECT_EQ(x.warmUpPercent, c.percent);
        EXPECT_EQ(x.warmUpWords, c.words);
        EXPECT_EQ(x.sleepTimer, c.sleep);
        EXPECT_EQ(x.sleepTimerMinutes, c.minutes);

        // What is read is written back as it was read.
        ASSERT_TRUE(SaveExtraSettings(*h.app));
        HeadlessApp again;
        again.platform.programDir = h.platform.programDir;
        LoadExtraSettings(*again.app);
        EXPECT_TRUE(again.app->extras == x);
    }
}

// A FIFO under the extras file's name is neither read nor replaced; nor is a file far too large
// for a few keys read.
TEST(ExtraSettings, AFileThatIsNoRegularFileOrTooLargeIsLeftAlone) {
    HeadlessApp h;
    const QString path = ExtrasFile(h);
    // Opening a FIFO for reading normally blocks until a writer comes. None does here, so a load
    // that simply opened the path would hang the test.
    ASSERT_EQ(::mkfifo(QFile::encodeName(path).constData(), 0600), 0);
    LoadExtraSettings(*h.app);
    const Outcome saved = SaveExtraSettings(*h.app);
    EXPECT_FALSE(saved);
    EXPECT_EQ(saved.Reason(), QStringLiteral("It is not a regular file."));
    struct stat info;
    ASSERT_EQ(::stat(QFile::encodeName(path).constData(), &info), 0);
    // A save that renamed a new file over the old name would have left a regular file here.
    EXPECT_TRUE(S_ISFIFO(info.st_mode));

    HeadlessApp large;
    // The key stands before the 2 MiB of filler, so a load that read only the head would turn
    // livePace off. That it stays true shows the file was dropped as a whole.
    WriteFile(ExtrasFile(large),
              "[General]\nlivePace=false\n" + QByteArray(2 * 1024 * 1024, '#') + "\n");
    LoadExtraSettings(*large.app);
    EXPECT_TRUE(large.app->extras.livePace);
}

}  // namespace

namespace {

TEST(ExtraSettings, SpacingIsKeptWithinItsRange) {
    // Unlike the warm-up's numbers, these are moved to the nearest edge: a letter spacing of 10
    // becomes 50, a word spacing of 5000 becomes 300. A word or an empty value gives 100.
    const struct {
        const char* file;
        int letter, word;
        bool focus;
    } cases[] = {
        {"", 100, 100, false},
        {"[General]\nletterSpacing=150\nwordSpacing=250\nlineFocus=true\n", 150, 250, true},
        {"[General]\nletterSpacing=10\nwordSpacing=5000\n", 50, 300, false},
        {"[General]\nletterSpacing=wide\nwordSpacing=\n", 100, 100, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.file);
        HeadlessApp h;
        WriteFile(ExtrasFile(h), QByteArray(c.file));
        LoadExtraSettings(*h.app);
        EXPECT_EQ(h.app->extras.letterSpacing, c.letter);
        EXPECT_EQ(h.app->extras.wordSpacing, c.word);
        EXPECT_EQ(h.app->extras.lineFocus, c.focus);
        ASSERT_TRUE(SaveExtraSettings(*h.app));
        HeadlessApp again;
        again.platform.programDir = h.platform.programDir;
        again.platform.userDataDir = h.platform.userDataDir;
        LoadExtraSettings(*again.app);
        EXPECT_EQ(again.app->extras, h.app->extras);
    }
}

}  // namespace

// The context on pause is on unless the file turns it off, and what is saved reads back.
TEST(ExtraSettings, ThePauseContextIsOnByDefaultAndKeptOff) {
    // std::pair decays the literals to const char*, which gives the three entries one type
    // although their texts differ in length; the braced list needs that.
    for (const auto& [file, on] : {std::pair{"", true}, std::pair{"pauseContext=false\n", false},
                                   std::pair{"pauseContext=soon\n", true}}) {
        SCOPED_TRACE(file);
        HeadlessApp h;
        WriteFile(ExtrasFile(h), QByteArray("[General]\n") + file);
        LoadExtraSettings(*h.app);
        EXPECT_EQ(h.app->extras.pauseContext, on);
        // The opposite of what was loaded is saved, so off is tried against the default of on, and
        // on against a file that said off.
        h.app->extras.pauseContext = !on;
        ASSERT_TRUE(SaveExtraSettings(*h.app));
        HeadlessApp again;
        again.platform.programDir = h.platform.programDir;
        LoadExtraSettings(*again.app);
        EXPECT_EQ(again.app->extras.pauseContext, !on);
    }
}
