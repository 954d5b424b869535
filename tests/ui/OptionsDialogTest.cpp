// SPDX-License-Identifier: GPL-3.0-or-later
#include "AppState.h"
#include "HeadlessApp.h"
#include "TestSupport.h"
#include "settings/ExtraSettings.h"
#include "ui/ColorOf.h"
#include "ui/OptionsDialog.h"

#include <QCheckBox>
#include <QCoreApplication>
#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QLabel>
#include <QLineEdit>
#include <QMouseEvent>
#include <QPushButton>
#include <QRadioButton>
#include <QScreen>
#include <QScrollBar>

#include <gtest/gtest.h>

namespace {

// Works the options dialog on a headless application: a test seeds settings, extras or session
// values, opens the dialog, clicks and types into controls found by object name, then compares
// controls and stored values. The fixture and the dialog share one AppState, so what the dialog
// writes is visible through the fixture's references at once. What the dialog reads while it is
// built has to be seeded before it is opened. The OptionsMenu suite takes another path: it runs a
// text script through RunCli and checks the lines the run reports.
class Options : public ::testing::Test {
protected:
    // The order of these members matters: `app` is bound to what `h` holds and `set` to a part of
    // `app`, so each must come after the one it refers to.
    HeadlessApp h;
    AppState& app = *h.app;
    Settings& set = app.settings;
    // Declared last so that it is destroyed first, while the AppState it was built on still
    // exists.
    std::unique_ptr<OptionsDialog> window;

    void Open() {
        // A second call builds the new dialog before the assignment destroys the old one. Control
        // pointers fetched earlier dangle from then on, which is why the tests look controls up
        // again after each opening.
        window = std::make_unique<OptionsDialog>(app);
        window->show();
    }
    // The default type serves checks that need no more than QWidget offers, such as isEnabled on a
    // button. findChild matches both type and object name and searches nested frames too.
    template <typename T = QWidget>
    T* Control(const QString& name) {
        T* control = window->findChild<T*>(name);
        // An ASSERT cannot be used in a function that returns a value, so a wrong name is recorded
        // here with its text and null goes back to the caller. Callers use the pointer directly,
        // so names must match the dialog exactly.
        EXPECT_NE(control, nullptr) << name.toStdString();
        return control;
    }
    QCheckBox* Box(const char* name) { return Control<QCheckBox>(QString::fromLatin1(name)); }
    QLineEdit* Edit(const char* name) { return Control<QLineEdit>(QString::fromLatin1(name)); }
    // The index counts the mode buttons from 0 while Settings::mode counts from 1: Mode(3)
    // followed by OK stores 4.
    void Mode(int index) {
        Control<QRadioButton>(QStringLiteral("Option1(%1)").arg(index))->click();
    }
    // click() runs the button's handlers before it returns, so results can be checked on the next
    // line. On a disabled button it does nothing.
    void Press(const char* name) { Control<QPushButton>(QString::fromLatin1(name))->click(); }
};

}  // namespace

// What each mode enables: one row per mode, the enabled controls in the order of `names`.
TEST_F(Options, EachModeEnablesItsSwitches) {
    app.pronunciation.rulesLoaded = true;
    app.session.speechAvailable = true;
    const char* const names[] = {"CheckTeleLetter",     "CheckNewlines",       "checkFlashy",
                                 "CheckShowPauze",      "CheckScrolling",      "CheckTeleWord",
                                 "checkFast",           "checkOneWordPerLine", "CheckLeftJustified",
                                 "CheckRightJustified", "checkTildes"};
    // Each column belongs to the name at the same index. "10110000001" has ones at 0, 2, 3 and 10,
    // so One Word enables CheckTeleLetter, checkFlashy, CheckShowPauze and checkTildes. A new
    // switch needs a new column in all five rows.
    const char* const rows[] = {
        "10110000001",  // One Word
        "00110000000",  // Multiple Words
        "00110000000",  // Flash Card
        "11001111110",  // Page
        "00000011110",  // Type Your Own
    };
    // One dialog goes through all the modes, so a row must also hold after the switches were set
    // for the mode before it.
    Open();
    for (int mode = 0; mode < 5; ++mode) {
        Mode(mode);
        QString enabled;
        for (const char* name : names) {
            // Collecting the states in one string makes a failure show the whole row beside the
            // expected one, not just the first switch that differs.
            enabled += Box(name)->isEnabled() ? QLatin1Char('1') : QLatin1Char('0');
        }
        EXPECT_EQ(enabled, QString::fromLatin1(rows[mode])) << "mode " << mode;
        EXPECT_EQ(Control(QStringLiteral("btnFillWindow"))->isEnabled(), mode == 3);
    }
}

