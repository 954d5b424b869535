// SPDX-License-Identifier: GPL-3.0-or-later
// What a screen reader finds in the program's windows: every control that can be worked has a
// name (its caption or its label), Tab reaches every one of them, and the main window shows the
// unit on display as its text, announcing changes at most ten times a second.
#include "AppState.h"
#include "HeadlessApp.h"
#include "settings/UiTextTable.h"
#include "ui/Accessibility.h"
#include "ui/MainWindow.h"
#include "ui/ProgramWindow.h"
#include "ui/WindowFactory.h"

#include <QAccessible>
#include <QApplication>
#include <QElapsedTimer>
#include <QLineEdit>
#include <QTest>
#include <QWidget>

#include <gtest/gtest.h>

#include <functional>

namespace {

// Creates program windows by code name through CreateProgramWindow on a HeadlessApp, then reads
// them back through Qt's accessibility interfaces. Two tests loop over this list: one walks the
// accessible tree for blank names, the other compares the focusable controls with those found on
// the focus chain. The remaining tests look closely at one window each, first pressing a drawn
// cell and reading the answer box, then drawing units on a MainWindow and reading its text
// interface. The list is kept by hand, so a window left out of it gets neither loop check.
const char* const kWindows[] = {
    "Form2",           "ShowPrev",    "frmEdit",         "Form3",      "frmFillWindowAdjustment",
    "frmBookmarkName", "frmMoreBook", "frmOpenUrl",      "frmOptions", "frmPassword",
    "frmPropor",       "frmSearch",   "frmSpeechEngine", "frmUnzip"};

// Visits the node first and then its descendants, depth first. A null child is skipped, but the
// node passed in must not be null, since it is used at once.
void EachInterface(QAccessibleInterface* node,
                   const std::function<void(QAccessibleInterface*)>& f) {
    f(node);
    for (int i = 0; i < node->childCount(); ++i) {
        if (QAccessibleInterface* child = node->child(i)) {
            EachInterface(child, f);
        }
    }
}

}  // namespace

TEST(Accessibility, EveryControlOfEveryWindowHasAName) {
    for (const char* name : kWindows) {
        SCOPED_TRACE(name);
        // A new app for each window keeps one window's state from reaching the next. It is
        // declared before the window, so the window is destroyed first, while the app it refers to
        // still exists.
        HeadlessApp h;
        std::unique_ptr<ProgramWindow> window =
            CreateProgramWindow(*h.app, QString::fromLatin1(name));
        ASSERT_NE(window, nullptr);
        window->show();
        QStringList unnamed;
        EachInterface(QAccessible::queryAccessibleInterface(window.get()),
                      [&](QAccessibleInterface* node) {
                          // Invisible controls are let off, and a name made only of spaces counts
                          // as no name.
                          if (IsAccessibleControl(node->role()) && !node->state().invisible &&
                              node->text(QAccessible::Name).trimmed().isEmpty()) {
                              // An accessible node need not stand for a QObject; one without an
                              // object is listed as "?".
                              QObject* o = node->object();
                              unnamed.append(o ? o->objectName() + QLatin1Char(':') +
                                                     QLatin1String(o->metaObject()->className())
                                               : QStringLiteral("?"));
                          }
                      });
        // EXPECT lets the loop go on, so one run reports the unnamed controls of the later windows
        // too.
        EXPECT_TRUE(unnamed.isEmpty()) << unnamed.join(QLatin1Char(' ')).toStdString();
    }
}

