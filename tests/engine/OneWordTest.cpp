// SPDX-License-Identifier: GPL-3.0-or-later
#include "AppState.h"
#include "HeadlessApp.h"
#include "TestSupport.h"
#include "engine/Presentations.h"

#include <QJsonArray>
#include <QJsonDocument>

#include <gtest/gtest.h>

#include <vector>

namespace {

// A command due at once would be delivered inside the run's first event processing; this one
// comes when the run is over.
const QString kFinalState = QStringLiteral("at 10000000 state\n");

// A One Word run of `text` from the clipboard, reading at once unless the settings say otherwise.
CliRun RunOneWord(const QString& text, const QStringList& settings = {},
                  const QString& extraScript = {}) {
    QString script = QStringLiteral("set mode 1\nset stopRequested false\n");
    for (const QString& s : settings) {
        script += QStringLiteral("set ") + s + QLatin1Char('\n');
    }
    script += QStringLiteral("clipboard ") + Json(text) + QStringLiteral("\nmenu mnuClipboard\n");
    script += extraScript;
    script += kFinalState;
    return RunCli(script);
}

QStringList Waits(const CliRun& run) {
    return run.Of(QStringLiteral("wait"));
}

}  // namespace

TEST(OneWord, DroppedStyleExampleShowsStopThenGoThenTheSpeed) {
    const CliRun run = RunOneWord(QStringLiteral("Stop. Go"));
    ASSERT_EQ(run.exitCode, 0) << run.errors.toStdString();
    const QStringList expected = {
        QStringLiteral("0 caption \"Lexiglide... Clipboard Text\""),
        QStringLiteral("0 show \"Stop.\""),
        QStringLiteral("0 wait 600"),
        QStringLiteral("600 show \"Go\""),
        // Two words in 0.6 s of a single-precision clock at noon.
        QStringLiteral("600 caption \"Lexiglide... Finished  199wpm  200ms\""),
    };
    EXPECT_EQ(run.lines.mid(0, expected.size()), expected) << run.All().toStdString();
    const QJsonObject state = run.LastState();
    EXPECT_FALSE(state[QStringLiteral("textActive")].toBool());
    EXPECT_TRUE(state[QStringLiteral("stopRequested")].toBool());
    EXPECT_EQ(state[QStringLiteral("readingPosition")].toInt(), 0);
    EXPECT_EQ(state[QStringLiteral("wordsShown")].toInt(), 2);
    EXPECT_EQ(state[QStringLiteral("visibleText")].toString(), QStringLiteral("Go"));
}

TEST(OneWord, WordTimeGrowsWithLengthUpToTwentyOneCharacters) {
    // Words of 1 to 30 letters, each followed by a blank, then a last word that is not waited.
    QString text;
    for (int n = 1; n <= 30; ++n) {
        text += QString(n, QLatin1Char('a')) + QLatin1Char(' ');
    }
    text += QStringLiteral("x");
    const CliRun run = RunOneWord(text);
    // displayTime 200 + 200 × the start value of entry min(L, 21).
    const int expectedMs[30] = {400, 400, 400, 400, 420, 440, 460, 480, 500, 520,
                                540, 560, 580, 600, 600, 600, 600, 600, 600, 600,
                                600, 600, 600, 600, 600, 600, 600, 600, 600, 600};
    const QStringList waits = Waits(run);
    ASSERT_EQ(waits.size(), 30) << run.All().toStdString();
    for (int n = 1; n <= 30; ++n) {
        EXPECT_EQ(waits[n - 1].toInt(), expectedMs[n - 1]) << "word of " << n << " letters";
    }
}

