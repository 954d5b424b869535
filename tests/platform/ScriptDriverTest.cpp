// SPDX-License-Identifier: GPL-3.0-or-later
#include "Fixtures.h"
#include "HeadlessApp.h"
#include "TestSupport.h"

#include <QElapsedTimer>
#include <QJsonDocument>
#include <QJsonObject>
#include <QTemporaryDir>

#include <gtest/gtest.h>

// Feeds small scripts to the command-line program through RunCli and judges it by its exit code,
// its errors and its log. A log line holds the virtual clock's time in milliseconds, a kind such
// as show, state or dialog, and a payload; Of picks the payloads of one kind and LastState parses
// the latest state. Timing tests therefore compare the first field of log lines, not real time.
// One test leaves the scripts aside and asks the headless desktop's font and colour dialogs
// directly.
TEST(ScriptDriver, RejectsBadScriptsWithTheLineNumber) {
    const struct {
        const char* script;
        const char* error;
    } cases[] = {
        {"state\nfrobnicate 3\n", "line 2: unknown command 'frobnicate'"},
        {"# comment\n\nclipboard \"unclosed\n", "line 3: malformed line"},
        {"at soon state\n", "line 1: malformed 'at' line"},
        {"set noSuchField 3\n", "line 1: cannot set 'noSuchField'"},
        {"set displayTime \"fast\"\n", "line 1: cannot set 'displayTime'"},
        {"key Hyper\n", "line 1: unknown key"},
        {"click middle 1 2\n", "line 1: usage: click"},
        {"menu mnuNothing\n", "line 1: no menu item 'mnuNothing'"},
        {"press frmPropor btnOk\n", "line 1: window 'frmPropor' is not open"},
    };
    for (const auto& c : cases) {
        // The loop variable is a reference into the array, so its address minus that of the first
        // element is the case's index. The scripts hold line breaks and would make poor trace
        // labels.
        SCOPED_TRACE(testing::Message() << "case " << (&c - &*std::begin(cases)));
        const CliRun run = RunCli(QString::fromUtf8(c.script));
        EXPECT_EQ(run.exitCode, 2) << c.script;
        EXPECT_TRUE(run.errors.contains(QString::fromUtf8(c.error))) << run.errors.toStdString();
    }
}

TEST(ScriptDriver, SetsFieldsAndPrintsTheState) {
    const CliRun run =
        RunCli(QStringLiteral("set displayTime 350\nset fontName \"Serif\"\nset useTextArea true\n"
                              "set windowTop 12.5\nstate\n"));
    // An assertion that stops the test, since the state of a failed run would say nothing about
    // the fields.
    ASSERT_EQ(run.exitCode, 0) << run.errors.toStdString();
    const QJsonObject s = run.LastState();
    EXPECT_EQ(s[QStringLiteral("displayTime")].toInt(), 350);
    EXPECT_EQ(s[QStringLiteral("fontName")].toString(), QStringLiteral("Serif"));
    EXPECT_TRUE(s[QStringLiteral("useTextArea")].toBool());
    EXPECT_DOUBLE_EQ(s[QStringLiteral("windowTop")].toDouble(), 12.5);
    // These three are not set by the script; just their presence in the state is checked, not
    // their values.
    EXPECT_TRUE(s.contains(QStringLiteral("typedNumber")));
    EXPECT_TRUE(s.contains(QStringLiteral("uiTextLoaded")));
    EXPECT_TRUE(s.contains(QStringLiteral("previousText")));
}

// Commands run in the order of the script, not sorted by time. The first moves the clock from 0 to
// 250, the second has no time of its own and runs at 250, and the third was due at 100, which has
// passed.
TEST(ScriptDriver, VirtualClockMovesOnlyToDueCommands) {
    const CliRun run =
        RunCli(QStringLiteral("at 250 state\nstate\nat 100 state\n"),
               CliOptions{QString(), QString(), QString(), QStringLiteral("86399.9")});
    ASSERT_EQ(run.exitCode, 0) << run.errors.toStdString();
    const QStringList times = [&] {
        QStringList t;
        for (const QString& line : run.lines) {
            // The spaces around the word keep this to the kind field of a line like "250 state
            // {...}"; the section call then takes the "250".
            if (line.contains(QLatin1String(" state "))) {
                t.append(line.section(QLatin1Char(' '), 0, 0));
            }
        }
        return t;
    }();
    // A command due in the past is delivered at once, without moving the clock back.
    EXPECT_EQ(times,
              (QStringList{QStringLiteral("250"), QStringLiteral("250"), QStringLiteral("250")}));
}

