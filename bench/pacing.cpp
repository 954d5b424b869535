// SPDX-License-Identifier: GPL-3.0-or-later
// Pacing of a One Word run on the real main window and the real clock: how closely the words
// follow the times the pause table gives them, per word and over the whole run.
//
//   QT_QPA_PLATFORM=offscreen bench_pacing [WORDS] [DISPLAY_MS]

#include "AppState.h"
#include "Percentile.h"
#include "TimedSurface.h"
#include "engine/PauseMultipliers.h"
#include "engine/ReadingRun.h"
#include "platform/qt/QtPlatform.h"
#include "sources/Startup.h"
#include "ui/MainWindow.h"

#include <QApplication>
#include <QTemporaryDir>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <vector>

namespace {

// A text of words of 1 to 24 letters, some ending in a comma or a period.
QString MakeText(int words) {
    QString text;
    unsigned seed = 12345;
    for (int i = 0; i < words; ++i) {
        seed = seed * 1103515245u + 12345u;
        const int length = 1 + int((seed >> 16) % 24);
        QString word(length, QLatin1Char('a' + char(i % 26)));
        const unsigned mark = (seed >> 8) % 10;
        if (mark == 0) {
            word += QLatin1Char(',');
        } else if (mark == 1) {
            word += QLatin1Char('.');
        }
        text += word;
        text += (i % 17 == 16) ? QStringLiteral("\r\n") : QStringLiteral(" ");
    }
    return text.trimmed();
}

// The time the presentation gives a shown word that is not the last one.
int PlannedMs(const Settings& settings, const QString& word) {
    return RoundTime(WordTime(settings, int(word.size()), word.back()));
}

}  // namespace

int main(int argc, char** argv) {
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) {
        qputenv("QT_QPA_PLATFORM", "offscreen");
    }
    QApplication application(argc, argv);
    const int wordCount = argc > 1 ? std::max(2, std::atoi(argv[1])) : 1200;
    const int displayMs = argc > 2 ? std::max(0, std::atoi(argv[2])) : 10;

    QTemporaryDir programDir;
    MainWindow window;
    window.resize(1000, 700);
    QtPlatformSet qt(&window, window);
    TimedSurface surface(window, [&qt] { return qt.pump.NowMicros(); });
    Platform& platform = qt.platform;
    platform.surface = &surface;
    platform.programDir = programDir.path();
    AppState app(platform);
    window.Attach(&app);
    FormLoad(app);
    window.show();
    QCoreApplication::processEvents();

    app.settings.mode = static_cast<int>(ReadingMode::OneWord);
    app.settings.displayTime = displayMs;
    ReadingSession& s = app.session;
    s.stopRequested = false;
    s.textActive = false;
    Start(app, TextAsItStands(app, MakeText(wordCount), TextKind::Results));

    const size_t shown = surface.drawnAt.size();
    if (shown < 2) {
        std::fprintf(stderr, "only %zu words were shown\n", shown);
        return 1;
    }
    // The last word is not waited for: the run is measured from the first word to the last.
    double plannedTotal = 0;
    std::vector<double> errors;
    errors.reserve(shown - 1);
    for (size_t i = 0; i + 1 < shown; ++i) {
        const double planned = PlannedMs(app.settings, surface.words[i]);
        const double measured = double(surface.drawnAt[i + 1] - surface.drawnAt[i]) / 1000.0;
        plannedTotal += planned;
        errors.push_back(std::fabs(measured - planned));
    }
    const double measuredTotal = double(surface.drawnAt.back() - surface.drawnAt.front()) / 1000.0;
    std::printf("words shown         %zu\n", shown);
    std::printf("display time        %d ms\n", displayMs);
    std::printf("planned total       %.3f ms\n", plannedTotal);
    std::printf("measured total      %.3f ms\n", measuredTotal);
    std::printf("drift               %+.4f %%\n",
                (measuredTotal - plannedTotal) / plannedTotal * 100.0);
    std::printf("per-word error p50  %.3f ms\n", Percentile(errors, 50));
    std::printf("per-word error p99  %.3f ms\n", Percentile(errors, 99));
    std::printf("per-word error max  %.3f ms\n", *std::max_element(errors.begin(), errors.end()));
    return 0;
}