// Choosing a mode clears what it cannot use; pairs of switches exclude each other.
TEST_F(Options, ClickRulesClearWhatTheyExclude) {
    // Setting 4 is Page, the mode that enables every box clicked here; a click on a disabled box
    // would change nothing and prove nothing.
    set.mode = 4;
    Open();
    Box("CheckTeleLetter")->click();
    Box("CheckTeleWord")->click();
    EXPECT_FALSE(Box("CheckTeleLetter")->isChecked());
    // The same pair from the other side: the first click on one must clear the other whichever was
    // ticked last.
    Box("CheckTeleLetter")->click();
    EXPECT_FALSE(Box("CheckTeleWord")->isChecked());

    Box("CheckLeftJustified")->click();
    Box("CheckRightJustified")->click();
    EXPECT_FALSE(Box("CheckLeftJustified")->isChecked());
    // Leaves this box ticked, as CheckTeleLetter already is, so the mode change below has two
    // ticks to clear.
    Box("checkOneWordPerLine")->click();
    EXPECT_FALSE(Box("CheckRightJustified")->isChecked());

    Mode(1);  // Multiple Words: no teletype, no centred lines
    EXPECT_FALSE(Box("CheckTeleLetter")->isChecked());
    EXPECT_FALSE(Box("checkOneWordPerLine")->isChecked());
}

// The flash switch is written to the settings on the click itself. The value goes to 1 on ticking,
// to 0 on entering Page although the tick remains, and Cancel does not bring the 1 back.
TEST_F(Options, FlashWordsShowsTheBlankTimeAndCommitsAtOnce) {
    set.mode = 1;
    Open();
    // isVisibleTo asks whether the control would show if the dialog did, so the answer depends on
    // the control and its frames and not on the state of the window.
    EXPECT_FALSE(Edit("txtFlash")->isVisibleTo(window.get()));
    Box("checkFlashy")->click();
    EXPECT_TRUE(Edit("txtFlash")->isVisibleTo(window.get()));
    EXPECT_TRUE(Control<QLabel>(QStringLiteral("lblFlash"))->isVisibleTo(window.get()));
    EXPECT_EQ(set.flashWords, 1);
    // Page has no flashing: the box stays ticked but counts as off.
    Mode(3);
    EXPECT_TRUE(Box("checkFlashy")->isChecked());
    EXPECT_FALSE(Edit("txtFlash")->isVisibleTo(window.get()));
    EXPECT_EQ(set.flashWords, 0);
    Press("btnCancel");
    EXPECT_EQ(set.flashWords, 0);
}

// Opening sets the boxes in order, so Auto Scroll remembers the teletype and speech boxes it
// clears, and gives them back when it is cleared, also by leaving Page.
TEST_F(Options, AutoScrollRemembersTheBoxesItClears) {
    app.session.speechAvailable = true;
    set.mode = 4;
    set.teletypeByWord = 1;
    set.useTextToSpeech = 1;
    set.autoScroll = 1;
    // Two different times let the speed box tell which setting it stands for: 2500 while Auto
    // Scroll is ticked, 150 once it is not.
    set.displayTime = 150;
    set.autoScrollTime = 2500;
    Open();
    EXPECT_TRUE(Box("CheckScrolling")->isChecked());
    for (const char* name : {"CheckTeleLetter", "CheckTeleWord", "Checktts", "CheckProCaps"}) {
        EXPECT_FALSE(Box(name)->isEnabled()) << name;
    }
    // The saved teletype setting was 1, so an empty box here proves that Auto Scroll cleared it
    // while the dialog was opening.
    EXPECT_FALSE(Box("CheckTeleWord")->isChecked());
    EXPECT_EQ(Edit("txtSpeed")->text(), QStringLiteral("2500"));

    // Leaving Page unticks Auto Scroll without a click on it, and that alone has to return the
    // speech tick, enable the speech boxes and switch the speed box to the other time.
    Mode(0);
    EXPECT_FALSE(Box("CheckScrolling")->isChecked());
    EXPECT_TRUE(Box("Checktts")->isChecked());
    EXPECT_TRUE(Box("Checktts")->isEnabled());
    EXPECT_TRUE(Box("CheckProCaps")->isEnabled());
    EXPECT_EQ(Edit("txtSpeed")->text(), QStringLiteral("150"));
    // One Word has no teletype by word: the remembered tick is given back, then cleared.
    EXPECT_FALSE(Box("CheckTeleWord")->isChecked());
    EXPECT_FALSE(Box("CheckTeleWord")->isEnabled());
    // Back on Page, the first click ticks Auto Scroll and the second clears it. The speech tick
    // must survive this round trip too, which starts from a click instead of from the saved
    // settings.
    Mode(3);
    Box("CheckScrolling")->click();
    Box("CheckScrolling")->click();
    EXPECT_TRUE(Box("Checktts")->isChecked());
}

// Speech is not made available here, so the saved 1 becomes 0 on opening, without OK, and Cancel
// does not restore it.
TEST_F(Options, WithoutSpeechTheSwitchIsOffAtOnceAndStaysOff) {
    set.useTextToSpeech = 1;
    set.mode = 4;
    Open();
    EXPECT_EQ(set.useTextToSpeech, 0);
    EXPECT_FALSE(Box("Checktts")->isEnabled());
    // Clearing Auto Scroll normally enables the speech box again; without speech that path must
    // leave it disabled.
    Box("CheckScrolling")->click();
    Box("CheckScrolling")->click();
    EXPECT_FALSE(Box("Checktts")->isEnabled());
    Press("btnCancel");
    EXPECT_EQ(set.useTextToSpeech, 0);
}