// The three expected dialogs belong to the two right clicks and the Menu key. With no text being
// read, mnuSearch is disabled and logged as such instead of being carried out. The menu opened by
// the key gets no choice: the state command follows it and is still answered.
TEST(ScriptDriver, PopupMenuChoosesOrClosesWithoutAChoice) {
    const CliRun run = RunCli(QStringLiteral(
        "click right 10 10\nmenu mnuSearch\nkey Menu\nstate\nclick right 5 5\nmenu mnuExit\n"
        "state\n"));
    ASSERT_EQ(run.exitCode, 0) << run.errors.toStdString();
    EXPECT_EQ(run.Of(QStringLiteral("dialog")).size(), 3);
    EXPECT_EQ(run.Of(QStringLiteral("disabled")), QStringList{QStringLiteral("\"mnuSearch\"")});
    // Exit closes the window: the script ends there.
    EXPECT_EQ(run.Of(QStringLiteral("state")).size(), 1);
}

TEST(ScriptDriver, InspectMenuListsEveryItemWithItsCaption) {
    const CliRun run = RunCli(QStringLiteral("inspect menu\n"));
    ASSERT_EQ(run.exitCode, 0) << run.errors.toStdString();
    const QStringList windows = run.Of(QStringLiteral("window"));
    ASSERT_EQ(windows.size(), 1);
    // The payload is the window's name, a space and a JSON object. Taking everything from the
    // first space on keeps the spaces inside the captions.
    ASSERT_TRUE(windows[0].startsWith(QLatin1String("mnuRightClick ")));
    const QJsonObject items =
        QJsonDocument::fromJson(windows[0].section(QLatin1Char(' '), 1).toUtf8())
            .object()[QStringLiteral("controls")]
            .toObject();
    // The ampersands mark the access keys and are part of the logged text. mnuCopy is listed
    // although it is not visible, so hidden items must be in the output too.
    const struct {
        const char* name;
        const char* text;
        bool visible;
    } expected[] = {
        {"mnuClipboard", "Load &Clipboard Text", true},
        {"mnuOpenFile", "Load a Fil&e...", true},
        {"mnuSaveDefault", "&Default...", true},
        {"mnuLoadFive", "Load Five", true},
        {"mnuFullScreen", "Full Screen (F11)", true},
        {"mnuCopy", "C&opy Visible Text To Clipboard", false},
        {"mnuStop", "S&top (Esc)", true},
        {"mnuExit", "E&xit", true},
    };
    for (const auto& e : expected) {
        SCOPED_TRACE(testing::Message() << "case " << (&e - &*std::begin(expected)));
        const QJsonObject item = items[QString::fromLatin1(e.name)].toObject();
        EXPECT_EQ(item[QStringLiteral("text")].toString(), QString::fromUtf8(e.text)) << e.name;
        EXPECT_EQ(item[QStringLiteral("visible")].toBool(), e.visible) << e.name;
    }
    // Find is only offered while a text is being read.
    EXPECT_FALSE(items[QStringLiteral("mnuSearch")].toObject()[QStringLiteral("enabled")].toBool());
}

TEST(ScriptDriver, MenuCaptionsComeFromALoadedLanguageFile) {
    QTemporaryDir dir;
    QByteArray lines;
    for (int n = 1; n <= 150; ++n) {
        lines += "text " + QByteArray::number(n) + "\r\n";
    }
    WriteFile(dir.filePath(QStringLiteral("language.txt")), lines);
    CliOptions options;
    options.programDir = dir.path();
    const CliRun run = RunCli(QStringLiteral("inspect menu\nstate\n"), options);
    ASSERT_EQ(run.exitCode, 0) << run.errors.toStdString();
    const QString menu = run.Of(QStringLiteral("window")).value(0);
    // The fragment relies on the keys coming in the order checked, enabled, text, with no spaces
    // between them.
    EXPECT_TRUE(
        menu.contains(QLatin1String("\"mnuExit\":{\"checked\":false,\"enabled\":true,"
                                    "\"text\":\"text 16\"")))
        << menu.toStdString();
    EXPECT_TRUE(menu.contains(QLatin1String("\"text\":\"text 111\""))) << menu.toStdString();
    EXPECT_EQ(run.LastState()[QStringLiteral("caption")].toString(), QStringLiteral("text 1"));
    EXPECT_TRUE(run.LastState()[QStringLiteral("uiTextLoaded")].toBool());
}