TEST(OneWord, PunctuationAtTheWordEndChoosesItsClass) {
    struct Case {
        const char* word;
        int ms;
    };
    // Entry 22 set to 2.5 and entry 23 to 3.5 so the two classes tell apart.
    const Case cases[] = {
        {"end.", 700},      {"why?", 700},  {"wow!", 700}, {"said\"", 700}, {"one,", 500},
        {"two;", 500},      {"(x)", 500},   {"as:", 500},  {"its'", 500},   {"the", 400},
        {"wonderful", 500}, {"(open", 420}, {"a.b", 400},
    };
    QString text;
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "case " << (&c - &*std::begin(cases)));
        text += QString::fromUtf8(c.word) + QLatin1Char(' ');
    }
    text += QStringLiteral("last");
    const CliRun run = RunOneWord(text, {QStringLiteral("pauseMultipliers[22] 2.5"),
                                         QStringLiteral("pauseMultipliers[23] 3.5")});
    const QStringList waits = Waits(run);
    ASSERT_EQ(waits.size(), int(std::size(cases))) << run.All().toStdString();
    for (size_t i = 0; i < std::size(cases); ++i) {
        EXPECT_EQ(waits[int(i)].toInt(), cases[i].ms) << cases[i].word;
    }
}

TEST(OneWord, StartValuesGiveTheTimesOfTheTable) {
    const CliRun run = RunOneWord(QStringLiteral("end. the wonderful x"));
    EXPECT_EQ(Waits(run), (QStringList{"600", "400", "500"})) << run.All().toStdString();
}

TEST(OneWord, HalfMillisecondsRoundToEven) {
    struct Case {
        int displayTime;
        const char* ms;  // "wonderful": displayTime × 2.5
    };
    const Case cases[] = {{5, "12"}, {3, "8"}, {1, "2"}, {7, "18"}};
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "case " << (&c - &*std::begin(cases)));
        const CliRun run = RunOneWord(QStringLiteral("wonderful x"),
                                      {QStringLiteral("displayTime %1").arg(c.displayTime)});
        EXPECT_EQ(Waits(run), QStringList{QString::fromUtf8(c.ms)}) << c.displayTime;
    }
}

