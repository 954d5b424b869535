// SPDX-License-Identifier: GPL-3.0-or-later
#include "AppState.h"
#include "HeadlessApp.h"
#include "ui/PauseMultiplierDialog.h"

#include <QCoreApplication>
#include <QFocusEvent>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QScrollBar>

#include <gtest/gtest.h>

namespace {

// Drives the pause multiplier dialog through its named child widgets, on a headless application
// state, and checks what it shows and what ends in the settings. The tests prepare the application
// state, call Open(), then act as the reader with Choose(), Scrolled() and Press(). Edits gather
// in a working copy, which btnOk writes to app.settings.pauseMultipliers and btnCancel drops. The
// scroll bar holds negative tenths, so -15 stands for 1.5. The helpers look controls up in window,
// so Open() must come first.
class PauseDialog : public ::testing::Test {
protected:
    HeadlessApp h;
    AppState& app = *h.app;
    std::unique_ptr<PauseMultiplierDialog> window;

    void Open() {
        // A second Open() in one test builds the new dialog first and then destroys the old one,
        // without pressing its OK or Cancel.
        window = std::make_unique<PauseMultiplierDialog>(app);
        window->show();
    }
    template <typename T>
    T* Control(const QString& name) {
        // findChild matches the widget type as well as the object name. ASSERT_NE cannot stand
        // here, since it needs a function that returns void.
        T* control = window->findChild<T*>(name);
        EXPECT_NE(control, nullptr) << name.toStdString();
        return control;
    }
    QScrollBar* Scroll() { return Control<QScrollBar>(QStringLiteral("VScroll1")); }
    QString Text1() { return Control<QLineEdit>(QStringLiteral("Text1"))->text(); }
    void Choose(int option) {
        Control<QRadioButton>(QStringLiteral("Opt(%1)").arg(option))->click();
    }
    void Press(const char* button) { Control<QPushButton>(QString::fromLatin1(button))->click(); }
    // The reader moves the scroll bar: it takes the focus, then its position changes.
    void Scrolled(int position) {
        QFocusEvent focus(QEvent::FocusIn, Qt::MouseFocusReason);
        // sendEvent runs the handler before it returns and leaves ownership with the caller, so
        // the event can live on the stack.
        QCoreApplication::sendEvent(Scroll(), &focus);
        // setValue signals only a real change: scrolling to the position the bar already has tells
        // the dialog nothing.
        Scroll()->setValue(position);
    }
};

}  // namespace

TEST_F(PauseDialog, OkAtOnceWritesEachClassValueToEveryEntryOfItsClass) {
    PauseMultiplierTable& table = app.settings.pauseMultipliers;
    for (int i = 14; i <= 21; ++i) {
        table.entry[size_t(i)] = 2 + (i - 13) / 10.0;  // 2.1 .. 2.8, all different
    }
    Open();
    Press("btnOk");
    EXPECT_FALSE(window->isVisible());
    PauseMultiplierTable expected = PauseMultiplierTable::Defaults();
    expected.entry[13] = 1.8;  // class "12-13" takes entry 12's value
    // The class takes its first entry's value, 2 + (14 - 13) / 10 = 2.1, so the 2.2 and 2.3 of
    // entries 15 and 16 are overwritten.
    for (int i : {14, 15, 16}) {
        expected.entry[size_t(i)] = 2.1;
    }
    for (int i : {17, 18, 19, 20}) {
        // Entry 17's value, written as the same sum as in the loop, so that both sides go through
        // the same floating-point arithmetic.
        expected.entry[size_t(i)] = 2 + 4 / 10.0;
    }
    expected.entry[21] = 2 + 8 / 10.0;
    EXPECT_EQ(table, expected);
}

TEST_F(PauseDialog, CancelAfterEditingLeavesTheTable) {
    Open();
    Choose(3);
    Scrolled(-50);
    Choose(16);
    Scrolled(-70);
    // Replaces the whole working copy on top of two single edits, so Cancel is tried against both
    // kinds of change.
    Press("btnRegine");
    Press("btnCancel");
    EXPECT_FALSE(window->isVisible());
    EXPECT_EQ(app.settings.pauseMultipliers, PauseMultiplierTable::Defaults());
}

