// SPDX-License-Identifier: GPL-3.0-or-later
#include "HeadlessApp.h"
#include "TestSupport.h"
#include "commands/KeyboardMouse.h"
#include "engine/ReadingRun.h"

#include <QDir>
#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace {

// Checks what keys and mouse clicks do to settings, session, caption and window. Some tests build
// a script, run it with RunCli and read back the recorded lines; others hold a HeadlessApp and
// call KeyDown, KeyPress or MouseDown directly, which lets them prepare and inspect the session
// between keys. In scripts with several state commands, the n-th command is matched by index to
// the n-th recorded state, so commands and checks must stay in step. An index past the last state
// gives an empty object here instead of reading out of bounds.
QJsonObject StateAt(const CliRun& run, int index) {
    const QStringList states = run.Of(QStringLiteral("state"));
    if (index >= states.size()) {
        return {};
    }
    return QJsonDocument::fromJson(states[index].toUtf8()).object();
}

// A field that is missing or is no number reads as 0, as QJsonValue::toInt does without a default.
int IntOf(const QJsonObject& o, const char* name) {
    return o[QLatin1String(name)].toInt();
}

}  // namespace

// All cases share one run: the first loop writes a key and a state command for each case, and the
// second compares the states in the same order.
TEST(SpeedKeys, StepDependsOnTheDisplayTimeAndIsTripledWithShiftOrTeletype) {
    // The step grows with the time and can differ by direction: at 150 Add takes off 10 but
    // Subtract adds 4, and at 400 Add takes off 50. Shift and teletype triple it, so 170 with
    // Shift gives 170 - 3 x 10 = 140 and 10 with teletype gives 10 - 3 x 1 = 7. Results are held
    // between 0 and 2000: 1990 plus 50 ends at 2000, and 2 minus 3 ends at 0.
    const struct {
        int displayTime;
        const char* key;
        const char* modifiers;
        int teletype;  // 0 off, 1 by letter, 2 by word
        int expected;
    } cases[] = {
        {100, "Add", "", 0, 99},
        {100, "Subtract", "", 0, 101},
        {119, "Add", "", 0, 118},
        {120, "Add", "", 0, 118},
        {130, "Subtract", "", 0, 132},
        {149, "Add", "", 0, 147},
        {150, "Add", "", 0, 140},
        {150, "Subtract", "", 0, 154},
        {199, "Subtract", "", 0, 203},
        {200, "Add", "", 0, 180},
        {250, "Subtract", "", 0, 260},
        {300, "Add", "", 0, 280},
        {399, "Subtract", "", 0, 419},
        {400, "Add", "", 0, 350},
        {500, "Subtract", "", 0, 550},
        {170, "Add", "shift", 0, 140},
        {250, "Subtract", "shift", 0, 280},
        {10, "Add", "", 1, 7},
        {10, "Add", "", 2, 7},
        {2, "Add", "", 1, 0},
        {1, "Add", "", 0, 0},
        {0, "Add", "", 0, 0},
        {1990, "Subtract", "", 0, 2000},
        {2000, "Subtract", "", 0, 2000},
        // Ctrl is no Shift: the step stays single.
        {170, "Add", "ctrl", 0, 160},
    };
    QString script;
    for (const auto& c : cases) {
        // The pointer difference is the index of the case in the table, so a failure names its
        // row.
        SCOPED_TRACE(testing::Message() << "case " << (&c - &*std::begin(cases)));
        script += QStringLiteral("set displayTime %1\n").arg(c.displayTime);
        // Both teletype flags are written for each case, because settings last through the run and
        // a flag left on by an earlier case would triple the step of the next.
        script += QStringLiteral("set teletypeByLetter %1\n").arg(c.teletype == 1 ? 1 : 0);
        script += QStringLiteral("set teletypeByWord %1\n").arg(c.teletype == 2 ? 1 : 0);
        script += QStringLiteral("key %1 %2\nstate\n")
                      .arg(QString::fromLatin1(c.key), QString::fromLatin1(c.modifiers));
    }
    const CliRun run = RunCli(script);
    ASSERT_EQ(run.exitCode, 0) << run.errors.toStdString();
    int i = 0;
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << "case " << (&c - &*std::begin(cases)));
        // Each case wrote exactly one state command, so the counter i is also the case index.
        EXPECT_EQ(IntOf(StateAt(run, i++), "displayTime"), c.expected)
            << c.displayTime << " " << c.key << " " << c.modifiers << " teletype " << c.teletype;
    }
}