// Covers both states in turn: without rules the switches and the refresh button are disabled
// whatever the settings say, and with rules the debug switch depends on checkNewGer.
TEST_F(Options, PronunciationSwitchesFollowTheRules) {
    set.phoneticPronunciations = 1;
    set.debugPronunciations = 1;
    Open();
    for (const char* name : {"checkNewGer", "checkDebug"}) {
        EXPECT_FALSE(Box(name)->isEnabled()) << name;
    }
    EXPECT_FALSE(Control(QStringLiteral("btnRefreshPhonetics"))->isEnabled());

    // The rules are marked as loaded before a new dialog is built. The first dialog was dropped
    // without OK, so both settings are still 1 and the debug box opens ticked.
    app.pronunciation.rulesLoaded = true;
    Open();
    EXPECT_TRUE(Box("checkDebug")->isEnabled());
    EXPECT_TRUE(Box("checkDebug")->isChecked());
    // Unticking this box clears the debug tick and disables its box; the second click below
    // enables it again.
    Box("checkNewGer")->click();
    EXPECT_FALSE(Box("checkDebug")->isChecked());
    EXPECT_FALSE(Box("checkDebug")->isEnabled());
    Box("checkNewGer")->click();
    EXPECT_TRUE(Box("checkDebug")->isEnabled());
}

TEST_F(Options, OpensWithTheTimesAndTheModeSelected) {
    // The scroll bar holds the negated time, limited to -2000 to -1, while the text box shows the
    // time unlimited: 200 gives -200, 0 gives -1 and 4000 gives -2000 beside the text "4000".
    const struct {
        int displayTime;
        const char* shown;
        int bar;
    } cases[] = {{200, "200", -200}, {0, "0", -1}, {4000, "4000", -2000}};
    for (const auto& c : cases) {
        // The case number is the distance from the first element, which works because `c` is a
        // reference into the array and not a copy.
        SCOPED_TRACE(testing::Message() << "case " << (&c - &*std::begin(cases)));
        set.displayTime = c.displayTime;
        // Stored mode 5 belongs to the button with index 4.
        set.mode = 5;
        Open();
        EXPECT_EQ(Edit("txtSpeed")->text(), QString::fromLatin1(c.shown));
        EXPECT_EQ(Control<QScrollBar>(QStringLiteral("VScr"))->value(), c.bar);
        EXPECT_TRUE(Control<QRadioButton>(QStringLiteral("Option1(4)"))->isChecked());
    }
    // The other direction: moving the bar to -750 must put the positive 750 into the text box.
    Control<QScrollBar>(QStringLiteral("VScr"))->setValue(-750);
    EXPECT_EQ(Edit("txtSpeed")->text(), QStringLiteral("750"));
}

// OK caps the times; a box left empty or beyond its field keeps the time it replaces.
TEST_F(Options, OkCapsTheTimes) {
    // The speed goes to one of two settings. Without Auto Scroll "6000" is capped to a displayTime
    // of 5000; with it "9000" is capped to an autoScrollTime of 8000 and displayTime stays at its
    // default 200. "70000" is not capped to 5000 but refused, so 200 remains.
    const struct {
        bool autoScroll;
        const char* speed;
        const char* blank;
        int displayTime;
        int autoScrollTime;
        int blankTime;
    } cases[] = {
        {false, "6000", "300", 5000, 2000, 300},    {true, "9000", "300", 200, 8000, 300},
        {false, "4000", "1000", 4000, 2000, 1000},  {false, "", "", 200, 2000, 1000},
        {false, "70000", "99999", 200, 2000, 1000},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << "case " << (&c - &*std::begin(cases)));
        // Restores the defaults through the reference, so an expected 200, 2000 or 1000 means the
        // time was kept and not left over from the case before.
        set = Settings{};
        set.mode = 4;
        Open();
        // Ticked before the texts are set, because the speed box changes to the other time when
        // Auto Scroll changes and could replace what was entered.
        if (c.autoScroll) {
            Box("CheckScrolling")->click();
        }
        Edit("txtSpeed")->setText(QString::fromLatin1(c.speed));
        // On Page the blank-time box is hidden, yet setText reaches it and OK takes its value:
        // "300" replaces the default 1000.
        Edit("txtFlash")->setText(QString::fromLatin1(c.blank));
        Press("btnOK");
        EXPECT_EQ(set.displayTime, c.displayTime) << c.speed;
        EXPECT_EQ(set.autoScrollTime, c.autoScrollTime) << c.speed;
        EXPECT_EQ(set.blankTime, c.blankTime) << c.blank;
        EXPECT_EQ(set.autoScroll, c.autoScroll ? 1 : 0);
    }
}

// The characters arrive as key events because setText is not subject to the checks a line edit
// applies to typing. Of 4, x, - and 2 the digits remain, giving "42".
TEST_F(Options, TimeBoxesTakeOnlyDigits) {
    Open();
    QLineEdit* speed = Edit("txtSpeed");
    speed->clear();
    speed->setFocus();
    for (const QString& key :
         {QStringLiteral("4"), QStringLiteral("x"), QStringLiteral("-"), QStringLiteral("2")}) {
        // The key code is 0, so the text of the event is all the box can go by. sendEvent delivers
        // it before returning, and no event loop is needed.
        QKeyEvent press(QEvent::KeyPress, 0, Qt::NoModifier, key);
        QCoreApplication::sendEvent(speed, &press);
    }
    EXPECT_EQ(speed->text(), QStringLiteral("42"));
}

