#include "HeadlessApp.h"

#include "TestSupport.h"
#include "settings/ExtraSettings.h"

#include <QFile>

#include <gtest/gtest.h>

namespace {

QString ExtrasFile(const HeadlessApp& h) {
    return h.app->UserFile(QStringLiteral("Lexiglide-extras.ini"));
}

TEST(ExtraSettings, ReadsWhatItUnderstandsAndKeepsDefaultsForTheRest) {
    struct Case {
        const char* file;
        bool resume, pace, follow, point;
        int color;
    };
    const int red = Rgb(255, 0, 0);
    const Case cases[] = {
        {"", true, true, false, false, red},
        {"[General]\nresumeDocuments=false\nlivePace=0\nfollowVoice=TRUE\nrecognitionPoint=1\n"
         "recognitionColor=#00ff80\n",
         false, false, true, true, Rgb(0, 255, 128)},
        {"[General]\nresumeDocuments=maybe\nrecognitionColor=green\nfollowVoice=\n", true, true,
         false, false, red},
        {"[General]\nrecognitionColor=#12345\n", true, true, false, false, red},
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
    }
}

TEST(ExtraSettings, WhatIsWrittenReadsBackAndAFailedWriteSaysWhy) {
    HeadlessApp h;
    ExtraSettings& x = h.app->extras;
    x.resumeDocuments = false;
    x.followVoice = true;
    x.recognitionColor = Rgb(1, 2, 3);
    QString why;
    ASSERT_TRUE(SaveExtraSettings(*h.app, why)) << why.toStdString();
    HeadlessApp again;
    again.platform.programDir = h.platform.programDir;
    LoadExtraSettings(*again.app);
    EXPECT_FALSE(again.app->extras.resumeDocuments);
    EXPECT_TRUE(again.app->extras.followVoice);
    EXPECT_EQ(again.app->extras.recognitionColor, Rgb(1, 2, 3));

    // A folder that does not exist: nothing is written, and the reason is told.
    h.platform.userDataDir = h.programDir.filePath(QStringLiteral("missing/folder"));
    EXPECT_FALSE(SaveExtraSettings(*h.app, why));
    EXPECT_FALSE(why.isEmpty());
}

}  // namespace