// Letters come out in lower case unless shift is given, and the shifted digits and signs follow
// the US layout: 1 gives "!", 0 gives ")".
TEST(ScriptDriver, KeysTypeTheirShiftedCharacters) {
    const struct {
        const char* key;
        const char* typed;
    } cases[] = {
        {"A", "a"},           {"A shift", "A"},     {"1", "1"},
        {"1 shift", "!"},     {"0 shift", ")"},     {"Period shift", ">"},
        {"Comma shift", "<"}, {"Slash shift", "?"}, {"Equals shift", "+"},
        {"Add shift", "+"},   {"Subtract", "-"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << "case " << (&c - &*std::begin(cases)));
        // Type Your Own shows what was typed.
        const CliRun run = RunCli(QStringLiteral("set mode 5\nset typingActive true\nkey %1\n")
                                      .arg(QString::fromLatin1(c.key)));
        ASSERT_EQ(run.exitCode, 0) << run.errors.toStdString();
        const QStringList shown = run.Of(QStringLiteral("show"));
        ASSERT_FALSE(shown.isEmpty()) << c.key;
        // The typed character is followed by two line breaks in what is shown. The last show is
        // compared, as an earlier one may come from before the key.
        EXPECT_EQ(shown.last(), Json(QString::fromLatin1(c.typed) + QStringLiteral("\r\n\r\n")))
            << c.key;
    }
}

TEST(ScriptDriver, ExitDuringAReadingEndsTheRunAndTheScript) {
    // Forty words or lines take far longer than the three seconds of the script.
    QStringList words;
    for (int i = 0; i < 40; ++i) {
        words.append(QStringLiteral("word%1").arg(i));
    }
    const QString text = words.join(QLatin1Char(' '));
    const QString lines = words.join(QLatin1String("\r\n"));
    // The text members are references to the two strings above, which must outlive the table. Mode
    // 1 gets the words on one line, mode 3 one word per line.
    const struct {
        int mode;
        const QString& text;
        const char* exit;
    } cases[] = {
        {1, text, "at 1000 menu mnuExit\n"},
        {3, lines, "at 1000 menu mnuExit\n"},
        // From the pop-up menu, which pauses the run and would resume it after the choice.
        {1, text, "at 1000 click right 5 5\nmenu mnuExit\n"},
        {3, lines, "at 1000 click right 5 5\nmenu mnuExit\n"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << "case " << (&c - &*std::begin(cases)));
        // The exit text ends in a line break, so the closing "at 3000 state" starts a line of its
        // own. Passing the last two values in one arg call replaces %2 and %3 in a single pass, so
        // nothing within the text can be taken for a placeholder.
        const QString script = QStringLiteral("set mode %1\ndrop-text %2\n%3at 3000 state\n")
                                   .arg(c.mode)
                                   .arg(Json(c.text), QString::fromLatin1(c.exit));
        const CliRun run = RunCli(script);
        ASSERT_EQ(run.exitCode, 0) << run.errors.toStdString();
        // Nothing is delivered after the window closed, and nothing more is shown.
        EXPECT_TRUE(run.Of(QStringLiteral("state")).isEmpty()) << script.toStdString();
        ASSERT_FALSE(run.lines.isEmpty());
        // The exit comes at 1000, so the last log line has to lie before 2000. A run that went on,
        // or a clock that moved on to the state at 3000, would exceed that.
        EXPECT_LT(run.lines.last().section(QLatin1Char(' '), 0, 0).toLongLong(), 2000)
            << script.toStdString() << "\n"
            << run.All().toStdString();
    }
}

// Common dialogs answered from the queue: OK keeps what the dialog opened with, nothing queued
// cancels it.
TEST(HeadlessDialogs, OkKeepsTheStartingFontAndColour) {
    // The same answer is given to both dialogs, and each reads it in its own way: "Arial 12.5" is
    // a font but no colour, "255" a colour but no font. In the color column -1 means that nothing
    // was chosen.
    const struct {
        const char* answer;  // nullptr: nothing queued
        bool chosen;
        const char* face;
        double size;
        int color;
    } cases[] = {
        {"ok", true, "Tahoma", 32, 0x123456}, {"Arial 12.5", true, "Arial", 12.5, -1},
        {"255", false, "", 0, 255},           {"cancel", false, "", 0, -1},
        {nullptr, false, "", 0, -1},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << "case " << (&c - &*std::begin(cases)));
        // A new app for each case, so that an answer left in the queue by one case cannot reach
        // the next.
        HeadlessApp h;
        FontChoice start;
        start.face = QStringLiteral("Tahoma");
        start.pointSize = 32;
        if (c.answer != nullptr) {
            h.answers.Push(QString::fromLatin1(c.answer));
        }
        const std::optional<FontChoice> font = h.desktop.ChooseFont(start);
        EXPECT_EQ(font.has_value(), c.chosen) << c.answer;
        if (font) {
            EXPECT_EQ(font->face, QString::fromLatin1(c.face)) << c.answer;
            EXPECT_EQ(font->pointSize, c.size) << c.answer;
        }
        // Queued again for the second dialog, so that the colour does not depend on what the font
        // dialog took from the queue.
        if (c.answer != nullptr) {
            h.answers.Push(QString::fromLatin1(c.answer));
        }
        const std::optional<int> color = h.desktop.ChooseColor(0x123456);
        EXPECT_EQ(color.value_or(-1), c.color) << c.answer;
    }
}