TEST_F(PauseDialog, ScrollPositionIsTheValueInTenths) {
    struct Case {
        int position;
        const char* shown;
        double value;
    };
    const Case cases[] = {
        {-15, "1.5", 1.5}, {-100, "10", 10}, {-1, "0.1", 0.1}, {-20, "2", 2}, {-33, "3.3", 3.3}};
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "case " << (&c - &*std::begin(cases)));
        app.settings.pauseMultipliers = PauseMultiplierTable::Defaults();
        Open();
        Choose(4);  // "5": entry 5
        Scrolled(c.position);
        EXPECT_EQ(Text1(), QString::fromLatin1(c.shown)) << c.position;
        Press("btnOk");
        // Exact comparison of doubles: 33 / 10.0 gives the 3.3 of the last case, while 33 * 0.1
        // would come out one step higher.
        EXPECT_EQ(app.settings.pauseMultipliers.entry[5], c.value) << c.position;
    }
}

TEST_F(PauseDialog, ChoosingAClassShowsItsValueAndOutOfRangeValuesSitAtTheEnds) {
    struct Case {
        int option;
        int entry;
        double value;
        const char* shown;
        int position;
    };
    // 12.5 would be -125 and stops at -100; 0.04 is less than half a tenth and stops at -1; 0.25
    // lies halfway and is expected at two tenths, not three.
    const Case cases[] = {
        {5, 6, 1.2, "1.2", -12},  {12, 14, 2, "2", -20},   {16, 23, 3, "3", -30},
        {1, 2, 12.5, "10", -100}, {2, 3, 0.04, "0.1", -1}, {3, 4, 0.25, "0.2", -2},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "case " << (&c - &*std::begin(cases)));
        app.settings.pauseMultipliers = PauseMultiplierTable::Defaults();
        app.settings.pauseMultipliers.entry[size_t(c.entry)] = c.value;
        Open();
        Choose(c.option);
        EXPECT_EQ(Scroll()->value(), c.position) << c.option;
        EXPECT_EQ(Text1(), QString::fromLatin1(c.shown)) << c.option;
    }
}

TEST_F(PauseDialog, FocusPutsTheScrollBarAtTheSelectedValue) {
    Open();
    Choose(10);  // "11": 1.7
    {
        // Blocking the signals keeps the dialog from hearing of the move to -90; the inner scope
        // ends the block before the focus event is sent.
        const QSignalBlocker quiet(Scroll());
        Scroll()->setValue(-90);
    }
    QFocusEvent focus(QEvent::FocusIn, Qt::TabFocusReason);
    QCoreApplication::sendEvent(Scroll(), &focus);
    EXPECT_EQ(Scroll()->value(), -17);
}

TEST_F(PauseDialog, OpeningShowsClassOneAndTheRowOfValues) {
    Open();
    EXPECT_TRUE(Control<QRadioButton>(QStringLiteral("Opt(0)"))->isChecked());
    EXPECT_EQ(Scroll()->value(), -10);
    // Negative positions put the largest multiplier, 10, at the top, since a vertical bar has its
    // minimum there.
    EXPECT_EQ(Scroll()->minimum(), -100);
    EXPECT_EQ(Scroll()->maximum(), -1);
    EXPECT_EQ(Scroll()->orientation(), Qt::Vertical);
    EXPECT_EQ(Text1(), QStringLiteral("1"));
    EXPECT_FALSE(Control<QLineEdit>(QStringLiteral("Text1"))->isEnabled());
    EXPECT_EQ(Control<QLabel>(QStringLiteral("lblNums"))->text(),
              QStringLiteral("1  1  1  1  1.1  1.2  1.3  1.4  1.5  1.6  1.7  1.8  2  2  2  "
                             "   3  3"));
    EXPECT_EQ(window->windowTitle(), QStringLiteral("Pause Multiplier"));
    EXPECT_EQ(Control<QRadioButton>(QStringLiteral("Opt(16)"))->text(), QStringLiteral(". ? ! \""));
    EXPECT_EQ(Control<QRadioButton>(QStringLiteral("Opt(15)"))->text(),
              QStringLiteral(", ; : ) '"));
}

