// SPDX-License-Identifier: GPL-3.0-or-later
#include "platform/qt/QtTranslations.h"

#include <QCoreApplication>
#include <QLibraryInfo>
#include <QTranslator>

// Looks up the folder of Qt's translation files and loads the one matching a locale, installing it
// only once loading has succeeded.
QString QtTranslationsFolder() {
    return QLibraryInfo::path(QLibraryInfo::TranslationsPath);
}

QTranslator* InstallQtTranslations(const QLocale& locale, const QString& folder) {
    // "qtbase" holds the texts of the widgets' dialogs.
    auto* translator = new QTranslator(QCoreApplication::instance());
    // The name falls back from specific to general: de_AT tries qtbase_de_AT.qm before
    // qtbase_de.qm.
    if (!translator->load(locale, QStringLiteral("qtbase"), QStringLiteral("_"), folder)) {
        delete translator;
        return nullptr;
    }
    QCoreApplication::installTranslator(translator);
    return translator;
}