TEST(ScriptDriver, PressClicksAnyControlInItsMiddle) {
    QTemporaryDir dir;
    QList<QPair<QString, QByteArray>> members;
    // With forty members the middle of the list falls on an entry, which the press needs to choose
    // one. Which entry that is stays open: the check below looks just for "member ".
    for (int i = 10; i < 50; ++i) {
        members.append({QStringLiteral("m%1.txt").arg(i), "member " + QByteArray::number(i)});
    }
    ASSERT_TRUE(MakeZip(dir.filePath(QStringLiteral("many.zip")), members));
    CliOptions options;
    // The archive is passed as the program's argument, which opens frmUnzip before the first
    // script line, so both scripts can press its controls at once.
    options.args = dir.filePath(QStringLiteral("many.zip"));
    // A click on the member list chooses the entry under the pointer.
    const CliRun run = RunCli(
        QStringLiteral("press frmUnzip Ziplistbox\npress frmUnzip btnUnzip\nstate\n"), options);
    ASSERT_EQ(run.exitCode, 0) << run.errors.toStdString();
    EXPECT_TRUE(run.LastState()[QStringLiteral("currentText")].toString().startsWith(
        QLatin1String("member ")))
        << run.All().toStdString();

    const CliRun wrong = RunCli(QStringLiteral("press frmUnzip Nothing\n"), options);
    EXPECT_EQ(wrong.exitCode, 2);
    EXPECT_TRUE(wrong.errors.contains(QLatin1String("line 1: frmUnzip has no control 'Nothing'")))
        << wrong.errors.toStdString();
}

// A cycling run with zero waits never moves the clock; the end of the script still comes, at the
// run's next event processing, and closes the window.
TEST(ScriptDriver, EndOfScriptReachesARunThatTakesNoTime) {
    // Every source of waiting is set to zero: the display time, the blank time and all the pause
    // multipliers from 1 to 23. One left out could let the clock advance and break the check that
    // each log line starts with "0 ".
    QString still = QStringLiteral(
        "set groupLength 10\nset cycleContinuously 1\nset displayTime 0\nset blankTime 0\n");
    for (int i = 1; i <= 23; ++i) {
        still += QStringLiteral("set pauseMultipliers[%1] 0\n").arg(i);
    }
    // Already a JSON string: the doubled backslashes leave \r\n escapes for the script's parser,
    // since a real line break would end the command.
    const QString text = QStringLiteral(
        "\"One, two. Three four five six seven eight nine ten eleven twelve thirteen.\\r\\n"
        "Second line here.\\r\\nThird line.\"");
    for (int mode : {1, 2, 3}) {
        SCOPED_TRACE(mode);
        // Measured in real time, because the virtual clock stands at 0 throughout and could not
        // show that the run spun for long.
        QElapsedTimer hangGuard;
        hangGuard.start();
        const CliRun run = RunCli(QStringLiteral("set mode %1\n").arg(mode) + still +
                                  QStringLiteral("drop-text ") + text + QLatin1Char('\n'));
        EXPECT_LT(hangGuard.elapsed(), 30000);
        ASSERT_EQ(run.exitCode, 0) << run.errors.toStdString();
        EXPECT_FALSE(run.Of(QStringLiteral("show")).isEmpty());
        // The space belongs to the check: "0 " accepts time 0 but not a time such as 05 or 0.5.
        for (const QString& line : run.lines) {
            EXPECT_TRUE(line.startsWith(QLatin1String("0 "))) << line.toStdString();
        }
    }
    // A run that takes time still ends before the script does.
    const CliRun timed = RunCli(QStringLiteral("set mode 1\ndrop-text \"Stop. Go\"\n"));
    // No exit or stop is in this script, so both words must be shown although the script's end is
    // reached while the first is still up.
    EXPECT_EQ(timed.Of(QStringLiteral("show")),
              (QStringList{QStringLiteral("\"Stop.\""), QStringLiteral("\"Go\"")}));
}

