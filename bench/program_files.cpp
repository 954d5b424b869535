// SPDX-License-Identifier: GPL-3.0-or-later
// How long the program's own small files take when someone made them huge: a 400 MB
// searches.txt, one of a single 50 MB line, a 400 MB phonetics.txt, a Lexiglide.bkm over the read
// cap. Prints the milliseconds of each read and the process's peak memory after it.

#include "AppState.h"
#include "PeakMemory.h"
#include "bookmarks/BookmarkFile.h"
#include "platform/headless/Headless.h"
#include "search/SavedSearches.h"
#include "speech/PronunciationRules.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QTemporaryDir>

#include <cstdio>
#include <functional>

namespace {

// Builds each oversized file in a temporary directory, times one call of the reader the program
// uses for it, and prints a row. A big file is deleted before the next is made, so the disk holds
// one at a time; the last goes with the directory. Two of the readers are handed a path, while the
// pronunciation rules are loaded through the AppState, whose platform must therefore point at that
// directory first. The window class answers every request with nothing, so no read can wait for a
// user.
class BenchWindows : public ProgramWindows {
public:
    bool ShowModal(AppState&, const QString&) override { return false; }
    QString PopupMenu(const QVector<MenuItem>&, int, int) override { return {}; }
    void NotBuilt(const QString&) override {}
};

// `line` again and again up to `bytes`.
bool Generate(const QString& path, const QByteArray& line, qint64 bytes) {
    QFile file(path);
    if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate)) {
        return false;
    }
    QByteArray block;
    // Whole copies of `line` only, so that blocks join without a broken line between them. `line`
    // must not be empty, or this loop never ends.
    while (block.size() < (1 << 20)) {
        block += line;
    }
    for (qint64 written = 0; written < bytes;) {
        // The last write is cut to reach `bytes` exactly, which can split a line: 400,000,000
        // bytes of the 6-byte "th*n\r\n" end in "th*n" without its line break.
        const qint64 n = std::min<qint64>(block.size(), bytes - written);
        if (file.write(block.constData(), n) != n) {
            return false;
        }
        written += n;
    }
    return true;
}

void Measure(const char* name, const std::function<qsizetype()>& read) {
    QElapsedTimer timer;
    timer.start();
    const qsizetype entries = read();
    // The peak belongs to the whole process, so a row can still show what an earlier read took.
    std::printf("%-34s %9.1f ms  %8lld entries  peak %7ld kB\n", name,
                double(timer.nsecsElapsed()) / 1e6, static_cast<long long>(entries),
                PeakKilobytes());
}

}  // namespace

int main(int argc, char** argv) {
    QCoreApplication application(argc, argv);
    QTemporaryDir dir;
    BenchWindows windows;
    HeadlessPlatform headless([](const QString&) {}, windows);
    headless.platform.programDir = dir.path();
    AppState app(headless.platform);

    const QString line = dir.filePath(QStringLiteral("line.txt"));
    if (!Generate(line, "x", 50LL * 1000 * 1000)) {
        std::fprintf(stderr, "cannot write into %s\n", qPrintable(dir.path()));
        return 1;
    }
    Measure("searches.txt, one 50 MB line", [&] { return ReadSavedSearches(line).size(); });
    QFile::remove(line);
    const QString searches = dir.filePath(QStringLiteral("searches.txt"));
    Generate(searches, "th*n\r\n", 400LL * 1000 * 1000);
    Measure("searches.txt, 400 MB of lines", [&] { return ReadSavedSearches(searches).size(); });
    QFile::remove(searches);

    Generate(dir.filePath(QStringLiteral("phonetics.txt")), "# a comment line of the rules\r\n",
             400LL * 1000 * 1000);
    Measure("phonetics.txt, 400 MB", [&] {
        LoadPronunciationRules(app);
        return app.pronunciation.rules.size();
    });
    QFile::remove(dir.filePath(QStringLiteral("phonetics.txt")));

    const QString bookmarks = dir.filePath(QStringLiteral("Lexiglide.bkm"));
    // A record is 32 bytes, so the file holds exactly 625,000 whole ones to compare the printed
    // entries with.
    Generate(bookmarks, "\"Label\",\"\",\"/t/a.txt\",\"123456\"\r\n", 20LL * 1000 * 1000);
    Measure("Lexiglide.bkm, 20 MB", [&] { return ReadBookmarkFile(bookmarks).records.size(); });
    return 0;
}
