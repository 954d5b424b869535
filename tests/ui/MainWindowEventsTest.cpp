// SPDX-License-Identifier: GPL-3.0-or-later
#include "AppState.h"
#include "commands/KeyboardMouse.h"
#include "platform/headless/Headless.h"
#include "ui/MainWindow.h"

#include <QTest>

#include <gtest/gtest.h>

#include <functional>
#include <memory>

namespace {

// Stands in for the reader at the pop-up menu: it closes the menu without a choice.
class ReaderAtTheMenu : public ProgramWindows {
public:
    // Reports success without opening anything, so a command that asks for a dialog carries on at
    // once; the name is kept for the test.
    bool ShowModal(AppState&, const QString& name) override {
        shown.append(name);
        return true;
    }
    // Returns an empty string, which means that nothing was chosen. Since it returns at once, a
    // simulated right-click does not block the test.
    QString PopupMenu(const QVector<MenuItem>&, int, int) override {
        ++menus;
        // Runs while the caller still regards the menu as open, which is the moment for a test to
        // look at the program's state.
        if (onMenu) {
            onMenu();
        }
        return {};
    }
    // Collects requests for windows that do not exist, so that a test can require that there were
    // none.
    void NotBuilt(const QString& what) override { missing.append(what); }

    QStringList shown;
    QStringList missing;
    int menus = 0;
    std::function<void()> onMenu;
};

// The real main window on the offscreen platform, with the program's state behind it; time is
// the virtual clock and the clipboard and message boxes are recorded.
struct WindowApp {
    // The order of the members matters here: log and windows must exist before headless, which is
    // given both, and clock is a reference into headless.
    WindowApp()
        : headless([this](const QString& line) { log.append(line); }, windows),
          clock(headless.clock) {
        // The surface is set before AppState is built on the platform, and the form gets its
        // AppState once that exists.
        headless.platform.surface = &form;
        app = std::make_unique<AppState>(headless.platform);
        app->uiText.StoreBuiltInTexts();
        form.Attach(app.get());
        form.resize(1000, 700);
        form.show();
    }
    // Log lines are fields parted by blanks, with the kind in the second and the content after it.
    // For the kind "wait", a line "x wait 200" gives "200"; blanks within the content are kept.
    QStringList Of(const QString& kind) const {
        QStringList out;
        for (const QString& line : log) {
            if (line.section(QLatin1Char(' '), 1, 1) == kind) {
                out.append(line.section(QLatin1Char(' '), 2));
            }
        }
        return out;
    }

    QStringList log;
    ReaderAtTheMenu windows;
    MainWindow form;
    HeadlessPlatform headless;
    VirtualClock& clock;
    std::unique_ptr<AppState> app;
};

}  // namespace

// A shifted character has to give the code of the key it sits on: "!" gives 49 like the digit 1,
// and ")" gives 48 like 0. The keypad modifier is what tells the keypad's plus, 107, from the main
// one, 187.
TEST(Form1Keys, QtKeysBecomeThePlatformsVirtualKeyCodes) {
    const struct {
        int key;
        Qt::KeyboardModifiers modifiers;
        int code;
    } cases[] = {
        {Qt::Key_PageUp, {}, 33},
        {Qt::Key_PageDown, {}, 34},
        {Qt::Key_Home, {}, 36},
        {Qt::Key_Left, {}, 37},
        {Qt::Key_Up, {}, 38},
        {Qt::Key_Right, {}, 39},
        {Qt::Key_Down, {}, 40},
        {Qt::Key_Insert, {}, 45},
        {Qt::Key_Plus, Qt::KeypadModifier, 107},
        {Qt::Key_Minus, Qt::KeypadModifier, 109},
        {Qt::Key_Plus, {}, 187},
        {Qt::Key_Equal, {}, 187},
        {Qt::Key_Comma, {}, 188},
        {Qt::Key_Less, Qt::ShiftModifier, 188},
        {Qt::Key_Period, {}, 190},
        {Qt::Key_Greater, Qt::ShiftModifier, 190},
        {Qt::Key_Slash, {}, 191},
        {Qt::Key_Question, Qt::ShiftModifier, 191},
        {Qt::Key_Menu, {}, 93},
        {Qt::Key_Escape, {}, 27},
        {Qt::Key_Space, {}, 32},
        {Qt::Key_Backspace, {}, 8},
        {Qt::Key_Return, {}, 13},
        {Qt::Key_Enter, Qt::KeypadModifier, 13},
        {Qt::Key_Tab, {}, 9},
        {Qt::Key_Backtab, Qt::ShiftModifier, 9},
        {Qt::Key_A, {}, 65},
        {Qt::Key_Z, Qt::ControlModifier, 90},
        {Qt::Key_0, {}, 48},
        {Qt::Key_Exclam, Qt::ShiftModifier, 49},
        {Qt::Key_Asterisk, Qt::ShiftModifier, 56},
        {Qt::Key_ParenRight, Qt::ShiftModifier, 48},
        {Qt::Key_Underscore, Qt::ShiftModifier, 189},
        {Qt::Key_F1, {}, 112},
        {Qt::Key_F5, {}, 116},
        {Qt::Key_F8, {}, 119},
        {Qt::Key_F9, {}, 120},
        {Qt::Key_F11, {}, 122},
    };
    for (const auto& c : cases) {
        // The row number comes from the element's address, so c has to stay a reference; a copy
        // would have an unrelated address.
        SCOPED_TRACE(testing::Message() << "case " << (&c - &*std::begin(cases)));
        EXPECT_EQ(MainWindow::VirtualKey(c.key, c.modifiers), c.code)
            << "Qt key " << std::hex << c.key;
    }
}

