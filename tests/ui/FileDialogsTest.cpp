// SPDX-License-Identifier: GPL-3.0-or-later
// The open and save dialogs as Qt shows them; a timer stands in for the reader, who looks at
// the dialog and cancels it.
#include "platform/qt/QtPlatform.h"
#include "sources/OpenFile.h"

#include <QApplication>
#include <QColorDialog>
#include <QComboBox>
#include <QFileDialog>
#include <QLineEdit>
#include <QPrintDialog>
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

TEST(PrintDialog, OffersAPdfFileNamedForTheText) {
    // Without a print server the dialog lists no printer but the PDF file, whose name is the
    // one suggested; OK prints there.
    qputenv("CUPS_SERVER", "127.0.0.1:9");
    QWidget owner;
    QtDesktop desktop(&owner);
    QStringList printers;
    QString fileName;
    QTimer::singleShot(0, [&] {
        auto* dialog = qobject_cast<QPrintDialog*>(QApplication::activeModalWidget());
        if (dialog == nullptr) {
            return;
        }
        if (auto* list = dialog->findChild<QComboBox*>(QStringLiteral("printers"))) {
            for (int i = 0; i < list->count(); ++i) {
                printers.append(list->itemText(i));
            }
        }
        if (auto* file = dialog->findChild<QLineEdit*>(QStringLiteral("filename"))) {
            fileName = file->text();
        }
        dialog->accept();
    });
    const std::optional<PrinterChoice> choice = desktop.ChoosePrinter(QStringLiteral("book.pdf"));
    EXPECT_TRUE(printers.contains(QStringLiteral("Print to File (PDF)")))
        << printers.join(", ").toStdString();
    EXPECT_TRUE(fileName.endsWith(QStringLiteral("/book.pdf"))) << fileName.toStdString();
    ASSERT_TRUE(choice.has_value());
    EXPECT_EQ(choice->outputFile, fileName);
}
