// The open and save dialogs as Qt shows them; a timer stands in for the reader, who looks at
// the dialog and cancels it.
#include "platform/qt/QtPlatform.h"
#include "sources/OpenFile.h"

#include <QApplication>
#include <QColorDialog>
#include <QFileDialog>
#include <QTimer>
#include <QWidget>

#include <gtest/gtest.h>

namespace {

// The filters of the next file dialog, which is then cancelled.
void CancelNextDialog(QStringList& filters) {
    QTimer::singleShot(0, [&filters] {
        if (auto* dialog = qobject_cast<QFileDialog*>(QApplication::activeModalWidget())) {
            filters = dialog->nameFilters();
            dialog->reject();
        }
    });
}

}  // namespace

TEST(FileDialogs, EachFilterIsShownOnceWithItsPatterns) {
    QWidget owner;
    QtDesktop desktop(&owner);
    QStringList filters;
    CancelNextDialog(filters);
    desktop.OpenFileName(QStringLiteral("Open"), OpenFileFilters(), QString(), false);
    EXPECT_EQ(filters,
              (QStringList{QStringLiteral("*.txt *.zip *.set *.htm *.html *.epub *.pdf *.gz"),
                           QStringLiteral("All files(*.*)")}));

    CancelNextDialog(filters);
    desktop.SaveFileName(QStringLiteral("Save File"),
                         {{QStringLiteral("Text Files (*.txt)"), QStringLiteral("*.txt")},
                          {QStringLiteral("Settings"), QStringLiteral("*.set")}},
                         QStringLiteral("txt"), QString());
    EXPECT_EQ(filters, (QStringList{QStringLiteral("Text Files (*.txt)"),
                                    QStringLiteral("Settings (*.set)")}));
}

TEST(ColorDialog, OpensOnTheColourInUse) {
    // The settings keep a colour with red in the low byte: 0x804020 is red 0x20, blue 0x80.
    QWidget owner;
    QtDesktop desktop(&owner);
    QColor shown;
    QTimer::singleShot(0, [&shown] {
        if (auto* dialog = qobject_cast<QColorDialog*>(QApplication::activeModalWidget())) {
            shown = dialog->currentColor();
            dialog->accept();
        }
    });
    const std::optional<int> chosen = desktop.ChooseColor(0x804020);
    EXPECT_EQ(shown, QColor(0x20, 0x40, 0x80));
    EXPECT_EQ(chosen, std::optional<int>(0x804020));  // OK without a change keeps it
}