TEST_F(Options, OkWritesEverySwitchAndTheMode) {
    app.session.speechAvailable = true;
    app.pronunciation.rulesLoaded = true;
    Open();
    Mode(3);
    // Clicks toggle, so this relies on these settings being off by default. checkNewGer has to
    // come before checkDebug, which is enabled only while the former is ticked.
    for (const char* name :
         {"CheckCycle", "CheckEmptyClip", "CheckNoLinks", "CheckTeleWord", "CheckNewlines",
          "Checktts", "checkFast", "checkNewGer", "checkDebug", "CheckRightJustified"}) {
        Box(name)->click();
    }
    Box("CheckProCaps")->click();  // on by default
    Press("btnOK");
    EXPECT_FALSE(window->isVisible());
    // The button with index 3 is stored as 4.
    EXPECT_EQ(set.mode, 4);
    const int expected[] = {set.cycleContinuously,   set.emptyClipboardOnExit,
                            set.doNotShowLinks,      set.teletypeByWord,
                            set.observeNewLines,     set.useTextToSpeech,
                            set.slowSpeaking,        set.phoneticPronunciations,
                            set.debugPronunciations, set.oneWordPerLineRight};
    for (int v : expected) {
        EXPECT_EQ(v, 1);
    }
    // Two controls against a mix-up: the one switch that started ticked must now be 0, and the
    // letter teletype, which shares a pair with the ticked word teletype, must stay 0.
    EXPECT_EQ(set.sendLowerCaseToTts, 0);
    EXPECT_EQ(set.teletypeByLetter, 0);
    EXPECT_FALSE(set.typingActive);
}

// Each switch shows its setting on opening, and OK writes its tick back: both ways, in a mode
// that enables it, so a switch tied to another setting shows here.
TEST_F(Options, EverySwitchShowsItsSettingAndOkWritesItBack) {
    app.session.speechAvailable = true;
    app.pronunciation.rulesLoaded = true;
    // Each box is paired with its setting through a pointer to member. The mode is the stored
    // number, 1 for One Word or 4 for Page; Page is used for the boxes that One Word disables,
    // such as CheckTeleWord and checkFast.
    const struct {
        const char* name;
        int Settings::*field;
        int mode;
    } switches[] = {
        {"checkFlashy", &Settings::flashWords, 1},
        {"CheckCycle", &Settings::cycleContinuously, 1},
        {"CheckEmptyClip", &Settings::emptyClipboardOnExit, 1},
        {"CheckProCaps", &Settings::sendLowerCaseToTts, 1},
        {"Checktts", &Settings::useTextToSpeech, 1},
        {"CheckNoLinks", &Settings::doNotShowLinks, 1},
        {"CheckTeleLetter", &Settings::teletypeByLetter, 1},
        {"CheckTeleWord", &Settings::teletypeByWord, 4},
        {"CheckNewlines", &Settings::observeNewLines, 4},
        {"CheckShowPauze", &Settings::showPauseLength, 1},
        {"CheckScrolling", &Settings::autoScroll, 4},
        {"checkNewGer", &Settings::phoneticPronunciations, 1},
        {"checkDebug", &Settings::debugPronunciations, 1},
        {"checkFast", &Settings::slowSpeaking, 4},
        {"checkOneWordPerLine", &Settings::oneWordPerLineCentered, 4},
        {"CheckLeftJustified", &Settings::oneWordPerLineLeft, 4},
        {"CheckRightJustified", &Settings::oneWordPerLineRight, 4},
        {"checkTildes", &Settings::processTildes, 1},
    };
    for (const auto& c : switches) {
        for (const int value : {1, 0}) {
            SCOPED_TRACE(testing::Message() << c.name << " from " << value);
            set = Settings{};
            set.mode = c.mode;
            set.phoneticPronunciations = 1;  // the debug switch works only beside it
            // Has to follow the line above: when checkNewGer itself is tested from 0, this
            // replaces the 1 just stored.
            set.*c.field = value;
            Open();
            // A click on a disabled box would be ignored and the comparison after OK would blame
            // the wrong thing, so the case stops here.
            ASSERT_TRUE(Box(c.name)->isEnabled());
            EXPECT_EQ(Box(c.name)->isChecked(), value == 1);
            Box(c.name)->click();
            Press("btnOK");
            // One click inverts the tick, so a start of 1 must end as 0 and a start of 0 as 1.
            EXPECT_EQ(set.*c.field, 1 - value);
        }
    }
}

