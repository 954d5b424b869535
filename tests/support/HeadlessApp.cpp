// SPDX-License-Identifier: GPL-3.0-or-later
#include "HeadlessApp.h"

#include <QDir>

// Program windows are not shown in these tests; reaching a part that is not built fails loudly.
HeadlessApp::HeadlessApp(int width, int height, double clockSeconds)
    : windows([](const QString& what) { qFatal("not built: %s", qPrintable(what)); }),
      headless([this](const QString& line) { log.append(line); }, windows, width, height,
               clockSeconds),
      headlessLog(headless.log),
      clock(headless.clock),
      surface(headless.surface),
      answers(headless.answers),
      desktop(headless.desktop),
      platform(headless.platform) {
    // `platform` refers to the one inside `headless`, so setting the folders here changes what
    // `headless` holds too. Both are set before AppState is constructed from it.
    platform.programDir = programDir.path();
    platform.workingDir = QDir::currentPath();
    app = std::make_unique<AppState>(platform);
}

// A log line is time, kind and arguments, parted by single spaces. Everything from the third field
// on is kept with its spaces, so `0 show "a b"` gives `"a b"`.
QStringList HeadlessApp::Of(const QString& kind) const {
    QStringList out;
    for (const QString& line : log) {
        const QStringList parts = line.split(QLatin1Char(' '));
        if (parts.size() >= 2 && parts[1] == kind) {
            out.append(line.section(QLatin1Char(' '), 2));
        }
    }
    return out;
}