TEST(SpeakKeys, F8SpellsAndF9SpeaksTheShownTextOfTheMode) {
    // The two visible fields hold different texts, so the spoken result shows which one a mode
    // uses: modes 1 and 3 take visibleText, mode 2 takes visibleGroup.
    const CliRun run =
        RunCli(QStringLiteral("speech on\n"
                              "set visibleText \"abß\"\nset visibleGroup \"Two Words\"\n"
                              "set mode 1\nkey F8\n"
                              "set mode 2\nkey F8\nkey F9\n"
                              "set mode 3\nkey F9\n"));
    ASSERT_EQ(run.exitCode, 0) << run.errors.toStdString();
    // Spelling keeps capitals and counts the blank as a character of its own, while speaking
    // lowers the case and puts a colon after each word. So Two Words is spelled with a capital T
    // but spoken as two: words: and ß becomes sz only when spelled.
    EXPECT_EQ(run.Of(QStringLiteral("speak")),
              (QStringList{Json(QStringLiteral(",,,a,,,b,,,sz")),
                           Json(QStringLiteral(",,,T,,,w,,,o,,, ,,,W,,,o,,,r,,,d,,,s")),
                           Json(QStringLiteral("two: words:")), Json(QStringLiteral("abß:"))}));
    // Every key first stops what is being said; closing the window does so once more.
    EXPECT_EQ(run.Of(QStringLiteral("audio-reset")).size(), 5);
}

TEST(SpellText, PutsThreeCommasBeforeEachCharacter) {
    EXPECT_EQ(SpellText(QStringLiteral("abc")), QStringLiteral(",,,a,,,b,,,c"));
    EXPECT_EQ(SpellText(QString()), QString());
    // The commas go by characters of the input, not by letters of the output: ß is one character,
    // so its two letters share one group of commas.
    EXPECT_EQ(SpellText(QStringLiteral("ß")), QStringLiteral(",,,sz"));
}

TEST(TextArea, CtrlRightClicksDrawItAndNarrowRectanglesSpanTheWindow) {
    // The expected edges take the window as 1000 wide and 700 high. A side of 50 is too narrow and
    // makes the rectangle span the window in the other direction. The 100 x 100 rectangle is not
    // used, yet its four edges are still stored.
    const struct {
        int x1, y1, x2, y2;
        bool used;
        int left, top, right, bottom;
    } cases[] = {
        {100, 200, 250, 250, true, 100, 0, 250, 700},     // 150 x 50: the full height
        {100, 200, 150, 350, true, 0, 200, 1000, 350},    // 50 x 150: the full width
        {100, 200, 250, 350, true, 100, 200, 250, 350},   // 150 x 150: as drawn
        {100, 200, 200, 300, false, 100, 200, 200, 300},  // 100 x 100: not used
    };
    QString script;
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << "case " << (&c - &*std::begin(cases)));
        // Two states for each case: one after the first corner, one after the second.
        script += QStringLiteral("click right %1 %2 ctrl\nstate\nclick right %3 %4 ctrl\nstate\n")
                      .arg(c.x1)
                      .arg(c.y1)
                      .arg(c.x2)
                      .arg(c.y2);
    }
    const CliRun run = RunCli(script);
    ASSERT_EQ(run.exitCode, 0) << run.errors.toStdString();
    int i = 0;
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << "case " << (&c - &*std::begin(cases)));
        const QJsonObject first = StateAt(run, i++);
        // From the second case on, the case before has left the area in use, so this also shows
        // that a new first corner switches it off.
        EXPECT_FALSE(first[QStringLiteral("useTextArea")].toBool());  // awaiting the second
        const QJsonObject s = StateAt(run, i++);
        const QString name = QStringLiteral("%1,%2-%3,%4").arg(c.x1).arg(c.y1).arg(c.x2).arg(c.y2);
        EXPECT_EQ(s[QStringLiteral("useTextArea")].toBool(), c.used) << name.toStdString();
        EXPECT_EQ(IntOf(s, "textAreaLeft"), c.left) << name.toStdString();
        EXPECT_EQ(IntOf(s, "textAreaTop"), c.top) << name.toStdString();
        EXPECT_EQ(IntOf(s, "textAreaRight"), c.right) << name.toStdString();
        EXPECT_EQ(IntOf(s, "textAreaBottom"), c.bottom) << name.toStdString();
    }
}