TEST_F(Options, TypeYourOwnStartsAFreshTypingPage) {
    app.uiText.StoreBuiltInTexts();
    // The text, both positions and the fill step start away from the values checked below, so each
    // reset is one that OK has made.
    app.typing.typedText = QStringLiteral("old words   ");
    app.typing.typingPosition = 10;
    set.fillWindowStep = 4;
    app.session.readingPosition = 33;
    Open();
    Mode(4);
    Press("btnOK");
    EXPECT_EQ(set.mode, 5);
    EXPECT_TRUE(set.typingActive);
    EXPECT_EQ(set.fillWindowStep, 1);
    EXPECT_EQ(app.session.readingPosition, 0);
    EXPECT_EQ(app.typing.typingPosition, 0);
    EXPECT_TRUE(app.typing.typedText.isEmpty());
    // The caption is read from the headless surface, which stands in for the main window; its text
    // comes from the table stored at the top of the test.
    EXPECT_EQ(h.surface.Caption(), QStringLiteral("Lexiglide Typing..."));
}

// The preview is drawn in the working colours; OK makes them the window's, Cancel drops them.
TEST_F(Options, PreviewShowsTheWorkingColours) {
    set.backColor = Rgb(10, 20, 30);
    set.textColor = Rgb(250, 240, 230);
    set.fontSize = 40;
    Open();
    // Looks for one pixel of exactly this colour, so blended pixels at the edge of a letter do not
    // count. The preview is fetched anew on each call and shows the latest drawing.
    const auto hasInk = [&](int rgb) {
        const QImage& image = window->Preview();
        for (int y = 0; y < image.height(); ++y) {
            for (int x = 0; x < image.width(); ++x) {
                if (image.pixelColor(x, y) == ColorOf(rgb)) {
                    return true;
                }
            }
        }
        return false;
    };
    EXPECT_EQ(window->Preview().size(), QSize(80, 80));
    // A point near the corner lies outside the letter and so shows the paper colour.
    EXPECT_EQ(window->Preview().pixelColor(1, 1), ColorOf(set.backColor));
    EXPECT_TRUE(hasInk(set.textColor));

    // The answer must be queued before the press, because the button opens a colour dialog that
    // takes it within the click. A colour is answered as its decimal number.
    h.answers.Push(QString::number(Rgb(0, 0, 255)));
    Press("btnBackColor");
    h.answers.Push(QString::number(Rgb(255, 255, 0)));
    Press("btnForeColor");
    EXPECT_EQ(window->Preview().pixelColor(1, 1), ColorOf(Rgb(0, 0, 255)));
    EXPECT_TRUE(hasInk(Rgb(255, 255, 0)));
    // The preview already shows blue, but the setting must keep the old colour until OK.
    EXPECT_EQ(set.backColor, Rgb(10, 20, 30));
    Press("btnCancel");
    EXPECT_EQ(set.backColor, Rgb(10, 20, 30));
    EXPECT_EQ(set.textColor, Rgb(250, 240, 230));

    // The second dialog starts from the settings again: only the background is chosen, so the
    // yellow dropped by Cancel must not turn up in textColor after OK.
    Open();
    h.answers.Push(QString::number(Rgb(0, 0, 255)));
    Press("btnBackColor");
    Press("btnOK");
    EXPECT_EQ(set.backColor, Rgb(0, 0, 255));
    EXPECT_EQ(set.textColor, Rgb(250, 240, 230));
}

// The font dialogs commit at once: Cancel of the Options dialog keeps their choice.
TEST_F(Options, FontsAreKeptOnCancel) {
    Open();
    // One answer carries name and size: "Serif 20" ends as the font name "Serif" and the size 20.
    // Each is queued just before the button that uses it.
    h.answers.Push(QStringLiteral("Serif 20"));
    Press("btnFont");
    h.answers.Push(QStringLiteral("Mono 12"));
    Press("btnPrintFont");
    Press("btnCancel");
    EXPECT_EQ(set.fontName, QStringLiteral("Serif"));
    EXPECT_EQ(set.fontSize, 20);
    EXPECT_EQ(set.printFontName, QStringLiteral("Mono"));
    EXPECT_EQ(set.printFontSize, 12);
}

// The letters run while the mouse is over the preview, each after the time in the box, which
// is first taken into 1 to 2000; leaving the square stops them.
TEST_F(Options, LettersRunWhileTheMouseIsOverThePreview) {
    Open();
    Edit("txtSpeed")->setText(QStringLiteral("0"));
    QStringList drawn;
    int letters = 0;
    // Has to be installed before the mouse moves, because MouseMoved returns only when the letters
    // have stopped. The third call moves the mouse to (100, 100), outside the 80 pixel square,
    // from within that running call.
    h.clock.deliverDue = [&] {
        drawn.append(QString::number(h.clock.TickCount()));
        if (++letters == 3) {
            window->MouseMoved(100, 100);
        }
    };
    window->MouseMoved(40, 40);
    EXPECT_FALSE(window->PreviewRunning());
    EXPECT_EQ(Edit("txtSpeed")->text(), QStringLiteral("1"));
    // With the time raised from 0 to 1, the clock reads 1, 2 and 3 at the three calls.
    EXPECT_EQ(drawn, (QStringList{QStringLiteral("1"), QStringLiteral("2"), QStringLiteral("3")}));
}