TEST(Form1Window, StartsAtItsDesignedPlaceAndSize) {
    MainWindow window;
    // Checked without showing the window, so no window manager can have moved or resized it.
    EXPECT_EQ(window.pos(), QPoint(165, 36));
    EXPECT_EQ(window.size(), QSize(557, 213));
    EXPECT_EQ(window.windowTitle(), QStringLiteral("Lexiglide"));
    EXPECT_TRUE(window.acceptDrops());
}

// The state is a sum of bits, 1 for Shift, 2 for Ctrl and 4 for Alt, so Ctrl with Alt gives 6. The
// keypad modifier adds nothing.
TEST(Form1Keys, ModifiersBecomeTheShiftState) {
    const struct {
        Qt::KeyboardModifiers modifiers;
        int shift;
    } cases[] = {
        {{}, 0},
        {Qt::ShiftModifier, 1},
        {Qt::ControlModifier, 2},
        {Qt::AltModifier, 4},
        {Qt::ControlModifier | Qt::AltModifier, 6},
        {Qt::ShiftModifier | Qt::ControlModifier, 3},
        {Qt::KeypadModifier, 0},
        {Qt::KeypadModifier | Qt::ShiftModifier, 1},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << "case " << (&c - &*std::begin(cases)));
        EXPECT_EQ(MainWindow::ShiftState(c.modifiers), c.shift) << c.modifiers.toInt();
    }
}

TEST(Form1Keys, KeypadPlusAndMinusChangeTheSpeedShiftTriplesTheStep) {
    WindowApp w;
    Settings& set = w.app->settings;
    // Every press works on the result of the one before. Plus takes 20 from 200, minus adds 4 to
    // 180, and Shift with plus takes three steps of 10 from 184, leaving 154.
    set.displayTime = 200;
    QTest::keyClick(&w.form, Qt::Key_Plus, Qt::KeypadModifier);
    EXPECT_EQ(set.displayTime, 180);
    QTest::keyClick(&w.form, Qt::Key_Minus, Qt::KeypadModifier);
    EXPECT_EQ(set.displayTime, 184);
    QTest::keyClick(&w.form, Qt::Key_Plus, Qt::KeypadModifier | Qt::ShiftModifier);
    EXPECT_EQ(set.displayTime, 154);
    // The main keyboard's plus and minus are other keys.
    QTest::keyClick(&w.form, Qt::Key_Minus);
    EXPECT_EQ(set.displayTime, 154);
}

TEST(Form1Keys, CtrlAndAltWithCommaAndPeriodResizeTheTextArea) {
    WindowApp w;
    Settings& set = w.app->settings;
    set.mode = 5;
    // Alt moves the left and right edges and Ctrl the top and bottom, 5 pixels each. Comma draws
    // them together, 100 and 400 becoming 105 and 395; period spreads them, to 95 and 405.
    set.textAreaLeft = 100, set.textAreaTop = 100, set.textAreaRight = 400,
    set.textAreaBottom = 400;
    QTest::keyClick(&w.form, Qt::Key_Comma, Qt::AltModifier);
    EXPECT_EQ(set.textAreaLeft, 105);
    EXPECT_EQ(set.textAreaRight, 395);
    QTest::keyClick(&w.form, Qt::Key_Period, Qt::ControlModifier);
    EXPECT_EQ(set.textAreaTop, 95);
    EXPECT_EQ(set.textAreaBottom, 405);
    QTest::keyClick(&w.form, Qt::Key_Comma, Qt::ControlModifier | Qt::ShiftModifier);
    EXPECT_EQ(set.textAreaTop, 95);  // Ctrl+Shift is neither Ctrl nor Alt
}