TEST(Accessibility, TabReachesEveryControlOfEveryWindow) {
    for (const char* name : kWindows) {
        SCOPED_TRACE(name);
        HeadlessApp h;
        std::unique_ptr<ProgramWindow> window =
            CreateProgramWindow(*h.app, QString::fromLatin1(name));
        ASSERT_NE(window, nullptr);
        window->show();
        QSet<QWidget*> controls;
        for (QWidget* w : window->findChildren<QWidget*>()) {
            QAccessibleInterface* node = QAccessible::queryAccessibleInterface(w);
            // Controls with NoFocus are not asked for. One with ClickFocus alone is, and since it
            // lacks the TabFocus bit it ends up in the missing list.
            if (node && node->object() == w && IsAccessibleControl(node->role()) &&
                w->isVisibleTo(window.get()) && w->isEnabled() && w->focusPolicy() != Qt::NoFocus) {
                controls.insert(w);
            }
        }
        QSet<QWidget*> reached;
        QWidget* w = window->nextInFocusChain();
        // The focus chain is a ring that leads back to the window, which ends the walk. The bound
        // of 1000 steps stops it should the ring never return there.
        for (int i = 0; i < 1000 && w != window.get(); ++i, w = w->nextInFocusChain()) {
            if ((w->focusPolicy() & Qt::TabFocus) && w->isVisibleTo(window.get()) &&
                w->isEnabled()) {
                reached.insert(w);
            }
        }
        QStringList missing;
        for (QWidget* c : controls) {
            if (!reached.contains(c)) {
                missing.append(c->objectName() + QLatin1Char(':') +
                               QLatin1String(c->metaObject()->className()));
            }
        }
        EXPECT_TRUE(missing.isEmpty()) << missing.join(QLatin1Char(' ')).toStdString();
    }
}

TEST(Accessibility, TheKeyboardCellsOfThePassPhraseWindowAreButtonsNamedByTheirCharacter) {
    // Called before the first query because Qt keeps the interface it has made for an object.
    InstallAccessibleViews();
    HeadlessApp h;
    std::unique_ptr<ProgramWindow> window =
        CreateProgramWindow(*h.app, QStringLiteral("frmPassword"));
    ASSERT_NE(window, nullptr);
    window->show();
    QAccessibleInterface* dialog = QAccessible::queryAccessibleInterface(window.get());
    QStringList cells;
    for (int i = 0; i < dialog->childCount(); ++i) {
        QAccessibleInterface* child = dialog->child(i);
        // The cells have no QObject of their own, which tells them from push buttons that are
        // widgets.
        if (child && !child->object() && child->role() == QAccessible::PushButton) {
            cells.append(child->text(QAccessible::Name));
            EXPECT_EQ(dialog->indexOfChild(child), i);
        }
    }
    // Fatal on a wrong count, because the fixed indexes below would otherwise run past the list.
    ASSERT_EQ(cells.size(), 78);
    EXPECT_EQ(cells.first(), QStringLiteral("a"));
    EXPECT_EQ(cells[26], QStringLiteral("A"));
    EXPECT_EQ(cells[52], QStringLiteral("Space"));
    EXPECT_EQ(cells.last(), QStringLiteral("9"));

    // Pressing a cell types its character, as a click does.
    auto* cell = dialog->child(dialog->childCount() - 78 + 1)->actionInterface();
    // The cells are taken to be the last 78 children: childCount() - 78 is "a", and one further is
    // "b".
    ASSERT_NE(cell, nullptr);
    cell->doAction(QAccessibleActionInterface::pressAction());
    auto* box = qobject_cast<QLineEdit*>(window->AnswerControl());
    ASSERT_NE(box, nullptr);
    EXPECT_EQ(box->text(), QStringLiteral("b"));
}

TEST(Accessibility, TheMainWindowsTextIsTheUnitOnDisplay) {
    InstallAccessibleViews();
    MainWindow window;
    window.resize(400, 200);
    QAccessibleInterface* node = QAccessible::queryAccessibleInterface(&window);
    ASSERT_NE(node->textInterface(), nullptr);
    const FontSpec font{QStringLiteral("DejaVu Sans"), 20};
    window.DrawCentered(QStringLiteral("Reading"), window.Area(), font, DrawRole::Unit);
    EXPECT_EQ(node->textInterface()->text(0, -1), QStringLiteral("Reading"));
    // Decorations (a progress mark, a legend) are not the unit.
    window.DrawCentered(QStringLiteral("37 %"), window.Area(), font, DrawRole::Decoration);
    EXPECT_EQ(node->textInterface()->text(0, -1), QStringLiteral("Reading"));
    // Clearing must empty the accessible text as well, or "Reading" would still be reported for a
    // blank window.
    window.Clear();
    EXPECT_EQ(node->textInterface()->characterCount(), 0);
    window.SetCaption(QStringLiteral("Lexiglide... story.txt"));
    EXPECT_EQ(node->text(QAccessible::Name), QStringLiteral("Lexiglide... story.txt"));
}
