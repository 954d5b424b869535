// SPDX-License-Identifier: GPL-3.0-or-later
#include "AppState.h"
#include "HeadlessApp.h"
#include "TestSupport.h"
#include "engine/LivePace.h"
#include "engine/Presentations.h"

#include <gtest/gtest.h>

namespace {

// Checks the live reading pace and the time left, from the single parts up to a full reading.
// LivePace::Format turns numbers into the text, and Note takes the time, the position and the
// words since the last call, and returns a text only when a redraw is due. WordsBetween is tested
// for which words it counts in a range. The last test runs PresentOneWord and looks at the pace
// text it leaves in the session.
TEST(LivePace, FormatsPaceAndTimeLeft) {
    EXPECT_EQ(LivePace::Format(312, 245), QStringLiteral("312 wpm, 4:05 left"));
    EXPECT_EQ(LivePace::Format(0, 0), QStringLiteral("0 wpm, 0:00 left"));
    // 3725 s are 3600 + 2 × 60 + 5; once hours appear, the minutes are padded to two digits.
    EXPECT_EQ(LivePace::Format(100, 3725), QStringLiteral("100 wpm, 1:02:05 left"));
}

// Five-character words ("abcd ") shown every `stepMs`; returns what was drawn at each step.
QStringList Steady(LivePace& pace, qint64& now, int& position, int steps, int stepMs,
                   int textLength) {
    QStringList drawn;
    for (int i = 0; i < steps; ++i) {
        // The position moves on before the note and the time after it. Both are references, so a
        // later call carries on where this one ended.
        position += 5;
        drawn.append(pace.Note(now, position, 1, textLength));
        now += stepMs;
    }
    return drawn;
}

TEST(LivePace, MeasuresTheLastThirtySecondsAndRedrawsAtMostFourTimesASecond) {
    LivePace pace;
    qint64 now = 0;
    int position = 0;
    // The sixth note, at 1000 ms, is the first with a full second behind it: 5 words in 1 s are
    // 300 a minute, and 5000 - 30 characters at 25 a second take 198.8 s, shown as 3:19. The note
    // at 1200 comes only 200 ms later and stays empty.
    const QStringList first = Steady(pace, now, position, 8, 200, 5000);
    // Nothing until a second was measured; then at most every 250 ms.
    EXPECT_EQ(first, (QStringList{{},
                                  {},
                                  {},
                                  {},
                                  {},
                                  QStringLiteral("300 wpm, 3:19 left"),
                                  {},
                                  QStringLiteral("300 wpm, 3:19 left")}));

    // Faster for longer than the window: the earlier pace is forgotten.
    Steady(pace, now, position, 400, 100, 1000000);
    // With 100 ms steps a redraw comes with every third note, so three notes are enough to catch
    // one.
    QStringList later = Steady(pace, now, position, 3, 100, 1000000);
    later.removeAll(QString());
    ASSERT_FALSE(later.isEmpty());
    EXPECT_TRUE(later.back().startsWith(QStringLiteral("600 wpm, "))) << later.back().toStdString();
}

TEST(LivePace, AStepBackMeasuresAfresh) {
    LivePace pace;
    qint64 now = 0;
    int position = 100;
    Steady(pace, now, position, 10, 200, 5000);
    // Going from 150 back to 50 drops the earlier measurements, and a full second is needed again.
    // By then 10 characters and 2 words have passed: 120 a minute, with 4940 characters left at 10
    // a second, which is 494 s or 8:14.
    EXPECT_EQ(pace.Note(now, 50, 1, 5000), QString());
    EXPECT_EQ(pace.Note(now + 500, 55, 1, 5000), QString());
    EXPECT_EQ(pace.Note(now + 1000, 60, 1, 5000), QStringLiteral("120 wpm, 8:14 left"));
}

TEST(LivePace, WordsBetweenCountsWordStartsOnly) {
    const QString text = QStringLiteral("one  two\r\nthree");
    // The words start at 0, 5 and 10. The end may lie beyond the text, as 100 does below, and
    // equal limits give 0.
    EXPECT_EQ(WordsBetween(text, 0, int(text.size())), 3);
    EXPECT_EQ(WordsBetween(text, 1, 6), 1) << "a word begun before is not counted again";
    EXPECT_EQ(WordsBetween(text, 5, 100), 2);
    EXPECT_EQ(WordsBetween(text, 4, 4), 0);
}

TEST(LivePace, AOneWordRunShowsItWithShowPauseLengthUnlessTurnedOff) {
    for (const bool on : {true, false}) {
        HeadlessApp h;
        AppState& app = *h.app;
        app.uiText.StoreBuiltInTexts();
        app.settings.showPauseLength = 1;
        app.settings.displayTime = 250;
        app.extras.livePace = on;
        // Must be false here so that the reading runs through to the last word instead of pausing
        // early.
        app.session.stopRequested = false;
        QString text;
        // Forty words at 500 ms last 20 s, well over the second that has to be measured before a
        // pace appears.
        for (int i = 0; i < 40; ++i) {
            text += QStringLiteral("word ");
        }
        int position = 0;
        PresentOneWord(app, text, position);
        // A four-letter word takes twice the display time: 120 words a minute, and nothing
        // left once the last word is on screen.
        EXPECT_EQ(app.session.livePaceText, on ? QStringLiteral("120 wpm, 0:00 left") : QString());
    }
}

}  // namespace