// The same through the window's mouse events: a move over the square starts the letters, a move
// over the rest of the dialog stops them.
TEST_F(Options, MouseMovesOverThePreviewRunTheLetters) {
    Open();
    QWidget* square = window->childAt(15, 15);
    ASSERT_NE(square, nullptr);
    // Sends a move straight to the given widget with matching local and global positions, so the
    // test does not depend on a real pointer.
    const auto move = [](QWidget* target, QPoint at) {
        QMouseEvent event(QEvent::MouseMove, at, target->mapToGlobal(at), Qt::NoButton,
                          Qt::NoButton, Qt::NoModifier);
        QCoreApplication::sendEvent(target, &event);
    };
    // A copy and not a reference, so it still holds the first letter after the preview has been
    // redrawn.
    const QImage first = window->Preview();
    int letters = 0;
    h.clock.deliverDue = [&] {
        if (++letters == 2) {
            move(window.get(), QPoint(window->width() - 3, window->height() / 2));
        }
        // Bounds a failing run: if the move above does not stop the letters, this does at the
        // tenth, and the count of 2 then fails instead of the test hanging.
        if (letters == 10) {
            window->MouseMoved(-1, -1);  // the letters did not stop
        }
    };
    move(square, QPoint(5, 5));
    EXPECT_FALSE(window->PreviewRunning());
    EXPECT_EQ(letters, 2);
    EXPECT_EQ(h.clock.TickCount(), 400);  // two letters, 200 ms each
    EXPECT_NE(window->Preview(), first);  // "B" now, no longer "A"
}

TEST_F(Options, TakesItsCaptionsFromTheLoadedTable) {
    app.uiText.StoreBuiltInTexts();
    // Each entry is replaced by a marker with its own number, so a caption tells which entry a
    // control reads: 6 is the title, 72 the last mode button, 140 CheckRightJustified and 39 OK.
    for (int n : {6, 27, 39, 72, 140}) {
        app.uiText.entry[size_t(n)] = QStringLiteral("T%1").arg(n);
    }
    app.uiText.uiTextLoaded = true;
    Open();
    EXPECT_EQ(window->windowTitle(), QStringLiteral("T6"));
    EXPECT_EQ(Control<QRadioButton>(QStringLiteral("Option1(4)"))->text(), QStringLiteral("T72"));
    EXPECT_EQ(Box("CheckRightJustified")->text(), QStringLiteral("T140"));
    EXPECT_EQ(Control<QPushButton>(QStringLiteral("btnOK"))->text(), QStringLiteral("T39"));
}

// From the menu, through the script driver: the dialog and the dialogs it opens are worked by
// their code names, and OK's values reach the reading.
TEST(OptionsMenu, TheDriverWorksTheDialogAndItsSubDialogs) {
    // The commands run in order and name the dialog they act on, so the sub-dialog can be worked
    // while the options stay open behind it. The inspection comes after the mode click and before
    // OK, and catches the dialog's unsaved state.
    const CliRun run =
        RunCli(QStringLiteral("menu mnuOptions\n"
                              "control frmOptions Option1 0\n"
                              "control frmOptions txtSpeed \"300\"\n"
                              "press frmOptions btnPauses\n"
                              "control frmPropor VScroll1 -25\n"
                              "press frmPropor btnOk\n"
                              "inspect frmOptions\n"
                              "press frmOptions btnOK\n"
                              "state\n"
                              "drop-text \"one two\"\n"));
    ASSERT_EQ(run.exitCode, 0) << run.errors.toStdString();
    EXPECT_EQ(run.Of(QStringLiteral("dialog")),
              (QStringList{Json(QStringLiteral("frmOptions")), Json(QStringLiteral("frmPropor"))}));
    // The line holds a word, a blank and then JSON; everything after the first blank is parsed.
    // value(0) gives an empty string when there is no such line, so the checks fail without
    // reading out of range.
    const QString window = run.Of(QStringLiteral("window")).value(0);
    const QJsonObject controls =
        QJsonDocument::fromJson(window.section(QLatin1Char(' '), 1).toUtf8())
            .object()[QStringLiteral("controls")]
            .toObject();
    EXPECT_TRUE(
        controls[QStringLiteral("Option1(0)")].toObject()[QStringLiteral("value")].toBool());
    EXPECT_FALSE(
        controls[QStringLiteral("CheckScrolling")].toObject()[QStringLiteral("enabled")].toBool());
    const QJsonObject s = run.LastState();
    EXPECT_EQ(s[QStringLiteral("mode")].toInt(), 1);
    EXPECT_EQ(s[QStringLiteral("displayTime")].toInt(), 300);
    // Mode 1 shows a single word at a time, so the first thing shown of "one two" is "one".
    EXPECT_EQ(run.Of(QStringLiteral("show")).value(0), Json(QStringLiteral("one")));
}