TEST_F(PauseDialog, DefaultColumnsLoadIntoTheWorkingCopy) {
    struct Case {
        const char* button;
        const char* row;
        // Indexed like the table: the thirteenth value of the default row, 2.4, belongs to Opt(12)
        // and fills entries 14 to 16.
        std::array<double, 24> entries;
    };
    const Case cases[] = {
        {"btnDefault",
         "1  1  1.1  1.2  1.3  1.4  1.5  1.6  1.7  1.8  1.9  2  2.4  3  3     3  3",
         {1, 1, 1,   1.1, 1.2, 1.3, 1.4, 1.5, 1.6, 1.7, 1.8, 1.9,
          2, 2, 2.4, 2.4, 2.4, 3,   3,   3,   3,   3,   3,   3}},
        {"btnRegine",
         "1  1.1  1.2  1.3  1.5  1.7  2  2.3  2.6  2.9  3.2  3.6  4.4  5.4  6     5  7",
         {1,   1,   1.1, 1.2, 1.3, 1.5, 1.7, 2,   2.3, 2.6, 2.9, 3.2,
          3.6, 3.6, 4.4, 4.4, 4.4, 5.4, 5.4, 5.4, 5.4, 6,   5,   7}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "case " << (&c - &*std::begin(cases)));
        app.settings.pauseMultipliers = PauseMultiplierTable::Defaults();
        Open();
        // Moves off the first class, so that the return to Opt(0) after the button can be seen.
        Choose(7);
        Press(c.button);
        EXPECT_TRUE(Control<QRadioButton>(QStringLiteral("Opt(0)"))->isChecked()) << c.button;
        EXPECT_EQ(Text1(), QStringLiteral("1")) << c.button;
        EXPECT_EQ(Control<QLabel>(QStringLiteral("lblNums"))->text(), QString::fromLatin1(c.row));
        Press("btnOk");
        EXPECT_EQ(app.settings.pauseMultipliers.entry, c.entries) << c.button;
    }
}

TEST_F(PauseDialog, ValuesAreWrittenInTheUsersNumberLocale) {
    app.numberLocale = QLocale(QLocale::German, QLocale::Germany);
    Open();
    Scrolled(-15);
    EXPECT_EQ(Text1(), QStringLiteral("1,5"));
    Choose(0);
    EXPECT_TRUE(Control<QLabel>(QStringLiteral("lblNums"))
                    ->text()
                    .startsWith(QStringLiteral("1,5  1  1  1  1,1  1,2")));
}

TEST_F(PauseDialog, CaptionsComeFromALoadedTextTable) {
    const int numbers[] = {41, 42, 43, 44, 45, 46, 47, 48, 39, 40};
    for (int n : numbers) {
        // Each entry's text carries its own number, so a caption shows which entry it came from.
        app.uiText.entry[size_t(n)] = QStringLiteral("T%1").arg(n);
    }
    Open();
    EXPECT_EQ(window->windowTitle(), QStringLiteral("Pause Multiplier"));  // not loaded yet
    app.uiText.uiTextLoaded = true;
    // Filled entries change nothing while uiTextLoaded is false; a new dialog opened after it is
    // set shows them.
    Open();
    EXPECT_EQ(window->windowTitle(), QStringLiteral("T41"));
    EXPECT_EQ(Control<QLabel>(QStringLiteral("Label2"))->text(), QStringLiteral("T42 T43 T44"));
    EXPECT_EQ(Control<QGroupBox>(QStringLiteral("Frame1"))->title(), QStringLiteral("T45"));
    EXPECT_EQ(Control<QPushButton>(QStringLiteral("btnDefault"))->text(), QStringLiteral("T46"));
    EXPECT_EQ(Control<QPushButton>(QStringLiteral("btnRegine"))->text(), QStringLiteral("T47"));
    EXPECT_EQ(Control<QLabel>(QStringLiteral("Label1"))->text(), QStringLiteral("T48"));
    EXPECT_EQ(Control<QPushButton>(QStringLiteral("btnOk"))->text(), QStringLiteral("T39"));
    EXPECT_EQ(Control<QPushButton>(QStringLiteral("btnCancel"))->text(), QStringLiteral("T40"));
}
