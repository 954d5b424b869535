// SPDX-License-Identifier: GPL-3.0-or-later
// Peak memory while a text is shown in the real main window (offscreen), per mode, against the
// text's size in UTF-16: the goal is at most 3 x that size plus a constant.
//
//   bench_memory [--megabytes N] [TEXT-FILE...]
//
// Without files it makes up texts of N MB (50 by default) that have no blank to break at: one
// of letters and one of NUL bytes. Every text is opened through OpenFile in One Word, Multiple
// Words, Flash Card and Page mode, each in a fresh process, so that each peak is its own.

#include "AppState.h"
#include "PeakMemory.h"
#include "commands/Startup.h"
#include "platform/qt/QtPlatform.h"
#include "sources/OpenFile.h"
#include "ui/MainWindow.h"

#include <QApplication>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QTemporaryDir>

#include <cstdio>

namespace {

// One mode, one file, in this process: prints "baseline peak characters" in kB and characters.
int ShowOne(int mode, const QString& path) {
    MainWindow window;
    window.resize(1280, 800);
    QtPlatformSet qt(&window, window);
    QTemporaryDir programDir;
    qt.platform.programDir = programDir.path();
    qt.platform.workingDir = programDir.path();
    AppState app(qt.platform);
    window.Attach(&app);
    FormLoad(app);
    window.show();
    FormResize(app);
    QApplication::processEvents();
    app.settings.mode = mode;
    const long baseline = PeakKilobytes();
    app.session.currentFilePath = path;
    OpenFile(app);
    QApplication::processEvents();
    const long peak = PeakKilobytes();
    std::printf("%ld %ld %lld\n", baseline, peak,
                static_cast<long long>(app.session.currentText.size()));
    return 0;
}

}  // namespace

int main(int argc, char** argv) {
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) {
        qputenv("QT_QPA_PLATFORM", "offscreen");
    }
    QApplication application(argc, argv);
    if (argc == 4 && QByteArray(argv[1]) == "--one") {
        return ShowOne(QByteArray(argv[2]).toInt(), QString::fromLocal8Bit(argv[3]));
    }

    int megabytes = 50;
    QStringList files;
    for (int i = 1; i < argc; ++i) {
        if (QByteArray(argv[i]) == "--megabytes" && i + 1 < argc) {
            megabytes = QByteArray(argv[++i]).toInt();
        } else {
            files.append(QString::fromLocal8Bit(argv[i]));
        }
    }
    QTemporaryDir made;
    if (files.isEmpty()) {
        const qsizetype size = qsizetype(megabytes) * 1024 * 1024;
        const struct {
            const char* name;
            char byte;
        } texts[] = {{"letters.txt", 'x'}, {"nul.txt", '\0'}};
        for (const auto& t : texts) {
            const QString path = made.filePath(QString::fromLatin1(t.name));
            QFile file(path);
            if (!file.open(QIODevice::WriteOnly) || file.write(QByteArray(size, t.byte)) != size) {
                std::fprintf(stderr, "cannot write %s\n", qPrintable(path));
                return 1;
            }
            files.append(path);
        }
    }

    const char* const kModes[] = {"", "One Word", "Multiple Words", "Flash Card", "Page"};
    std::printf("%-14s %-16s %12s %12s %12s %8s\n", "text", "mode", "UTF-16 MB", "baseline MB",
                "peak MB", "ratio");
    bool allWithin = true;
    for (const QString& path : files) {
        for (int mode = 1; mode <= 4; ++mode) {
            QProcess child;
            child.start(QCoreApplication::applicationFilePath(),
                        {QStringLiteral("--one"), QString::number(mode), path});
            if (!child.waitForFinished(-1) || child.exitCode() != 0) {
                std::printf("%-14s %-16s failed\n", qPrintable(QFileInfo(path).fileName()),
                            kModes[mode]);
                allWithin = false;
                continue;
            }
            const QList<QByteArray> figures = child.readAllStandardOutput().trimmed().split(' ');
            const double baseline = figures.value(0).toDouble() / 1024;
            const double peak = figures.value(1).toDouble() / 1024;
            const double utf16 = figures.value(2).toDouble() * 2 / (1024 * 1024);
            const double ratio = utf16 > 0 ? (peak - baseline) / utf16 : 0;
            allWithin = allWithin && ratio <= 3;
            std::printf("%-14s %-16s %12.1f %12.1f %12.1f %8.2f\n",
                        qPrintable(QFileInfo(path).fileName()), kModes[mode], utf16, baseline, peak,
                        ratio);
        }
    }
    std::printf("%s\n", allWithin ? "every peak within 3 x the text in UTF-16 above the baseline"
                                  : "some peak above 3 x the text in UTF-16 above the baseline");
    return 0;
}