TEST(Form1Keys, TypedDigitsReachTheCharacterEvent) {
    WindowApp w;
    // The typed number is put in front of the caption, so the caption needs a known value first.
    // Backspace removes the last digit and, with no number left, the prefix and its blank too.
    w.form.SetCaption(QStringLiteral("Lexiglide"));
    QTest::keyClick(&w.form, Qt::Key_0);
    EXPECT_EQ(w.app->control.typedNumber, QStringLiteral("0"));
    EXPECT_EQ(w.form.windowTitle(), QStringLiteral("0 Lexiglide"));
    QTest::keyClick(&w.form, Qt::Key_Backspace);
    EXPECT_EQ(w.app->control.typedNumber, QString());
    EXPECT_EQ(w.form.windowTitle(), QStringLiteral("Lexiglide"));
}

TEST(Form1Mouse, MenuKeySlashAndRightClickOpenThePopupMenu) {
    WindowApp w;
    QTest::keyClick(&w.form, Qt::Key_Menu);
    QTest::keyClick(&w.form, Qt::Key_Slash);
    QTest::mouseClick(&w.form, Qt::RightButton, {}, QPoint(20, 20));
    EXPECT_EQ(w.windows.menus, 3);
}

TEST(Form1Mouse, CtrlRightClicksDrawTheTextArea) {
    WindowApp w;
    Settings& set = w.app->settings;
    // The two clicks supply the left and right edges, 100 and 250. Their heights, 200 and 250, are
    // not used: the area runs from 0 to the full height of the window. With Ctrl held, the right
    // button opens no menu.
    QTest::mouseClick(&w.form, Qt::RightButton, Qt::ControlModifier, QPoint(100, 200));
    QTest::mouseClick(&w.form, Qt::RightButton, Qt::ControlModifier, QPoint(250, 250));
    EXPECT_TRUE(set.useTextArea);
    EXPECT_EQ(set.textAreaLeft, 100);
    EXPECT_EQ(set.textAreaRight, 250);
    EXPECT_EQ(set.textAreaTop, 0);
    EXPECT_EQ(set.textAreaBottom, w.form.Height());
    EXPECT_EQ(w.windows.menus, 0);
}

TEST(Form1Mouse, CtrlAltLeftClickWithAnEmptyClipboardSaysSo) {
    WindowApp w;
    QTest::mouseClick(&w.form, Qt::LeftButton, Qt::ControlModifier | Qt::AltModifier,
                      QPoint(30, 30));
    // The message is logged in quotes, so they belong to the expected string.
    EXPECT_EQ(w.Of(QStringLiteral("message")),
              QStringList{QStringLiteral("\"There's no text on the clipboard\"")});
    EXPECT_TRUE(w.app->session.stopRequested);
}

TEST(Form1Mouse, PopupMenuPausesARunningPresentationAndResumesIt) {
    WindowApp w;
    AppState& app = *w.app;
    app.settings.mode = 1;
    app.settings.displayTime = 200;
    app.session.currentText = QStringLiteral("one two three four five six");
    app.session.textActive = true;
    // Nothing is being read yet; the left click further down starts the run.
    app.session.stopRequested = true;
    QStringList seen;
    // Stays at -1 if the menu never opens, which keeps that case apart from a menu opened without
    // a pause, 0.
    int stopsAtMenu = -1;
    w.windows.onMenu = [&] { stopsAtMenu = app.session.stopRequested ? 1 : 0; };
    // Events are processed once per word; the reader right-clicks while the second is shown.
    w.clock.deliverDue = [&] {
        seen.append(app.session.visibleText);
        // The list grows with every call, so the right-click comes once, nested inside the run
        // that is showing "two".
        if (seen.size() == 2) {
            QTest::mouseClick(&w.form, Qt::RightButton, {}, QPoint(10, 10));
        }
    };
    // Returns after the whole text has been read, the menu and the resumed reading included, so
    // everything below looks at a finished run.
    QTest::mouseClick(&w.form, Qt::LeftButton, {}, QPoint(10, 10));  // reading starts
    ASSERT_TRUE(w.windows.missing.isEmpty()) << w.windows.missing.join(' ').toStdString();
    EXPECT_EQ(w.windows.menus, 1);
    EXPECT_EQ(stopsAtMenu, 1);  // the run was paused while the menu was open
    // Each word appears once: resuming neither repeats "two" nor skips "three".
    EXPECT_EQ(seen, (QStringList{"one", "two", "three", "four", "five", "six"}));
    // After the menu closed, the display time passed before reading went on.
    const QStringList waits = w.Of(QStringLiteral("wait"));
    EXPECT_TRUE(waits.contains(QStringLiteral("200")));
    EXPECT_FALSE(app.session.textActive);  // read to the end after the menu
    EXPECT_FALSE(app.control.menuPausedRun);
}