// Where a key due in the middle of a run's wait is delivered: at the wait's next full event
// processing (every 50 ms from the start of the wait), as the real window lets input through;
// a wait that processes events all along takes it at its due time; input due when a wait ends
// comes at the unit's own event processing after it; with no run going the clock moves to it.
// Esc then acts there: nothing more is shown after it.
TEST(ScriptDriver, InputDueDuringAWaitComesAtTheNextFullEventProcessing) {
    QStringList words;
    for (int i = 0; i < 400; ++i) {
        words.append(QStringLiteral("word%1").arg(i));
    }
    const QString text = words.join(QLatin1Char(' '));
    const QString lines = words.join(QLatin1String("\r\n"));
    const QString reading = QStringLiteral("set stopRequested false\n");
    const QString voice = QStringLiteral("speech on\nset useTextToSpeech 1\n");
    // The waits explain the numbers. With a wait begun at 0, events are processed at 50, 100 and
    // 150, so a key due at 130 arrives at 150, and likewise 1130 arrives at 1150. An arrival at
    // 770 for a key due at 730 means a wait whose start was not a multiple of 50, with its steps
    // at 720 and 770. Equal numbers stand for the cases without such a delay.
    const struct {
        const char* kind;
        QString setup;
        const QString& text;
        bool followVoice;
        qint64 due;
        qint64 delivered;
        // Sent between loading the text and the timed key. Cases that leave it out get the empty
        // string.
        const char* afterLoading = "";
    } cases[] = {
        {"One Word", "set mode 1\n" + reading, text, false, 130, 150},
        {"One Word, due as the word's time ends", "set mode 1\n" + reading, text, false, 840, 840},
        {"One Word, teletype by letter", "set mode 1\nset teletypeByLetter 1\n" + reading, text,
         false, 130, 150},
        {"One Word, following the voice", "set mode 1\n" + voice + reading, text, true, 130, 150},
        {"Multiple Words", "set mode 2\n" + reading, text, false, 1130, 1150},
        {"Flash Card", "set mode 3\n" + reading, lines, false, 730, 770},
        {"Page, teletype by letter", "set mode 4\nset teletypeByLetter 1\n", text, false, 130, 150},
        {"Page, teletype by letter spoken (events all along)",
         "set mode 4\nset teletypeByLetter 1\n" + voice, text, false, 130, 130},
        {"Page, teletype by word", "set mode 4\nset teletypeByWord 1\n", text, false, 730, 770},
        // The first Space halts a scroll that is not running, the second starts it.
        {"Page, auto scroll", "set mode 4\nset autoScroll 1\nset autoScrollTime 1000\n", text,
         false, 1130, 1150, "key Space\nkey Space\n"},
        {"Page, one word per line (no run)", "set mode 4\nset oneWordPerLineCentered 1\n", text,
         false, 130, 130},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.kind);
        QTemporaryDir dir;
        // The setting is written for both values, so no case depends on the program's default.
        WriteFile(
            dir.filePath(QStringLiteral("Lexiglide-extras.ini")),
            c.followVoice ? "[General]\nfollowVoice=true\n" : "[General]\nfollowVoice=false\n");
        CliOptions options;
        options.programDir = dir.path();
        // Esc and state share one due time, and state stands behind Esc in the script, so the time
        // logged for state shows when the key was let through. The arg call belongs to the last
        // literal alone and fills both of its %1 places, leaving the text before it untouched.
        const QString script = c.setup + QStringLiteral("clipboard ") + Json(c.text) +
                               QStringLiteral("\nmenu mnuClipboard\n") +
                               QString::fromLatin1(c.afterLoading) +
                               QStringLiteral("at %1 key Esc\nat %1 state\n").arg(c.due);
        const CliRun run = RunCli(script, options);
        ASSERT_EQ(run.exitCode, 0) << run.errors.toStdString();
        // Starting at -1 makes the comparison below fail if no state was logged at all.
        qint64 deliveredAt = -1;
        qint64 lastShow = -1;
        for (const QString& line : run.lines) {
            const qint64 t = line.section(QLatin1Char(' '), 0, 0).toLongLong();
            if (line.section(QLatin1Char(' '), 1, 1) == QLatin1String("state")) {
                deliveredAt = t;
            } else if (line.section(QLatin1Char(' '), 1, 1) == QLatin1String("show")) {
                lastShow = t;
            }
        }
        EXPECT_EQ(deliveredAt, c.delivered) << run.All().toStdString();
        // A show at the very moment of delivery is allowed, a later one would mean that Esc did
        // not stop the run.
        EXPECT_LE(lastShow, c.delivered) << run.All().toStdString();
    }
}