TEST(TextArea, AnotherClickBetweenTheCornersStartsAgain) {
    // Both a key and another click come between the first corner and the later pair.
    const CliRun run =
        RunCli(QStringLiteral("click right 10 10 ctrl\nkey Up\nclick left 5 5 alt\n"
                              "click right 300 300 ctrl\nclick right 500 500 ctrl\nstate\n"));
    ASSERT_EQ(run.exitCode, 0) << run.errors.toStdString();
    const QJsonObject s = run.LastState();
    // Had the corner at 10,10 still counted, the click at 300,300 would have completed that
    // rectangle and 500,500 would have begun another, leaving useTextArea false.
    EXPECT_EQ(IntOf(s, "textAreaLeft"), 300);
    EXPECT_EQ(IntOf(s, "textAreaRight"), 500);
    EXPECT_TRUE(s[QStringLiteral("useTextArea")].toBool());
}

TEST(GroupLength, UpAndDownStayBetweenOneAndFifty) {
    // The window starts maximised, so Ctrl+Up changes the group length like Up alone.
    const CliRun run =
        RunCli(QStringLiteral("set mode 2\nset groupLength 49\nkey Up\nkey Up ctrl\nstate\n"
                              "set groupLength 2\nkey Down\nkey Down\nstate\n"));
    ASSERT_EQ(run.exitCode, 0) << run.errors.toStdString();
    // 49 goes to 50 with the first Up, and the second one, with Ctrl, stays there.
    EXPECT_EQ(IntOf(StateAt(run, 0), "groupLength"), 50);
    // 2 goes to 1 with the first Down, and the second one stays there.
    EXPECT_EQ(IntOf(StateAt(run, 1), "groupLength"), 1);
}

// In window state 0, Ctrl with an arrow changes the size and leaves the group length at 20. In
// state 2 the size stays and Up or Down changes the group length instead, to 21 or 19.
TEST(WindowSize, CtrlArrowsResizeTheNormalWindowBy200Twips) {
    const struct {
        int key;
        int state;
        double dw, dh;
        int groupLength;
    } cases[] = {
        {vk::Up, 0, 0, -200, 20},   {vk::Down, 0, 0, 200, 20}, {vk::Left, 0, -200, 0, 20},
        {vk::Right, 0, 200, 0, 20}, {vk::Up, 2, 0, 0, 21},     {vk::Down, 2, 0, 0, 19},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << "case " << (&c - &*std::begin(cases)));
        // A fresh app for each case, so that the group length starts at 20 again and no resize
        // adds to an earlier one.
        HeadlessApp h;
        h.app->settings.mode = 2;
        h.surface.SetWindowState(c.state);
        const QRectF before = h.surface.GeometryTwips();
        KeyDown(*h.app, c.key, kCtrl);
        const QRectF after = h.surface.GeometryTwips();
        EXPECT_EQ(after.width() - before.width(), c.dw) << c.key << " state " << c.state;
        EXPECT_EQ(after.height() - before.height(), c.dh) << c.key << " state " << c.state;
        // The top left corner stays put, so the window grows and shrinks at its right and lower
        // edges.
        EXPECT_EQ(after.topLeft(), before.topLeft());
        EXPECT_EQ(h.app->settings.groupLength, c.groupLength) << c.key << " state " << c.state;
    }
}