// The voice and fill-window dialogs commit on their own: Cancel of the Options keeps them.
TEST(OptionsMenu, SubDialogsCommitOnTheirOwn) {
    // The voice answer is queued before the button that asks for it, and the state is printed
    // after Cancel, so the index 2 reported there has outlived the options dialog.
    const CliRun run =
        RunCli(QStringLiteral("speech on\n"
                              "menu mnuOptions\n"
                              "answer \"Voice Two\"\n"
                              "press frmOptions btnChooseVoice\n"
                              "press frmOptions btnFillWindow\n"
                              "inspect frmFillWindowAdjustment\n"
                              "close frmFillWindowAdjustment\n"
                              "press frmOptions btnCancel\n"
                              "state\n"));
    ASSERT_EQ(run.exitCode, 0) << run.errors.toStdString();
    EXPECT_EQ(
        run.Of(QStringLiteral("dialog")),
        (QStringList{Json(QStringLiteral("frmOptions")), Json(QStringLiteral("frmSpeechEngine")),
                     Json(QStringLiteral("frmFillWindowAdjustment"))}))
        << run.All().toStdString();
    EXPECT_EQ(run.LastState()[QStringLiteral("voiceIndex")].toInt(), 2);
}

// The menu asks about unsaved typing before it opens the options. Either answer must lead on to
// the dialog; only "yes" may leave a file behind.
TEST(OptionsMenu, AsksToSaveTypedTextFirst) {
    const struct {
        const char* answer;
        bool saved;
    } cases[] = {{"no", false}, {"yes", true}};
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << "case " << (&c - &*std::begin(cases)));
        // A new directory for each case, so the file can exist only if this run has saved it.
        QTemporaryDir dir;
        const QString path = dir.filePath(QStringLiteral("typed.txt"));
        // Saying yes leads to a second question, the file name, and so needs two answers. They
        // stand before the menu command in the script, ready when it asks.
        const QString answers = c.saved ? QStringLiteral("answer yes\nanswer ") + Json(path)
                                        : QStringLiteral("answer no");
        const CliRun run = RunCli(QStringLiteral("set mode 5\nset typingActive true\n"
                                                 "type \"hello\"\n%1\n"
                                                 "menu mnuOptions\nclose frmOptions\n")
                                      .arg(answers));
        ASSERT_EQ(run.exitCode, 0) << run.errors.toStdString();
        // The first question is the menu's; unsaved typing is asked about again at exit.
        EXPECT_EQ(run.Of(QStringLiteral("question")).value(0),
                  Json(QStringLiteral("Do you want to save typed text?")));
        EXPECT_EQ(QFile::exists(path), c.saved) << c.answer;
        EXPECT_TRUE(run.Of(QStringLiteral("dialog")).contains(Json(QStringLiteral("frmOptions"))));
    }
}

// The extra settings: shown as they are, taken on OK into their own file, left alone on Cancel.
TEST_F(Options, TheMoreGroupKeepsTheExtraSettingsInTheirOwnFile) {
    // Resolved through the application, so the test looks at the same user file that OK writes.
    const QString file = app.UserFile(QStringLiteral("Lexiglide-extras.ini"));
    Open();
    EXPECT_TRUE(Box("checkResume")->isChecked());
    EXPECT_TRUE(Box("checkLivePace")->isChecked());
    EXPECT_FALSE(Box("checkRecognition")->isChecked());
    EXPECT_FALSE(Control(QStringLiteral("btnRecognitionColor"))->isEnabled());
    EXPECT_FALSE(Box("checkFollowVoice")->isEnabled()) << "no voice to follow";

    // One switch is turned off and one on, so that keeping the old values shows in both
    // directions. The colour button follows its switch at once, before OK.
    Box("checkResume")->click();
    Box("checkRecognition")->click();
    EXPECT_TRUE(Control(QStringLiteral("btnRecognitionColor"))->isEnabled());
    Press("btnCancel");
    EXPECT_TRUE(app.extras.resumeDocuments);
    EXPECT_FALSE(QFile::exists(file)) << "Cancel writes nothing";

    Open();
    Box("checkResume")->click();
    Box("checkRecognition")->click();
    EXPECT_EQ(Edit("txtDownloadLimit")->text(), QStringLiteral("300"));
    Edit("txtDownloadLimit")->setText(QStringLiteral("90"));
    Press("btnOK");
    EXPECT_FALSE(app.extras.resumeDocuments);
    EXPECT_TRUE(app.extras.recognitionPoint);
    EXPECT_EQ(app.extras.downloadTimeLimit, 90);
    // The values in memory are put back to their defaults first, so what is checked after loading
    // can only have come from the file.
    app.extras = ExtraSettings{};
    LoadExtraSettings(app);
    EXPECT_FALSE(app.extras.resumeDocuments);
    EXPECT_TRUE(app.extras.recognitionPoint);
    EXPECT_EQ(app.extras.downloadTimeLimit, 90);

    // An empty box or a limit of no time keeps the limit it replaces.
    for (const char* typed : {"", "0", "86401"}) {
        Open();
        // Refused input is not moved to the nearest limit: after "86401" the stored 90 remains.
        Edit("txtDownloadLimit")->setText(QString::fromLatin1(typed));
        Press("btnOK");
        EXPECT_EQ(app.extras.downloadTimeLimit, 90) << typed;
    }
}