TEST(OneWord, ScannerCutsWordsAtBlanksDashesAndLineBreaks) {
    struct Case {
        const char* text;
        QStringList words;
    };
    const Case cases[] = {
        {"a b", {"a", "b"}},
        // Blanks after the last word make one more, empty, word.
        {"  a \t  b  ", {"a", "b", ""}},
        {"well-known", {"well-", "known"}},
        {"a -- b", {"a", "-", "b"}},
        {"x ---- y", {"x", "-", "y"}},
        {"a - b", {"a", "-", "b"}},
        {"end-\r\nnext", {"end-", "next"}},
        {"end-\nnext", {"end-", "next"}},
        {"one\r\ntwo\r\n\r\nthree", {"one", "two", "three"}},
        {"one\ntwo\n\nthree", {"one", "two", "three"}},
        {"one \r\ntwo", {"one", "two"}},
        {"a\tb", {"a", "b"}},
        // A CR standing alone still separates two words; the next word is not skipped.
        {"old\rmac", {"old", "mac"}},
        {"trail-", {"trail-"}},
        {"-x", {"-", "x"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "case " << (&c - &*std::begin(cases)));
        const CliRun run = RunOneWord(QString::fromUtf8(c.text));
        EXPECT_EQ(Shown(run), c.words) << Json(QString::fromUtf8(c.text)).toStdString();
    }
}

TEST(OneWord, LineBreakEndsTheWordAndItsTimeComesFromItsLastCharacter) {
    struct Case {
        const char* text;
        QStringList waits;
    };
    const Case cases[] = {
        {"done.\r\nnext", {"600"}},
        {"done.\nnext", {"600"}},
        {"wait,\r\nnext", {"600"}},
        {"plain\r\nnext", {"420"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "case " << (&c - &*std::begin(cases)));
        const CliRun run = RunOneWord(QString::fromUtf8(c.text));
        EXPECT_EQ(Waits(run), c.waits) << Json(QString::fromUtf8(c.text)).toStdString();
    }
}

TEST(OneWord, OneStepLeavesThePositionAfterTheWord) {
    struct Case {
        const char* text;
        const char* word;
        int position;
    };
    const Case cases[] = {
        {"a b", "a", 2},             // on the blank
        {"ab\r\ncd", "ab", 4},       // the CR LF pair passed: on the LF
        {"ab\ncd", "ab", 3},         // on the LF
        {"well-known", "well-", 5},  // on the dash
        {"x- y", "x-", 3},           // a dash before a blank is passed
        {"  lone", "lone", 7},       // past the end
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "case " << (&c - &*std::begin(cases)));
        const QString script = QStringLiteral("set mode 1\nclipboard ") +
                               Json(QString::fromUtf8(c.text)) +
                               QStringLiteral("\nmenu mnuClipboard\n") + kFinalState;
        const CliRun run = RunCli(script);
        EXPECT_EQ(Shown(run), QStringList{QString::fromUtf8(c.word)}) << c.text;
        EXPECT_TRUE(Waits(run).isEmpty()) << c.text;
        const QJsonObject state = run.LastState();
        EXPECT_EQ(state[QStringLiteral("readingPosition")].toInt(), c.position) << c.text;
        EXPECT_EQ(state[QStringLiteral("wordStartPosition")].toInt(), 0) << c.text;
        EXPECT_TRUE(state[QStringLiteral("textActive")].toBool()) << c.text;
    }
}

TEST(OneWord, StopOnEntrySpeaksTheWordAndInGetsATrailingBlank) {
    const CliRun run = RunCli(QStringLiteral("speech on\nset useTextToSpeech 1\nset mode 1\n"
                                             "clipboard \"In the end\"\nmenu mnuClipboard\n") +
                              kFinalState);
    EXPECT_EQ(Shown(run), QStringList{"In"});
    EXPECT_EQ(run.Of(QStringLiteral("speak")), QStringList{"\"in:\""}) << run.All().toStdString();
    EXPECT_EQ(run.LastState()[QStringLiteral("visibleText")].toString(), QStringLiteral("In "));

    const CliRun silent = RunCli(
        QStringLiteral("speech on\nset mode 1\nclipboard \"Hello world\"\nmenu mnuClipboard\n"));
    EXPECT_EQ(Shown(silent), QStringList{"Hello"});
    EXPECT_TRUE(silent.Of(QStringLiteral("speak")).isEmpty());
}

TEST(OneWord, ReadingOnDoesNotSpeakUntilItStops) {
    // Stopped while "b" is on screen: only the word on which reading rests is spoken.
    const CliRun spoken = RunCli(
        QStringLiteral("speech on\nset useTextToSpeech 1\nset mode 1\nset stopRequested false\n"
                       "clipboard \"a b c\"\nmenu mnuClipboard\nat 400 set stopRequested true\n") +
        kFinalState);
    EXPECT_EQ(Shown(spoken), (QStringList{"a", "b"})) << spoken.All().toStdString();
    EXPECT_EQ(spoken.Of(QStringLiteral("speak")), QStringList{"\"b:\""});
    EXPECT_TRUE(spoken.LastState()[QStringLiteral("textActive")].toBool());
    EXPECT_EQ(spoken.LastState()[QStringLiteral("readingPosition")].toInt(), 4);
}

TEST(OneWord, CyclingRestartsOnlyATextOfMoreThanOneWord) {
    const CliRun one = RunOneWord(QStringLiteral("solo"), {QStringLiteral("cycleContinuously 1")});
    EXPECT_EQ(Events(one), (QStringList{"show \"solo\""}));
    EXPECT_EQ(one.Of(QStringLiteral("caption")).size(), 2);  // clipboard text, then finished

    const CliRun two = RunOneWord(QStringLiteral("a b"), {QStringLiteral("cycleContinuously 1")},
                                  QStringLiteral("at 1600 set stopRequested true\n"));
    EXPECT_EQ(Events(two), (QStringList{"show \"a\"", "wait 400", "show \"b\"", "wait 200",
                                        "show \"a\"", "wait 400", "show \"b\"", "wait 200",
                                        "show \"a\"", "wait 400", "show \"b\""}))
        << two.All().toStdString();
    EXPECT_EQ(two.Of(QStringLiteral("caption")).size(), 1);
    EXPECT_TRUE(two.LastState()[QStringLiteral("textActive")].toBool());
}

TEST(OneWord, FlashedWordsAreFollowedByTheBlankTime) {
    const CliRun run = RunOneWord(
        QStringLiteral("a b c"), {QStringLiteral("flashWords 1"), QStringLiteral("blankTime 150")});
    EXPECT_EQ(Events(run), (QStringList{"show \"a\"", "wait 400", "wait 150", "show \"b\"",
                                        "wait 400", "wait 150", "show \"c\""}))
        << run.All().toStdString();
    EXPECT_EQ(run.lines.filter(QStringLiteral("show \"c\"")).value(0),
              QStringLiteral("1100 show \"c\""));

    // A step with flashing shows the word for its time, then blanks it.
    const CliRun step = RunCli(
        QStringLiteral("set mode 1\nset flashWords 1\nclipboard \"a b\"\nmenu mnuClipboard\n"));
    EXPECT_EQ(Events(step), (QStringList{"show \"a\"", "wait 400"}));
}

TEST(OneWord, TeletypeRevealsTheWordLetterByLetter) {
    const CliRun run = RunOneWord(QStringLiteral("ab cd"), {QStringLiteral("teletypeByLetter 1")});
    const QStringList expected = {"0 show \"a\"", "0 wait 200",       "200 show \"ab\"",
                                  "200 wait 200", "400 wait 400",     "800 show \"c\"",
                                  "800 wait 200", "1000 show \"cd\"", "1000 wait 200"};
    QStringList got;
    for (const QString& line : run.lines) {
        if (line.contains(QLatin1String(" show ")) || line.contains(QLatin1String(" wait "))) {
            got.append(line);
        }
    }
    EXPECT_EQ(got, expected) << run.All().toStdString();
}

TEST(OneWord, TeletypeWithSpeechSpeaksEachLetterAndWaitsASecond) {
    const CliRun run = RunCli(
        QStringLiteral("speech on\nset useTextToSpeech 1\nset sendLowerCaseToTts 1\nset mode 1\n"
                       "set stopRequested false\nset teletypeByLetter 1\n"
                       "clipboard \"Maß\"\nmenu mnuClipboard\n"));
    EXPECT_EQ(
        Events(run, {QStringLiteral("show"), QStringLiteral("speak"), QStringLiteral("wait")}),
        (QStringList{"show \"M\"", "speak \"M\"", "wait 1000", "show \"Ma\"", "speak \"a\"",
                     "wait 1000", "show \"Maß\"", "speak \"sz\"", "wait 1000"}))
        << run.All().toStdString();
}

TEST(OneWord, KeyDuringTeletypeShowsTheWholeWordAndStops) {
    HeadlessApp h;
    AppState& app = *h.app;
    app.settings.mode = 1;
    app.settings.teletypeByLetter = 1;
    app.session.stopRequested = false;
    int calls = 0;
    // The reader presses a key while the first letter is on screen.
    h.clock.deliverDue = [&] {
        if (++calls == 1) {
            app.control.finishTeletypeRequested = true;
        }
    };
    QString text = QStringLiteral("word next");
    int position = 0;
    PresentOneWord(app, text, position);
    EXPECT_EQ(h.Of(QStringLiteral("show")), (QStringList{"\"w\"", "\"word\""}));
    EXPECT_TRUE(app.session.stopRequested);
    EXPECT_FALSE(app.control.teletypeInProgress);
    EXPECT_FALSE(app.control.finishTeletypeRequested);
    EXPECT_EQ(position, 5);
    EXPECT_TRUE(h.Of(QStringLiteral("caption")).isEmpty());
}

TEST(OneWord, ZeroDisplayTimeRunsWithoutTheClockMoving) {
    const CliRun run =
        RunOneWord(QStringLiteral("one, two. three four"), {QStringLiteral("displayTime 0")});
    EXPECT_EQ(Shown(run), (QStringList{"one,", "two.", "three", "four"}));
    for (const QString& line : run.lines) {
        if (!line.contains(QLatin1String(" state "))) {
            EXPECT_TRUE(line.startsWith(QLatin1String("0 "))) << line.toStdString();
        }
    }
    for (const QString& wait : Waits(run)) {
        EXPECT_EQ(wait, QStringLiteral("0"));
    }
}

TEST(OneWord, OnlyBlanksAndLineBreaksEndAtOnce) {
    const CliRun run = RunOneWord(QStringLiteral("  \r\n\t \n  "));
    EXPECT_EQ(Shown(run), QStringList{QString()});
    EXPECT_TRUE(Waits(run).isEmpty());
    EXPECT_TRUE(run.Of(QStringLiteral("caption"))
                    .last()
                    .startsWith(QStringLiteral("\"Lexiglide... Finished  ")))
        << run.All().toStdString();
    EXPECT_FALSE(run.LastState()[QStringLiteral("textActive")].toBool());

    const CliRun empty = RunOneWord(QString());
    EXPECT_TRUE(Shown(empty).isEmpty());
    EXPECT_EQ(empty.Of(QStringLiteral("caption")).size(), 1);
}

TEST(OneWord, FullScreenLeavesTheCaptionAlone) {
    const CliRun run = RunOneWord(QStringLiteral("a b"), {QStringLiteral("fullScreen true")});
    EXPECT_TRUE(run.Of(QStringLiteral("caption")).isEmpty()) << run.All().toStdString();
    const QJsonObject state = run.LastState();
    EXPECT_FALSE(state[QStringLiteral("textActive")].toBool());
    EXPECT_EQ(state[QStringLiteral("readingPosition")].toInt(), 0);
    EXPECT_GT(state[QStringLiteral("wordsPerMinute")].toInt(), 0);
}

TEST(OneWord, KeepAwakeNudgesAfterFiftyEightSeconds) {
    // Each word stands 10 s (the Options dialog's longest display time, doubled): the turns at
    // 60, 120 and 180 s each find the clock past 58 s since the last nudge.
    const CliRun run = RunOneWord(QStringLiteral("a b c d e f g h i j k l m n o p q r s"),
                                  {QStringLiteral("displayTime 5000")});
    EXPECT_EQ(run.Of(QStringLiteral("nudge")).size(), 3) << run.All().toStdString();
    const CliRun quick = RunOneWord(QStringLiteral("a b c d"));
    EXPECT_TRUE(quick.Of(QStringLiteral("nudge")).isEmpty());
}

TEST(OneWord, SetsTheModeAndCountsTheWords) {
    HeadlessApp h;
    AppState& app = *h.app;
    app.settings.mode = 3;
    app.session.stopRequested = false;
    QString text = QStringLiteral("one two three");
    int position = 0;
    PresentOneWord(app, text, position);
    EXPECT_EQ(app.settings.mode, 1);
    EXPECT_EQ(app.session.wordsShown, 3);
    EXPECT_EQ(position, 0);
    EXPECT_EQ(app.session.textLength, 13);
}

namespace {
// The headless drawing area, noting what is erased.
class ErasingSurface : public RecordingSurface {
public:
    using RecordingSurface::RecordingSurface;
    void Clear() override { ++clears; }
    void Fill(const Rect& rect) override { fills.push_back(rect); }
    int clears = 0;
    std::vector<Rect> fills;
};
}  // namespace

TEST(OneWord, ErasesOnlyTheWordBandWhichFollowsTheFontSize) {
    HeadlessApp h;
    ErasingSurface surface(h.headlessLog, h.clock, 1000, 700);
    h.platform.surface = &surface;
    AppState& app = *h.app;
    app.settings.fontSize = 32;
    app.session.stopRequested = false;
    int calls = 0;
    // The reader makes the font larger while the first word is shown.
    h.clock.deliverDue = [&] {
        if (++calls == 1) {
            app.settings.fontSize = 62;
        }
    };
    QString text = QStringLiteral("one two three");
    int position = 0;
    PresentOneWord(app, text, position);
    EXPECT_EQ(surface.clears, 1);  // at the start only
    // Half a band is fontSize × 20 twips ÷ (2 × 15 twips per pixel).
    const Rect small{0, 350 - 21, 1000, 350 + 21};
    const Rect large{0, 350 - 41, 1000, 350 + 41};
    EXPECT_EQ(surface.fills, (std::vector<Rect>{small, large, large}));
}

namespace {

// How a run keeps time after one unit was drawn late. The machine's lateness is played by the
// virtual clock: the wait after the second word wakes up `lateMs` after its deadline.
struct CatchUpCase {
    const char* what;
    int displayTime;
    qint64 lateMs;      // the second wait wakes up this late
    qint64 pauseMs;     // or: the reader stops at the third word and resumes this much later
    bool keepsTheLine;  // the words after the delay keep their planned times
};

// The virtual ms of each "show" line.
std::vector<qint64> ShowTimes(const QStringList& log) {
    std::vector<qint64> times;
    for (const QString& line : log) {
        if (line.section(QLatin1Char(' '), 1, 1) == QLatin1String("show")) {
            times.push_back(line.section(QLatin1Char(' '), 0, 0).toLongLong());
        }
    }
    return times;
}

}  // namespace

TEST(OneWord, LateUnitsCatchUpOnThePlannedTimeLine) {
    const CatchUpCase cases[] = {
        {"late by 1 ms", 100, 1, 0, true},
        {"late by 5 ms", 100, 5, 0, true},
        {"late by 50 ms", 100, 50, 0, true},
        {"late by 60 ms: a halt", 100, 60, 0, false},
        {"held up longer than the word's own time", 10, 30, 0, false},
        {"stopped and resumed", 100, 0, 777, false},
    };
    for (const CatchUpCase& c : cases) {
        SCOPED_TRACE(c.what);
        HeadlessApp h;
        AppState& app = *h.app;
        app.settings.mode = 1;
        app.settings.displayTime = c.displayTime;
        app.session.stopRequested = false;
        h.clock.lateWakeUp = [&](qint64 wait) { return wait == 2 ? c.lateMs : 0; };
        int processed = 0;
        h.clock.deliverDue = [&] {
            if (++processed == 3 && c.pauseMs > 0) {
                app.session.stopRequested = true;
            }
        };
        QString text = QStringLiteral("aaaa bbbb cccc dddd eeee ffff");
        int position = 0;
        PresentOneWord(app, text, position);
        if (c.pauseMs > 0) {
            h.clock.AdvanceTo(h.clock.TickCount() + c.pauseMs);
            app.session.stopRequested = false;
            PresentOneWord(app, text, position);
        }

        // Every word but the last has the same time: the first wait is all of it.
        const QStringList waits = h.Of(QStringLiteral("wait"));
        ASSERT_FALSE(waits.isEmpty());
        const qint64 w = waits.first().toLongLong();
        // The slow case needs a word time shorter than its delay, the others a longer one.
        if (c.displayTime == 10) {
            ASSERT_LT(w, c.lateMs);
        } else {
            ASSERT_GT(w, c.lateMs);
        }
        // The third word (index 2) is the one drawn after the delay.
        std::vector<qint64> expected;
        for (qint64 j = 0; j < 6; ++j) {
            qint64 t = j * w;
            if (c.pauseMs > 0 && j > 2) {
                t = (j - 1) * w + c.pauseMs;  // the stop on the third word had no wait
            } else if (j == 2 || (j > 2 && !c.keepsTheLine)) {
                t += c.lateMs;
            }
            expected.push_back(t);
        }
        EXPECT_EQ(ShowTimes(h.log), expected) << h.log.join(QLatin1Char('\n')).toStdString();
    }
}
