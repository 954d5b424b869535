// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "TestSupport.h"

#include <string>

// Scripts that read a clipboard text in one mode straight through, without pausing at the first
// unit. `before` runs ahead of the start (settings), `during` is delivered while the run goes on.
inline CliRun ReadInMode(int mode, const QString& text, const QString& before = {},
                         const QString& during = {}, const CliOptions& options = {}) {
    const QString script = QStringLiteral("set mode %1\nset stopRequested false\n").arg(mode) +
                           before + QStringLiteral("\nclipboard ") + Json(text) +
                           QStringLiteral("\nmenu mnuClipboard\n") + during +
                           QStringLiteral("\nat 100000000 state\n");
    return RunCli(script, options);
}

// Texts as the log writes them.
inline QStringList Quoted(const QStringList& texts) {
    QStringList out;
    for (const QString& t : texts) {
        out.append(Json(t));
    }
    return out;
}

// What the run showed, waited, said and captioned, one line each, without the state line, the
// context shown on a pause (an element of its own, beside the units) and the closing of the
// window after the script.
inline std::string Transcript(const CliRun& run) {
    QStringList out;
    for (const QString& line : run.lines) {
        const QString kind = line.section(QLatin1Char(' '), 1, 1);
        if (kind != QLatin1String("state") && kind != QLatin1String("context") &&
            kind != QLatin1String("context-end") && !line.startsWith(QLatin1String("100000000 "))) {
            out.append(line);
        }
    }
    return out.join(QLatin1Char('\n')).toStdString();
}
