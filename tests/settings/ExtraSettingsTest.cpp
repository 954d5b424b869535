// SPDX-License-Identifier: GPL-3.0-or-later
#include "HeadlessApp.h"

#include "TestSupport.h"
#include "settings/ExtraSettings.h"

#include <QFile>

#include <gtest/gtest.h>

#include <sys/stat.h>

#include <utility>

namespace {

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
    x.resumeDocuments = false;
    x.followVoice = true;
    x.recognitionColor = Rgb(1, 2, 3);
    x.downloadTimeLimit = 45;
    const Outcome saved = SaveExtraSettings(*h.app);
    ASSERT_TRUE(saved) << saved.Reason().toStdString();
    HeadlessApp again;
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

// The context on pause is on unless the file turns it off, and what is saved reads back.
TEST(ExtraSettings, ThePauseContextIsOnByDefaultAndKeptOff) {
    for (const auto& [file, on] : {std::pair{"", true}, std::pair{"pauseContext=false\n", false},
                                   std::pair{"pauseContext=soon\n", true}}) {
        SCOPED_TRACE(file);
        HeadlessApp h;
        WriteFile(ExtrasFile(h), QByteArray("[General]\n") + file);
        LoadExtraSettings(*h.app);
        EXPECT_EQ(h.app->extras.pauseContext, on);
        h.app->extras.pauseContext = !on;
        ASSERT_TRUE(SaveExtraSettings(*h.app));
        HeadlessApp again;
        again.platform.programDir = h.platform.programDir;
        LoadExtraSettings(*again.app);
        EXPECT_EQ(again.app->extras.pauseContext, !on);
    }
}

// A FIFO under the extras file's name is neither read nor replaced; nor is a file far too large
// for a few keys read.
TEST(ExtraSettings, AFileThatIsNoRegularFileOrTooLargeIsLeftAlone) {
    HeadlessApp h;
    const QString path = ExtrasFile(h);
    ASSERT_EQ(::mkfifo(QFile::encodeName(path).constData(), 0600), 0);
    LoadExtraSettings(*h.app);
    const Outcome saved = SaveExtraSettings(*h.app);
    EXPECT_FALSE(saved);
    EXPECT_EQ(saved.Reason(), QStringLiteral("It is not a regular file."));
    struct stat info;
    ASSERT_EQ(::stat(QFile::encodeName(path).constData(), &info), 0);
    EXPECT_TRUE(S_ISFIFO(info.st_mode));

    HeadlessApp large;
    WriteFile(ExtrasFile(large),
              "[General]\nlivePace=false\n" + QByteArray(2 * 1024 * 1024, '#') + "\n");
    LoadExtraSettings(*large.app);
    EXPECT_TRUE(large.app->extras.livePace);
}

}  // namespace
