// SPDX-License-Identifier: GPL-3.0-or-later
// Opens a large UTF-8 text through OpenFile on the headless platform and prints how fast the file
// is read and how long it takes until the first unit is on screen (or, when no presentation is
// built into this version, until the text has been handed to the presentation).
//
//   bench_open [FILE] [MODE]     FILE: a text to open (default: 100 MB generated), MODE: 1..5

#include "AppState.h"
#include "commands/Startup.h"
#include "platform/headless/Headless.h"
#include "sources/OpenFile.h"

#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QStandardPaths>
#include <QTemporaryDir>

#include <algorithm>
#include <cstdio>
#include <vector>

namespace {

class BenchWindows : public ProgramWindows {
public:
    bool ShowModal(AppState&, const QString&) override { return false; }
    QString PopupMenu(const QVector<MenuItem>&, int, int) override { return {}; }
    void NotBuilt(const QString& what) override { missing = what; }
    QString missing;
};

bool Generate(const QString& path, qint64 bytes) {
    QFile file(path);
    if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate)) {
        return false;
    }
    const QByteArray line = QByteArray(
        "The quick brown fox jumps over the lazy dog, caf\xc3\xa9 na\xc3\xafve "
        "\xe2\x80\x9cquoted\xe2\x80\x9d words.\r\n");
    QByteArray block;
    while (block.size() < (1 << 20)) {
        block += line;
    }
    for (qint64 written = 0; written < bytes;) {
        const qint64 n = std::min<qint64>(block.size(), bytes - written);
        file.write(block.constData(), n);
        written += n;
    }
    return true;
}

struct Figures {
    double readMs;
    double firstUnitMs;
};

}  // namespace

int main(int argc, char** argv) {
    QCoreApplication application(argc, argv);
    QTemporaryDir dir;
    QString path = argc > 1 ? QString::fromLocal8Bit(argv[1]) : QString();
    const int mode = argc > 2 ? std::atoi(argv[2]) : 1;
    if (path.isEmpty()) {
        path = dir.filePath(QStringLiteral("large.txt"));
        if (!Generate(path, 100LL * 1000 * 1000)) {
            std::fprintf(stderr, "cannot write %s\n", qPrintable(path));
            return 1;
        }
    }
    const double megabytes = double(QFile(path).size()) / 1e6;

    std::vector<Figures> runs;
    QString reachedEnd;
    QString missing;
    for (int run = 0; run < 5; ++run) {
        QElapsedTimer timer;
        qint64 firstShowNs = -1;
        BenchWindows windows;
        HeadlessPlatform headless(
            [&](const QString& line) {
                if (firstShowNs < 0 &&
                    line.section(QLatin1Char(' '), 1, 1) == QLatin1String("show")) {
                    firstShowNs = timer.nsecsElapsed();
                }
            },
            windows);
        Platform& platform = headless.platform;
        platform.findProgram = [](const QString& name) {
            return QStandardPaths::findExecutable(name);
        };
        platform.programDir = dir.path();
        platform.workingDir = QDir::currentPath();
        AppState app(platform);
        FormLoad(app);
        app.settings.mode = mode;
        app.session.currentFilePath = path;

        timer.start();
        QString text;
        if (ReadWholeFile(app, text) != ReadResult::Read) {
            std::fprintf(stderr, "cannot read %s\n", qPrintable(path));
            return 1;
        }
        const double readMs = double(timer.nsecsElapsed()) / 1e6;

        timer.restart();
        OpenFile(app);
        const qint64 endNs = timer.nsecsElapsed();
        const bool shown = firstShowNs >= 0;
        runs.push_back({readMs, double(shown ? firstShowNs : endNs) / 1e6});
        reachedEnd = shown ? QStringLiteral("first unit shown") : QStringLiteral("hand-over");
        missing = windows.missing;
    }
    std::sort(runs.begin(), runs.end(),
              [](const Figures& a, const Figures& b) { return a.firstUnitMs < b.firstUnitMs; });
    const Figures& median = runs[runs.size() / 2];
    std::printf("file: %.1f MB, mode %d, %zu runs (median)\n", megabytes, mode, runs.size());
    std::printf("read and decode: %.1f ms = %.0f MB/s\n", median.readMs,
                megabytes / (median.readMs / 1000.0));
    std::printf("open to %s: %.1f ms (best %.1f ms)\n", qPrintable(reachedEnd), median.firstUnitMs,
                runs.front().firstUnitMs);
    if (!missing.isEmpty()) {
        std::printf("(this version has no %s: timed up to the hand-over)\n", qPrintable(missing));
    }
    return 0;
}
