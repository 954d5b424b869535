// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "AppState.h"
#include "platform/headless/Headless.h"

#include <QStringList>
#include <QTemporaryDir>

#include <memory>

// A whole program state on the headless platform, for tests that call the logic directly.
// Everything the program shows is collected in `log`.
struct HeadlessApp {
    explicit HeadlessApp(int width = 1000, int height = 700, double clockSeconds = 43200);

    QTemporaryDir programDir;
    QStringList log;
    NoProgramWindows windows;
    HeadlessPlatform headless;
    HeadlessLog& headlessLog;
    VirtualClock& clock;
    RecordingSurface& surface;
    AnswerQueue& answers;
    RecordingDesktop& desktop;
    Platform& platform;
    std::unique_ptr<AppState> app;

    // Log lines of one kind, arguments as JSON text.
    QStringList Of(const QString& kind) const;
};