TEST(TypedNumbers, DigitsBelowTheNextLinkNumberGoInFrontOfTheCaption) {
    HeadlessApp h;
    AppState& app = *h.app;
    // Set by hand, since no page is converted here. The next number is one past the last link, so
    // 12 is accepted and 13 would not be.
    app.links.nextLinkNumber = 13;  // links 1 to 12
    h.surface.SetCaption(QStringLiteral("Lexiglide Page"));
    // The steps build on each other, so their order matters. Key 8 clears the whole number, not
    // just its last digit. A leading zero is not kept: 0 followed by 0 stays 0, and 0 followed by
    // 7 becomes 7.
    const struct {
        int key;
        const char* number;
        const char* caption;
    } steps[] = {
        {'1', "1", "1 Lexiglide Page"},   {'2', "12", "12 Lexiglide Page"},
        {'3', "12", "12 Lexiglide Page"},  // 123 is no link
        {'x', "12", "12 Lexiglide Page"}, {8, "", "Lexiglide Page"},
        {'0', "0", "0 Lexiglide Page"},   {'0', "0", "0 Lexiglide Page"},
        {'7', "7", "7 Lexiglide Page"},
    };
    for (const auto& s : steps) {
        KeyPress(app, s.key);
        EXPECT_EQ(app.control.typedNumber, QString::fromLatin1(s.number)) << s.key;
        EXPECT_EQ(h.surface.Caption(), QString::fromLatin1(s.caption)) << s.key;
    }
}

TEST(TypedNumbers, ANumberAboveTheLastLinkLinksNowhere) {
    // The numbers 7 and 9 are put in with set, because typing them would be refused just as the 5
    // is. That way Enter and Equals each meet a number without a link.
    const CliRun run =
        RunCli(QStringLiteral("type \"5\"\nstate\nset typedNumber \"7\"\nkey Enter\nstate\n"
                              "set typedNumber \"9\"\nkey Equals\nstate\n"));
    ASSERT_EQ(run.exitCode, 0) << run.errors.toStdString();
    // With no page converted there are no links: 5 is not taken.
    EXPECT_EQ(StateAt(run, 0)[QStringLiteral("typedNumber")].toString(), QString());
    EXPECT_EQ(run.Of(QStringLiteral("message")),
              (QStringList{Json(QStringLiteral("7 doesn't link anywhere.")),
                           Json(QStringLiteral("9 doesn't link anywhere."))}));
    EXPECT_EQ(StateAt(run, 1)[QStringLiteral("caption")].toString(), QStringLiteral("Lexiglide"));
    // The number is dropped once the message has been given, so it cannot run into the next digits
    // typed.
    EXPECT_EQ(StateAt(run, 2)[QStringLiteral("typedNumber")].toString(), QString());
}

// History moves in Type Your Own mode (not typing) present nothing, which shows the rules of
// moving on their own.
class HistoryKeys : public ::testing::Test {
protected:
    HeadlessApp h;
    // Refers into h, so it must be declared after it: members are initialised in the order of
    // their declaration.
    ReadingSession& s = h.app->session;
    void SetUp() override { h.app->settings.mode = 5; }
    // Starts a text as a new history entry. The place in the current entry is stored first,
    // because the tests set wordStartPosition by hand and later expect it in the entry that was
    // left. Moving back to an entry shows its caption with a blank before the dots: Lexiglide...
    // t0 returns as Lexiglide ... t0.
    void StartText(const QString& text, const QString& caption) {
        s.history[s.currentHistoryIndex].position = s.wordStartPosition;
        s.textActive = false;
        h.surface.SetCaption(caption);
        Start(*h.app, TextAsItStands(*h.app, text, TextKind::Results));
    }
    void Key(int code, int shift = 0) { KeyDown(*h.app, code, shift); }
};

