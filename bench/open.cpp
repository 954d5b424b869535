// SPDX-License-Identifier: GPL-3.0-or-later
// Opens large files through OpenFile on the headless platform and prints how fast each is read
// and how long it takes until the first unit is on screen (or, when no presentation is built
// into this version, until the text has been handed to the presentation).
//
//   bench_open [FILE] [MODE]     FILE: a file to open, MODE: 1..5 (default 1)
//
// Without FILE it generates, in one run, 100 MB of ASCII text, 100 MB of UTF-8 text of which 8 %
// of the characters are not ASCII, and a 100 MB HTML page, and opens each in One Word and Page:
// the UTF-8 text beside the ASCII one, the page beside the `html` command's conversion of the
// same file (straight from its mapped bytes).

#include "AppState.h"
#include "commands/Startup.h"
#include "platform/headless/Headless.h"
#include "sources/HtmlToText.h"
#include "sources/OpenFile.h"
#include "web/Download.h"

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

bool Generate(const QString& path, const QByteArray& head, const QByteArray& unit,
              const QByteArray& tail, qint64 bytes) {
    QFile file(path);
    if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate)) {
        return false;
    }
    QByteArray block;
    while (block.size() < (1 << 20)) {
        block += unit;
    }
    file.write(head);
    for (qint64 written = head.size() + tail.size(); written < bytes;) {
        const qint64 n = std::min<qint64>(block.size(), bytes - written);
        file.write(block.constData(), n);
        written += n;
    }
    file.write(tail);
    return true;
}

// 72 characters a line, 6 of them (8.3 %) not ASCII: two of two bytes, three of three, one of
// four.
const QByteArray kUtf8Line =
    "The quick brown fox, caf\xc3\xa9 na\xc3\xafve \xe2\x80\x9cquoted\xe2\x80\x9d words "
    "\xe2\x80\x94 \xf0\x9f\x98\x80 jumps over the dog.\r\n";
// About the same line in ASCII.
const QByteArray kAsciiLine =
    "The quick brown fox, cafe naive \"quoted\" words -- :) jumps over the dog.\r\n";

const QByteArray kHtmlHead =
    "<html><head><title>Benchmark page</title>"
    "<style type=\"text/css\">p { margin: 0 }</style></head><body>\n";
const QByteArray kHtmlBlock =
    "<div class=\"article\">\n<h2 id=\"s\">A section heading</h2>\n"
    "<p>Reading at a steady pace, the text flows past &mdash; word by word &amp; line by "
    "line. Caf&eacute; prices rose 5&#37; this year, said the report&#8217;s authors.\n"
    "See <a href=\"/wiki/Page_one\" title=\"Page one\">page one</a> and "
    "<a href=\"chapter2.html\">chapter two</a> for more.</p>\n"
    "<!-- navigation comment -->\n"
    "<img src=\"images/figure.png\" alt=\"A figure\" width=\"200\">\n"
    "<table><tr><td>Name</td><td>Value</td></tr><tr><td>Alpha</td><td>1.5</td></tr>"
    "</table>\n<ul><li>First item</li><li>Second item</li></ul>\n"
    "<script type=\"text/javascript\">var x = 1 < 2; document.write(x);</script>\n"
    "<p>\xce\x95\xce\xbb\xce\xbb\xce\xb7\xce\xbd\xce\xb9\xce\xba\xce\xac, "
    "\xe6\x97\xa5\xe6\x9c\xac\xe8\xaa\x9e and plain ASCII text mixed in one paragraph.</p>\n"
    "</div>\n";
const QByteArray kHtmlTail = "</body></html>\n";

struct Figures {
    double readMs;
    double firstUnitMs;
};

double Median(std::vector<double> v) {
    std::sort(v.begin(), v.end());
    return v[v.size() / 2];
}

// Opens `path` in `mode` (interleaved runs are the caller's); one run's figures.
Figures OpenOnce(const QString& path, int mode, const QString& programDir, QString& missing) {
    QElapsedTimer timer;
    qint64 firstShowNs = -1;
    BenchWindows windows;
    HeadlessPlatform headless(
        [&](const QString& line) {
            if (firstShowNs < 0 && line.section(QLatin1Char(' '), 1, 1) == QLatin1String("show")) {
                firstShowNs = timer.nsecsElapsed();
            }
        },
        windows);
    Platform& platform = headless.platform;
    platform.findProgram = [](const QString& name) { return QStandardPaths::findExecutable(name); };
    platform.programDir = programDir;
    platform.workingDir = QDir::currentPath();
    AppState app(platform);
    FormLoad(app);
    app.settings.mode = mode;
    app.session.currentFilePath = path;

    timer.start();
    QString text;
    if (ReadWholeFile(app, text) != ReadResult::Read) {
        std::fprintf(stderr, "cannot read %s\n", qPrintable(path));
        std::exit(1);
    }
    const double readMs = double(timer.nsecsElapsed()) / 1e6;
    text.clear();

    timer.restart();
    OpenFile(app);
    const qint64 endNs = timer.nsecsElapsed();
    missing = windows.missing;
    return {readMs, double(firstShowNs >= 0 ? firstShowNs : endNs) / 1e6};
}

