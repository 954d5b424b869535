// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QString>
#include <QStringList>

// What the desktop program does with its arguments before the main window loads.
struct ProgramArguments {
    QString path;         // the text to open: the first path given (empty: none)
    QStringList ignored;  // further paths, which the program does not open
    bool help = false;
    bool version = false;
    QString error;  // an unknown option; the program says so and ends
};

// Each argument is one path, as the shell passed it; "--" ends the options.
ProgramArguments ParseProgramArguments(const QStringList& arguments);
QString ProgramUsage();

// At the first start in a program folder (neither Lexiglide.ini nor language.txt there), the
// shipped language file is copied in, from the first of `sources` that can be read. A reader who
// later deletes it keeps it deleted, because the settings file is there by then.
bool SeedLanguageFile(const QString& programDir, const QStringList& sources);