// Left from entry 0 would wrap to entry 9, but that one holds no text, so the index stays at 0.
TEST_F(HistoryKeys, LeftAtEntryZeroWithEntryNineEmptyOnlyStoresThePlace) {
    StartText(QStringLiteral("only"), QStringLiteral("Lexiglide... only.txt"));
    s.wordStartPosition = 3;
    Key(vk::Left);
    EXPECT_EQ(s.currentHistoryIndex, 0);
    EXPECT_EQ(s.history[0].position, 3);
    EXPECT_EQ(s.currentText, QStringLiteral("only"));
    // The caption still lacks the blank before the dots, so it was not rebuilt as it is after a
    // move. In the same way textHasFile stays false, while a move sets it.
    EXPECT_EQ(h.surface.Caption(), QStringLiteral("Lexiglide... only.txt"));
    EXPECT_FALSE(s.textHasFile);
}

TEST_F(HistoryKeys, LeftAndRightWalkTheEntriesAndWrapAtNine) {
    // Ten texts fill entries 0 to 9, which leaves no empty entry to stop a move.
    for (int i = 0; i < 10; ++i) {
        StartText(QStringLiteral("text %1").arg(i), QStringLiteral("Lexiglide... t%1").arg(i));
    }
    ASSERT_EQ(s.currentHistoryIndex, 9);
    const struct {
        int key;
        int current;
        const char* caption;
    } steps[] = {
        {vk::Right, 0, "Lexiglide ... t0"},  // from 9 the next entry is 0
        {vk::Left, 9, "Lexiglide ... t9"},   // from 0 back to 9, which holds a text
        {vk::Left, 8, "Lexiglide ... t8"},
        {vk::Right, 9, "Lexiglide ... t9"},
    };
    for (const auto& step : steps) {
        // The key stores this value in the entry it leaves, not in the one it reaches. The four
        // steps store 40 in entry 9, 49 in entry 0, 48 in entry 9 and 49 in entry 8, which gives
        // the two values checked after the loop.
        s.wordStartPosition = 40 + step.current;
        Key(step.key);
        EXPECT_EQ(s.currentHistoryIndex, step.current);
        EXPECT_EQ(s.currentText, QStringLiteral("text %1").arg(step.current));
        EXPECT_EQ(h.surface.Caption(), QString::fromLatin1(step.caption));
        EXPECT_TRUE(s.textHasFile);
    }
    EXPECT_EQ(s.history[8].position, 49);  // stored when Right left entry 8
    EXPECT_EQ(s.readingPosition, 48);      // where entry 9 was left by the second Left
}

TEST_F(HistoryKeys, RightStopsAtTheNewestText) {
    StartText(QStringLiteral("a"), QStringLiteral("Lexiglide... a"));
    StartText(QStringLiteral("b"), QStringLiteral("Lexiglide... b"));
    s.wordStartPosition = 7;
    // Entry 2 is empty, so Right has nowhere to go. Unlike Left at entry 0, it does not store the
    // place either.
    Key(vk::Right);
    EXPECT_EQ(s.currentHistoryIndex, 1);
    EXPECT_EQ(s.history[1].position, 0);  // nothing happened, not even the stored place
    Key(vk::Left);
    EXPECT_EQ(s.currentHistoryIndex, 0);
    EXPECT_EQ(s.previousHistoryIndex, 1);
    // The same 7 is stored now that Left really leaves entry 1.
    EXPECT_EQ(s.history[1].position, 7);
}