// The `html` command's conversion: the mapped file, converted from its UTF-8 bytes.
double HtmlCommandMs(const QString& path) {
    QElapsedTimer timer;
    timer.start();
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) {
        return -1;
    }
    const uchar* mapped = file.map(0, file.size());
    if (mapped == nullptr) {
        return -1;
    }
    const QByteArrayView bytes(reinterpret_cast<const char*>(mapped), file.size());
    NoProgramWindows windows;
    HeadlessPlatform headless([](const QString&) {}, windows);
    AppState app(headless.platform);
    QByteArray text;
    if (!bytes.isValidUtf8() || !HtmlToTextFromUtf8(app, bytes, text)) {
        return -1;
    }
    return double(timer.nsecsElapsed()) / 1e6;
}

constexpr int kRuns = 5;

}  // namespace

int main(int argc, char** argv) {
    QCoreApplication application(argc, argv);
    QTemporaryDir dir;
    QString missing;
    if (argc > 1) {
        const QString path = QString::fromLocal8Bit(argv[1]);
        const int mode = argc > 2 ? std::atoi(argv[2]) : 1;
        std::vector<double> read;
        std::vector<double> shown;
        for (int run = 0; run < kRuns; ++run) {
            const Figures f = OpenOnce(path, mode, dir.path(), missing);
            read.push_back(f.readMs);
            shown.push_back(f.firstUnitMs);
        }
        const double megabytes = double(QFile(path).size()) / 1e6;
        std::printf("file: %.1f MB, mode %d, %d runs (median)\n", megabytes, mode, kRuns);
        std::printf("read and decode: %.1f ms = %.0f MB/s\n", Median(read),
                    megabytes / (Median(read) / 1000.0));
        std::printf("open to first unit: %.1f ms\n", Median(shown));
    } else {
        constexpr qint64 kBytes = 100LL * 1000 * 1000;
        const QString ascii = dir.filePath(QStringLiteral("ascii.txt"));
        const QString utf8 = dir.filePath(QStringLiteral("utf8.txt"));
        const QString html = dir.filePath(QStringLiteral("page.html"));
        if (!Generate(ascii, {}, kAsciiLine, {}, kBytes) ||
            !Generate(utf8, {}, kUtf8Line, {}, kBytes) ||
            !Generate(html, kHtmlHead, kHtmlBlock, kHtmlTail, kBytes)) {
            std::fprintf(stderr, "cannot write the files\n");
            return 1;
        }
        struct Row {
            const char* what;
            QString path;
            int mode;
            std::vector<double> read, shown;
        } rows[] = {
            {"ASCII text, One Word", ascii, 1, {}, {}},
            {"UTF-8 text (8 % not ASCII), One Word", utf8, 1, {}, {}},
            {"HTML page, One Word", html, 1, {}, {}},
            {"HTML page, Page", html, 4, {}, {}},
        };
        std::vector<double> command;
        // Interleaved, so that a busy moment of the machine falls on every row alike.
        for (int run = 0; run < kRuns; ++run) {
            for (Row& row : rows) {
                const Figures f = OpenOnce(row.path, row.mode, dir.path(), missing);
                row.read.push_back(f.readMs);
                row.shown.push_back(f.firstUnitMs);
            }
            command.push_back(HtmlCommandMs(html));
        }
        std::printf("100 MB files, %d interleaved runs (medians); open to the first unit shown\n",
                    kRuns);
        for (const Row& row : rows) {
            std::printf("  %-38s read+decode %6.1f ms   first unit %6.1f ms\n", row.what,
                        Median(row.read), Median(row.shown));
        }
        const double asciiMs = Median(rows[0].shown);
        std::printf("UTF-8 text: %.1f ms beside ASCII %.1f ms (%.2f x; goal < 220 ms, 1.1 x)\n",
                    Median(rows[1].shown), asciiMs, Median(rows[1].shown) / asciiMs);
        std::printf(
            "HTML page: One Word %.1f ms, Page %.1f ms beside the html command's "
            "conversion %.1f ms (goal < 300 ms)\n",
            Median(rows[2].shown), Median(rows[3].shown), Median(command));
    }
    if (!missing.isEmpty()) {
        std::printf("(this version has no %s: timed up to the hand-over)\n", qPrintable(missing));
    }
    return 0;
}
