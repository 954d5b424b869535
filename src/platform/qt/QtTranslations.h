// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QLocale>
#include <QString>

class QTranslator;

// Where the system keeps Qt's translations.
QString QtTranslationsFolder();

// Qt's own dialogs (files, colours, fonts, message boxes) speak the reader's language: Qt's
// translation for `locale` is installed into the application, which owns it. The program's own
// captions come from its UI text table, not from here. A locale Qt has no translation for, or a
// system without Qt's translations, leaves Qt in English and gives nullptr.
QTranslator* InstallQtTranslations(const QLocale& locale,
                                   const QString& folder = QtTranslationsFolder());