TEST_F(HistoryKeys, RTogglesBetweenTwoTextsAndTakesThePageTitle) {
    StartText(QStringLiteral("first"), QStringLiteral("Lexiglide... first"));
    StartText(QStringLiteral("second"), QStringLiteral("Lexiglide... second"));
    // Set after the text has started, so the title must be picked up when R leaves the entry.
    s.pageTitle = QStringLiteral("Second Page");
    s.wordStartPosition = 4;
    Key('R');
    EXPECT_EQ(s.currentHistoryIndex, 0);
    EXPECT_EQ(s.previousHistoryIndex, 1);
    EXPECT_EQ(s.currentText, QStringLiteral("first"));
    EXPECT_EQ(s.history[1].title, QStringLiteral("Second Page"));
    EXPECT_EQ(s.history[1].position, 4);
    // The first R made entry 1 the previous one, so a second R returns to it, at the stored place
    // 4 and with the page title in the caption in place of the old one.
    Key('R');
    EXPECT_EQ(s.currentHistoryIndex, 1);
    EXPECT_EQ(s.currentText, QStringLiteral("second"));
    EXPECT_EQ(s.readingPosition, 4);
    EXPECT_EQ(h.surface.Caption(), QStringLiteral("Lexiglide Second Page"));
}

TEST_F(HistoryKeys, RDoesNothingBeforeTheFirstText) {
    // A text that belongs to no history entry: R must neither store it in entry 0 nor replace it
    // with that entry's empty text.
    s.currentText = QStringLiteral("untouched");
    Key('R');
    EXPECT_EQ(s.history[0].text, QString());
    EXPECT_EQ(s.currentText, QStringLiteral("untouched"));
}

TEST_F(HistoryKeys, CtrlHMarksAndHReturnsToTheMarkedEntry) {
    for (const char* t : {"a", "b", "c"}) {
        StartText(QString::fromLatin1(t), QStringLiteral("Lexiglide... ") + QLatin1String(t));
    }
    Key(vk::Left);
    ASSERT_EQ(s.currentHistoryIndex, 1);
    // With Ctrl the key records the current index and does not move.
    Key('H', kCtrl);
    EXPECT_EQ(s.markedHistorySlot, 1);
    Key(vk::Right);
    // The archive path and the typed number are filled in just before H, so that finding them
    // empty afterwards shows that the jump cleared them.
    s.archivePath = QStringLiteral("/a.zip");
    h.app->control.typedNumber = QStringLiteral("3");
    Key('H');
    EXPECT_EQ(s.currentHistoryIndex, 1);
    EXPECT_EQ(s.previousHistoryIndex, 2);
    EXPECT_EQ(s.currentText, QStringLiteral("b"));
    EXPECT_EQ(s.archivePath, QString());
    EXPECT_EQ(h.app->control.typedNumber, QString());
    // A new text does not overwrite the marked entry.
    for (int i = 0; i < 9; ++i) {
        StartText(QStringLiteral("n%1").arg(i), QStringLiteral("Lexiglide"));
    }
    EXPECT_EQ(s.history[1].text, QStringLiteral("b"));
}

TEST_F(HistoryKeys, ZeroThenEnterGoesToEntryZero) {
    StartText(QStringLiteral("zero"), QStringLiteral("Lexiglide... zero"));
    StartText(QStringLiteral("one"), QStringLiteral("Lexiglide... one"));
    s.wordStartPosition = 2;
    // 0 is taken although no page has been converted, whereas a 5 is refused in that situation. It
    // stands for history entry 0, not for a link.
    KeyPress(*h.app, '0');
    EXPECT_EQ(h.surface.Caption(), QStringLiteral("0 Lexiglide... one"));
    KeyPress(*h.app, 13);
    EXPECT_EQ(s.currentHistoryIndex, 0);
    EXPECT_EQ(s.currentText, QStringLiteral("zero"));
    // The jump stores the place in the entry it leaves, as the arrow keys do.
    EXPECT_EQ(s.history[1].position, 2);
    EXPECT_EQ(h.app->control.typedNumber, QString());
    EXPECT_EQ(h.surface.Caption(), QStringLiteral("Lexiglide ... zero"));
}

TEST(ClipboardFile, CtrlAltClickWithAnEmptyClipboardSaysSo) {
    HeadlessApp h;
    h.app->uiText.StoreBuiltInTexts();
    QTemporaryDir work;
    h.platform.workingDir = work.path();
    h.desktop.Empty();
    // Set beforehand to show that a click which finds no text leaves the flag as it was.
    h.app->session.stopRequested = true;
    MouseDown(*h.app, kLeftButton, kCtrl | kAlt, 10, 10);
    EXPECT_EQ(h.Of(QStringLiteral("message")),
              QStringList{Json(QStringLiteral("There's no text on the clipboard"))});
    EXPECT_TRUE(h.app->session.stopRequested);
    // The clipboard is checked before a file is made, so no empty file stays behind.
    EXPECT_TRUE(QDir(work.path()).entryList(QDir::Files).isEmpty());
}

