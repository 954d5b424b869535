// SPDX-License-Identifier: GPL-3.0-or-later
// Qt's own dialogs in the reader's language: the open dialog as the program shows it, with Qt's
// translation for the locale installed; a timer stands in for the reader, who reads the buttons
// and cancels.
#include "platform/qt/QtPlatform.h"
#include "platform/qt/QtTranslations.h"
#include "sources/OpenFile.h"

#include <QApplication>
#include <QDialogButtonBox>
#include <QFileDialog>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTimer>
#include <QTranslator>
#include <QWidget>

#include <gtest/gtest.h>

namespace {

// The texts of the next file dialog's buttons, without their mnemonic marks.
QStringList ButtonsOfNextOpenDialog() {
    QStringList buttons;
    QTimer::singleShot(0, [&buttons] {
        if (auto* dialog = qobject_cast<QFileDialog*>(QApplication::activeModalWidget())) {
            for (const QPushButton* b :
                 dialog->findChild<QDialogButtonBox*>()->findChildren<QPushButton*>()) {
                buttons.append(QString(b->text()).remove(QLatin1Char('&')));
            }
            dialog->reject();
        }
    });
    QWidget owner;
    QtDesktop desktop(&owner);
    desktop.OpenFileName(QStringLiteral("Load a File"), OpenFileFilters(), QString(), true);
    buttons.sort();
    return buttons;
}

}  // namespace

TEST(QtTranslations, TheOpenDialogSpeaksTheLocalesLanguage) {
    const QTemporaryDir empty;
    const struct {
        const char* locale;
        QString folder;
        bool installed;
        QStringList buttons;
    } cases[] = {
        {"de_DE", QtTranslationsFolder(), true, {"Abbrechen", "Öffnen"}},
        {"fr_FR", QtTranslationsFolder(), true, {"Annuler", "Ouvrir"}},
        // No translation for the locale, or none on the system: Qt stays in English.
        {"en_US", QtTranslationsFolder(), true, {"Cancel", "Open"}},
        {"tlh", QtTranslationsFolder(), false, {"Cancel", "Open"}},
        {"de_DE", empty.path(), false, {"Cancel", "Open"}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.locale) + " from " + c.folder.toStdString());
        QTranslator* translator =
            InstallQtTranslations(QLocale(QString::fromLatin1(c.locale)), c.folder);
        EXPECT_EQ(translator != nullptr, c.installed);
        EXPECT_EQ(ButtonsOfNextOpenDialog(), c.buttons);
        if (translator) {
            QCoreApplication::removeTranslator(translator);
            delete translator;
        }
    }
}