// Line focus and spacing: off and 100 % at first, taken on OK into the extras file; a
// percentage out of its range or an empty box keeps the one it replaces.
TEST_F(Options, LineFocusAndSpacingAreTakenOnOk) {
    Open();
    EXPECT_FALSE(Box("checkLineFocus")->isChecked());
    EXPECT_EQ(Edit("txtLetterSpacing")->text(), QStringLiteral("100"));
    EXPECT_EQ(Edit("txtWordSpacing")->text(), QStringLiteral("100"));
    Box("checkLineFocus")->click();
    Edit("txtLetterSpacing")->setText(QStringLiteral("150"));
    Edit("txtWordSpacing")->setText(QStringLiteral("300"));
    Press("btnOK");
    app.extras = ExtraSettings{};
    LoadExtraSettings(app);
    EXPECT_TRUE(app.extras.lineFocus);
    EXPECT_EQ(app.extras.letterSpacing, 150);
    EXPECT_EQ(app.extras.wordSpacing, 300);
    // 300 was accepted above for the word spacing, so 301 lies just past the top of the range; 49
    // lies below it. Neither is pulled to the limit, and 150 stays.
    for (const char* typed : {"", "49", "301"}) {
        Open();
        Edit("txtLetterSpacing")->setText(QString::fromLatin1(typed));
        Press("btnOK");
        EXPECT_EQ(app.extras.letterSpacing, 150) << typed;
    }
}

// Warm-up and sleep timer: off at first with their default numbers; OK takes numbers within
// their ranges into the extras file and keeps the old ones for anything else; a timer set anew
// starts counting afresh.
TEST_F(Options, WarmUpAndSleepTimerTakeTheirNumbersInRange) {
    Open();
    EXPECT_FALSE(Box("checkWarmUp")->isChecked());
    EXPECT_FALSE(Box("checkSleepTimer")->isChecked());
    EXPECT_EQ(Edit("txtWarmUpPercent")->text(), QStringLiteral("160"));
    EXPECT_EQ(Edit("txtWarmUpWords")->text(), QStringLiteral("12"));
    EXPECT_EQ(Edit("txtSleepMinutes")->text(), QStringLiteral("30"));
    Box("checkWarmUp")->click();
    Box("checkSleepTimer")->click();
    Edit("txtWarmUpPercent")->setText(QStringLiteral("200"));
    Edit("txtWarmUpWords")->setText(QStringLiteral("5"));
    Edit("txtSleepMinutes")->setText(QStringLiteral("10000"));
    // A nonzero count, so that the reset to 0 by OK can be seen.
    app.session.sleepReadMicros = 123;
    Press("btnOK");
    EXPECT_EQ(app.session.sleepReadMicros, 0);
    app.extras = ExtraSettings{};
    LoadExtraSettings(app);
    EXPECT_TRUE(app.extras.warmUp);
    EXPECT_TRUE(app.extras.sleepTimer);
    EXPECT_EQ(app.extras.warmUpPercent, 200);
    EXPECT_EQ(app.extras.warmUpWords, 5);
    EXPECT_EQ(app.extras.sleepTimerMinutes, 10000);

    struct Case {
        const char* percent;
        const char* words;
        const char* minutes;
    };
    // Empty boxes, then numbers too low, then numbers too high. 10000 minutes were accepted above,
    // so 10001 is the first value past that limit.
    for (const Case& c : {Case{"", "", ""}, Case{"99", "0", "0"}, Case{"1001", "1001", "10001"}}) {
        SCOPED_TRACE(c.minutes);
        Open();
        Edit("txtWarmUpPercent")->setText(QString::fromLatin1(c.percent));
        Edit("txtWarmUpWords")->setText(QString::fromLatin1(c.words));
        Edit("txtSleepMinutes")->setText(QString::fromLatin1(c.minutes));
        // Set again for each case: as the refused minutes leave the timer as it was, OK must not
        // restart the count.
        app.session.sleepReadMicros = 123;
        Press("btnOK");
        EXPECT_EQ(app.extras.warmUpPercent, 200);
        EXPECT_EQ(app.extras.warmUpWords, 5);
        EXPECT_EQ(app.extras.sleepTimerMinutes, 10000);
        EXPECT_EQ(app.session.sleepReadMicros, 123) << "the same timer counts on";
    }
}

TEST_F(Options, OpensCentredOnTheScreen) {
    Open();
    const QRect screen = window->screen()->availableGeometry();
    // Adds the horizontal and vertical offsets, so 5 pixels across and 3 down would still pass.
    EXPECT_LE((window->geometry().center() - screen.center()).manhattanLength(), 8);
}

TEST_F(Options, ContextOnPauseIsTickedByDefaultAndOkTurnsItOff) {
    Open();
    // The next click toggles, so it turns the switch off only if it is ticked now.
    ASSERT_TRUE(Box("checkPauseContext")->isChecked());
    EXPECT_EQ(Box("checkPauseContext")->parentWidget()->objectName(), QStringLiteral("FrameMore"));
    Box("checkPauseContext")->click();
    Press("btnOK");
    EXPECT_FALSE(app.extras.pauseContext);
    app.extras = ExtraSettings{};
    LoadExtraSettings(app);
    EXPECT_FALSE(app.extras.pauseContext);
    Open();
    EXPECT_FALSE(Box("checkPauseContext")->isChecked());
}