TEST(ClipboardFile, WithAllNamesTakenNothingHappens) {
    HeadlessApp h;
    QTemporaryDir work;
    h.platform.workingDir = work.path();
    // Takes the names ~1.asc to ~999.asc, so that the search for a free one fails.
    for (int n = 1; n <= 999; ++n) {
        WriteFile(work.filePath(QStringLiteral("~%1.asc").arg(n)), "old");
    }
    h.desktop.Put(QStringLiteral("new text"));
    MouseDown(*h.app, kLeftButton, kCtrl | kAlt, 10, 10);
    QFile first(work.filePath(QStringLiteral("~1.asc")));
    ASSERT_TRUE(first.open(QIODevice::ReadOnly));
    EXPECT_EQ(first.readAll(), QByteArray("old"));
    // Still 999 files: no name beyond ~999.asc is tried, and ~1.asc above keeps its old content.
    EXPECT_EQ(QDir(work.path()).entryList(QDir::Files).size(), 999);
    EXPECT_TRUE(h.Of(QStringLiteral("message")).isEmpty());
}

// Every key that opens another window opens it: a window missing from the factory fails here.
TEST(WindowKeys, KeysOfOtherWindowsOpenThem) {
    // Three of the keys, U, F1 and F2, lead to the same window.
    const struct {
        const char* key;
        const char* window;
    } cases[] = {
        {"B", "frmMoreBook"}, {"U", "frmOpenUrl"}, {"F1", "frmOpenUrl"},
        {"F2", "frmOpenUrl"}, {"F5", "frmEdit"},   {"Q", "frmSearch"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.key);
        // One run for each key, so a window opened by one key cannot count for another. The cancel
        // answers the window that the key opened, so the script can end.
        const CliRun run =
            RunCli(QStringLiteral("key %1\nanswer cancel\n").arg(QString::fromLatin1(c.key)));
        EXPECT_EQ(run.exitCode, 0) << run.errors.toStdString();
        EXPECT_TRUE(run.Of(QStringLiteral("dialog")).contains(Json(QString::fromLatin1(c.window))))
            << run.errors.toStdString();
    }
    // F11 opens no dialog but changes the window's state, so it is checked through the state and
    // not in the table.
    const CliRun full = RunCli(QStringLiteral("key F11\nstate\n"));
    ASSERT_EQ(full.exitCode, 0) << full.errors.toStdString();
    EXPECT_TRUE(full.LastState()[QStringLiteral("fullScreen")].toBool());
}

TEST(ClipboardFile, CtrlAltClickKeepsTheClipboardInTheFirstFreeFileAndReadsIt) {
    HeadlessApp h;
    h.app->uiText.StoreBuiltInTexts();
    QTemporaryDir work;
    h.platform.workingDir = work.path();
    // With ~1.asc taken, the first free name is ~2.asc.
    WriteFile(work.filePath(QStringLiteral("~1.asc")), "taken");
    h.desktop.Put(QStringLiteral("Kept from the clipboard"));
    h.app->settings.mode = 1;
    MouseDown(*h.app, kLeftButton, kCtrl | kAlt, 10, 10);
    const QString path = work.filePath(QStringLiteral("~2.asc"));
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    EXPECT_EQ(file.readAll(), QByteArray("Kept from the clipboard"));
    // The text is read as a file and not just as clipboard text: the session names the new file as
    // its current one.
    EXPECT_EQ(h.app->session.currentFilePath, path);
    EXPECT_EQ(h.app->session.currentText, QStringLiteral("Kept from the clipboard"));
    EXPECT_TRUE(h.app->session.textActive);
}
