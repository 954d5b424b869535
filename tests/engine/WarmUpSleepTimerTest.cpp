// SPDX-License-Identifier: GPL-3.0-or-later
#include "AppState.h"
#include "HeadlessApp.h"
#include "TestSupport.h"
#include "engine/Presentations.h"

#include <QJsonDocument>
#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace {

// `count` copies of `word` and a blank, then "end": the last word is not waited for.
QString Repeated(const QString& word, int count) {
    QString text;
    for (int i = 0; i < count; ++i) {
        text += word + QLatin1Char(' ');
    }
    return text + QStringLiteral("end");
}

// A run in `mode` of `text` from the clipboard, reading at once, with `extras` as the content of
// Lexiglide-extras.ini and `during` as the script's timed lines.
CliRun Read(int mode, const QString& text, const QByteArray& extras, const QString& during = {},
            const QString& setup = {}) {
    QTemporaryDir dir;
    WriteFile(dir.filePath(QStringLiteral("Lexiglide-extras.ini")), "[General]\n" + extras);
    CliOptions options;
    options.programDir = dir.path();
    return RunCli(QStringLiteral("set mode %1\nset displayTime 200\n").arg(mode) + setup +
                      QStringLiteral("set stopRequested false\nclipboard ") + Json(text) +
                      QStringLiteral("\nmenu mnuClipboard\n") + during,
                  options);
}

QList<int> Waits(const CliRun& run) {
    QList<int> waits;
    for (const QString& w : run.Of(QStringLiteral("wait"))) {
        waits.append(w.toInt());
    }
    return waits;
}

// The lines of one kind with their times: "400 show \"word\"".
QStringList Timed(const CliRun& run, const QString& kind) {
    QStringList out;
    for (const QString& line : run.lines) {
        if (line.section(QLatin1Char(' '), 1, 1) == kind) {
            out.append(line);
        }
    }
    return out;
}

