// SPDX-License-Identifier: GPL-3.0-or-later
// Loads a web page with its frames as the Open URL window does and prints the bytes fetched and
// the peak memory, against the size cap that the page and its frames share.
// usage: bench_frames URL [CAP_MB]   (for example, with the test server of the download tests
// running: bench_frames http://127.0.0.1:PORT/bulkset/32/102400/0.html)

#include "AppState.h"
#include "PeakMemory.h"
#include "platform/headless/Headless.h"
#include "sources/WebPage.h"

#include <QElapsedTimer>

#include <cstdio>
#include <cstdlib>

int main(int argc, char** argv) {
    if (argc < 2) {
        std::fprintf(stderr, "usage: bench_frames URL [CAP_MB]\n");
        return 2;
    }
    NoProgramWindows windows;
    QStringList messages;
    HeadlessPlatform headless(
        [&](const QString& line) {
            if (line.contains(QLatin1String(" message "))) {
                messages += line;
            }
        },
        windows);
    AppState app(headless.platform);
    if (argc > 2) {
        app.sources.maxLoadBytes = std::atoll(argv[2]) * 1024 * 1024;
    }
    const long before = PeakKilobytes();
    QElapsedTimer timer;
    timer.start();
    const bool loaded = LoadWebPage(app, QString::fromLocal8Bit(argv[1]));
    const double seconds = double(timer.nsecsElapsed()) / 1e9;
    const long peak = PeakKilobytes();
    std::printf("%s\n", argv[1]);
    std::printf("cap          %.1f MB\n", double(app.sources.maxLoadBytes) / 1048576.0);
    std::printf("loaded       %s, %lld characters in %.2f s\n", loaded ? "yes" : "no",
                static_cast<long long>(app.session.currentText.size()), seconds);
    for (const QString& m : messages) {
        std::printf("reported     %s\n", qPrintable(m));
    }
    std::printf("peak memory  %.1f MB (%.1f MB before), %.2f x the cap\n", double(peak) / 1024.0,
                double(before) / 1024.0, double(peak) * 1024.0 / double(app.sources.maxLoadBytes));
    return 0;
}
