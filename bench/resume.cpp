// SPDX-License-Identifier: GPL-3.0-or-later
// Times the resume table's part of a hand-over: the place left in the old document is recorded
// (and the file written when it changed), the new document's place looked up. Once with 2
// documents in the table and once with 500, interleaved, so that the difference is what the
// table's size costs.
//
//   bench_resume [HAND-OVERS]    (default 400 of each kind)
//
// A write ends in a sync of the disk, whose time varies with the disk's load far more than
// with the file's size; TMPDIR=/dev/shm shows the rest.

#include "engine/Resume.h"
#include "AppState.h"
#include "base/FileAccess.h"
#include "platform/headless/Headless.h"

#include "Percentile.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QTemporaryDir>

#include <cstdio>
#include <memory>
#include <vector>

namespace {

struct Table {
    QTemporaryDir dir;
    NoProgramWindows windows;
    std::unique_ptr<HeadlessPlatform> headless;
    std::unique_ptr<AppState> app;
    int flip = 0;
    int position = 0;

    explicit Table(int entries) {
        headless = std::make_unique<HeadlessPlatform>([](const QString&) {}, windows);
        headless->platform.programDir = dir.path();
        app = std::make_unique<AppState>(headless->platform);
        QVector<ResumeEntry> earlier;
        for (int i = 0; i < entries; ++i) {
            earlier.append({QStringLiteral("/home/reader/books/a book read before, %1.txt").arg(i),
                            2000000, 1000 + i, 1, 1798000000 + i});
        }
        static_cast<void>(WriteWholeFile(app->UserFile(QStringLiteral("Lexiglide-resume.json")),
                                         ResumeFileBytes(earlier), true));
        app->session.currentText = QString(1000, QLatin1Char('x'));
        app->session.textHasFile = true;
    }

    // One hand-over: `moved`, from one of two documents, in which the reader went on, to the
    // other; else from a document to itself, left where it was left before.
    double HandOverMs(bool moved) {
        AppState& a = *app;
        const QString left = QStringLiteral("/home/reader/books/%1.txt").arg(moved ? flip : 0);
        const QString next = QStringLiteral("/home/reader/books/%1.txt").arg(moved ? 1 - flip : 0);
        flip = 1 - flip;
        BeginDocument(a, left);
        a.session.wordStartPosition = moved ? (position += 7) % 900 + 1 : 100;
        QElapsedTimer timer;
        timer.start();
        RememberDocumentPlace(a);
        BeginDocument(a, next);
        ResumePlace(a);
        return double(timer.nsecsElapsed()) / 1e6;
    }
};

}  // namespace

int main(int argc, char** argv) {
    QCoreApplication application(argc, argv);
    const int n = argc > 1 ? std::atoi(argv[1]) : 400;
    Table small(2);
    Table large(ResumeTable::kMaxEntries - 2);
    for (const bool moved : {false, true}) {
        std::vector<double> smallMs;
        std::vector<double> largeMs;
        for (int i = 0; i < 4; ++i) {  // the first hand-overs read the files
            small.HandOverMs(moved);
            large.HandOverMs(moved);
        }
        for (int i = 0; i < n; ++i) {
            smallMs.push_back(small.HandOverMs(moved));
            largeMs.push_back(large.HandOverMs(moved));
        }
        const double s = Percentile(smallMs, 50);
        const double l = Percentile(largeMs, 50);
        std::printf("%s, %d hand-overs each (median, p99):\n",
                    moved ? "to another document, the place left moved on (the file is written)"
                          : "to the same document, its place unchanged",
                    n);
        std::printf("  2 documents   %.3f ms  (p99 %.3f)\n", s, Percentile(smallMs, 99));
        std::printf("  500 documents %.3f ms  (p99 %.3f)\n", l, Percentile(largeMs, 99));
        std::printf("  the table's size adds %.3f ms (goal < 0.5 ms)\n", l - s);
    }
    return 0;
}