// A four-letter word takes 200 + 200 × 1 = 400 ms; the warm-up stretches that.
TEST(WarmUp, TheFirstWaitsFallInEvenStepsToTheSetTime) {
    struct Case {
        const char* name;
        QByteArray extras;
        QList<int> waits;
    };
    const QList<int> plain(15, 400);
    const Case cases[] = {
        {"off: the times as always", "warmUp=false\n", plain},
        {"no file's worth of settings: off", "", plain},
        {"on: 1.6 times over 12 words, 0.05 a word",
         "warmUp=true\n",
         {640, 620, 600, 580, 560, 540, 520, 500, 480, 460, 440, 420, 400, 400, 400}},
        {"twice the time over 4 words",
         "warmUp=true\nwarmUpPercent=200\nwarmUpWords=4\n",
         {800, 700, 600, 500, 400, 400, 400, 400, 400, 400, 400, 400, 400, 400, 400}},
        {"100 %: nothing to warm up", "warmUp=true\nwarmUpPercent=100\n", plain},
        {"one word: only the first is longer",
         "warmUp=true\nwarmUpWords=1\n",
         {640, 400, 400, 400, 400, 400, 400, 400, 400, 400, 400, 400, 400, 400, 400}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const CliRun run = Read(1, Repeated(QStringLiteral("word"), 15), c.extras);
        ASSERT_EQ(run.exitCode, 0) << run.errors.toStdString();
        EXPECT_EQ(Waits(run), c.waits) << run.All().toStdString();
    }
}

// The multiplier applies before the stretch: a sentence end and a comma (entries 23 and 22, both
// 3 at first) keep their share of the warmed-up time.
TEST(WarmUp, TheStretchOfLengthAndPunctuationActsOnTheWarmedUpTime) {
    const CliRun run = Read(1, QStringLiteral("Stop. Go, on and end"), "warmUp=true\n");
    ASSERT_EQ(run.exitCode, 0) << run.errors.toStdString();
    EXPECT_EQ(Waits(run), (QList<int>{960, 930, 600, 580})) << run.All().toStdString();
}

// Multiple Words and Flash Card count the words of each unit: a card of two words moves the
// warm-up on by two steps.
TEST(WarmUp, GroupsAndCardsCountTheirWords) {
    const QString cards = QStringLiteral("ab cd\nab cd\nab cd\nab cd\nab cd\nab cd\nab cd\nab cd");
    // Five characters: 200 + 200 × 1.1 = 420 ms.
    const QList<int> warmed = {672, 630, 588, 546, 504, 462, 420};
    const CliRun flash = Read(3, cards, "warmUp=true\n");
    ASSERT_EQ(flash.exitCode, 0) << flash.errors.toStdString();
    EXPECT_EQ(Waits(flash), warmed) << flash.All().toStdString();
    const CliRun groups = Read(2, QString(cards).replace(QLatin1Char('\n'), QLatin1Char(' ')),
                               "warmUp=true\n", {}, QStringLiteral("set groupLength 5\n"));
    ASSERT_EQ(groups.exitCode, 0) << groups.errors.toStdString();
    EXPECT_EQ(Waits(groups), warmed) << groups.All().toStdString();
}

// A pause, and a step back during the run (which pauses), start the warm-up again when reading
// goes on; the speed keys change the set time that the warm-up stretches.
TEST(WarmUp, StartsAgainAfterAPauseOrAStepAndFollowsTheSpeedKeys) {
    struct Case {
        const char* name;
        QString during;
        QStringList waits;  // "time wait": the planned waits from the first one after `from`
        int from;
    };
    const Case cases[] = {
        {"a click pauses, a click goes on",
         QStringLiteral("at 1500 click left 5 5\nat 5000 click left 5 5\n"),
         {"5000 wait 640", "5640 wait 620", "6260 wait 600"},
         5000},
        {"PgUp during the run pauses on the word before",
         QStringLiteral("at 1500 key PgUp\nat 5000 click left 5 5\n"),
         {"5000 wait 640", "5640 wait 620", "6260 wait 600"},
         5000},
        // 200 ms less 20 (the step from 200): 360 ms a four-letter word, from the fourth word.
        {"keypad + during the warm-up",
         QStringLiteral("at 1300 key Add\n"),
         {"1860 wait 522", "2382 wait 504", "2886 wait 486"},
         1800},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const CliRun run = Read(1, Repeated(QStringLiteral("word"), 30), "warmUp=true\n", c.during);
        ASSERT_EQ(run.exitCode, 0) << run.errors.toStdString();
        QStringList after;
        for (const QString& line : Timed(run, QStringLiteral("wait"))) {
            if (line.section(QLatin1Char(' '), 0, 0).toInt() >= c.from) {
                after.append(line);
            }
        }
        EXPECT_EQ(after.mid(0, 3), c.waits) << run.All().toStdString();
    }
}

// One minute is 150 four-letter words. The time paused (from 20100 to 200000) is not counted,
// nor the word during which reading paused: 50 words before the pause, 100 after.
TEST(SleepTimer, StopsAfterTheMinutesOfReadingAndNotThePause) {
    const CliRun run =
        Read(1, Repeated(QStringLiteral("word"), 400), "sleepTimer=true\nsleepTimerMinutes=1\n",
             QStringLiteral("at 20100 click left 5 5\nat 200000 click left 5 5\n"
                            "at 250000 state\nat 300000 click left 5 5\nat 300100 state\n"));
    ASSERT_EQ(run.exitCode, 0) << run.errors.toStdString();
    const QStringList shows = Timed(run, QStringLiteral("show"));
    ASSERT_GE(shows.size(), 152) << run.All().toStdString();
    EXPECT_EQ(shows[50], QStringLiteral("20000 show \"word\""));
    EXPECT_EQ(shows[51], QStringLiteral("200000 show \"word\""));
    EXPECT_EQ(shows[150], QStringLiteral("239600 show \"word\""));
    // Reading goes on by a click, with a new minute.
    EXPECT_EQ(shows[151], QStringLiteral("300000 show \"word\""));
    EXPECT_TRUE(Timed(run, QStringLiteral("caption"))
                    .contains(QStringLiteral("240000 caption \"Lexiglide... Clipboard Text... the "
                                             "sleep timer stopped reading after 1 min\"")))
        << run.All().toStdString();

    // Paused, not ended: the place stays, and the next click reads on from there.
    QJsonObject paused;
    for (const QString& line : run.lines) {
        if (line.startsWith(QLatin1String("250000 state "))) {
            paused = QJsonDocument::fromJson(line.section(QLatin1Char(' '), 2).toUtf8()).object();
        }
    }
    EXPECT_TRUE(paused[QStringLiteral("stopRequested")].toBool());
    EXPECT_TRUE(paused[QStringLiteral("textActive")].toBool());
    EXPECT_EQ(paused[QStringLiteral("readingPosition")].toInt(), 151 * 5);
}

TEST(SleepTimer, OffTheRunGoesOnAsAlways) {
    const QString during = QStringLiteral("at 20100 click left 5 5\nat 200000 click left 5 5\n");
    const CliRun off = Read(1, Repeated(QStringLiteral("word"), 400),
                            "sleepTimer=false\nsleepTimerMinutes=1\n", during);
    const CliRun none = Read(1, Repeated(QStringLiteral("word"), 400), "", during);
    ASSERT_EQ(off.exitCode, 0) << off.errors.toStdString();
    EXPECT_EQ(off.lines, none.lines);
    EXPECT_EQ(off.Of(QStringLiteral("show")).size(), 401);
}

// Following the voice, the voice is cut off where reading stops.
TEST(SleepTimer, StopsTheVoice) {
    const CliRun run = Read(1, Repeated(QStringLiteral("word"), 400),
                            "sleepTimer=true\nsleepTimerMinutes=1\nfollowVoice=true\n",
                            QStringLiteral("at 70000 state\n"),
                            QStringLiteral("speech on\nset useTextToSpeech 1\n"));
    ASSERT_EQ(run.exitCode, 0) << run.errors.toStdString();
    // The recording voice says a word in 200 ms; the word that sounds as the minute ends is the
    // last one shown, and the voice is silenced then (the program's end silences it again).
    EXPECT_TRUE(
        Timed(run, QStringLiteral("audio-reset")).contains(QStringLiteral("60000 audio-reset")))
        << run.All().toStdString();
    EXPECT_EQ(Timed(run, QStringLiteral("show")).back(), QStringLiteral("60000 show \"word\""));
}

// The longest timer, on a text that cycles: a week of reading, stopped exactly after it. The
// display time is kept to 5000 ms at most, and a card of 21 or more characters takes three times
// that: 40,000 cards.
TEST(SleepTimer, TenThousandMinutesStopAfterThem) {
    const CliRun run =
        Read(3, QStringLiteral("a card of twenty-one letters\nand one more card of it"),
             "sleepTimer=true\nsleepTimerMinutes=10000\n", {},
             QStringLiteral("set displayTime 32767\nset cycleContinuously 1\n"));
    ASSERT_EQ(run.exitCode, 0) << run.errors.toStdString();
    const QStringList shows = Timed(run, QStringLiteral("show"));
    ASSERT_EQ(shows.size(), 40000);
    EXPECT_EQ(shows.back(), QStringLiteral("599985000 show \"and one more card of it\""));
    EXPECT_EQ(Timed(run, QStringLiteral("caption")).back(),
              QStringLiteral("600000000 caption \"Lexiglide... Clipboard Text... the sleep timer "
                             "stopped reading after 10000 min\""));
}

// Beside the live pace, rounded up to whole minutes; not without the live pace.
TEST(SleepTimer, TheMinutesLeftShowBesideTheLivePace) {
    struct Case {
        int minutes;
        bool livePace;
        const char* shown;
    };
    // 100 words of 400 ms: 39.6 s read when the text ends.
    const Case cases[] = {
        {1, true, "sleep in 1 min"},
        {2, true, "sleep in 2 min"},
        {10000, true, "sleep in 10000 min"},
        {2, false, ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.minutes);
        HeadlessApp h;
        AppState& app = *h.app;
        app.uiText.StoreBuiltInTexts();
        app.settings.showPauseLength = 1;
        app.settings.displayTime = 200;
        app.extras.livePace = c.livePace;
        app.extras.sleepTimer = true;
        app.extras.sleepTimerMinutes = c.minutes;
        app.session.stopRequested = false;
        QString text = Repeated(QStringLiteral("word"), 99);
        int position = 0;
        PresentOneWord(app, text, position);
        EXPECT_EQ(app.session.sleepTimerText, QString::fromLatin1(c.shown));
    }
}

}  // namespace
