// SPDX-License-Identifier: GPL-3.0-or-later
// Converts a large HTML document and prints the speed and the peak memory.
// usage: bench_html [FILE...]   (without FILE, a 64 MB page of typical markup is generated)

#include "AppState.h"
#include "base/TextCodec.h"
#include "platform/headless/Headless.h"
#include "sources/HtmlToText.h"
#include "web/Download.h"

#include <QByteArray>
#include <QElapsedTimer>
#include <QFile>

#include <sys/resource.h>

#include <unistd.h>
#include <cstdio>

namespace {

QByteArray GeneratePage(qsizetype target) {
    const QByteArray block =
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
        "<p>Ελληνικά, 日本語 and plain ASCII text mixed in one paragraph of the page.</p>\n"
        "</div>\n";
    QByteArray page =
        "<html><head><title>Benchmark page</title>"
        "<style type=\"text/css\">p { margin: 0 }</style></head><body>\n";
    page.reserve(target + block.size() + 64);
    while (page.size() < target) {
        page += block;
    }
    page += "</body></html>\n";
    return page;
}

// The resident memory now, from /proc.
long CurrentKilobytes() {
    QFile statm(QStringLiteral("/proc/self/statm"));
    if (!statm.open(QIODevice::ReadOnly)) {
        return 0;
    }
    const QList<QByteArray> fields = statm.readAll().split(' ');
    return fields.size() > 1 ? fields[1].toLong() * (sysconf(_SC_PAGESIZE) / 1024) : 0;
}

long PeakKilobytes() {
    rusage usage{};
    getrusage(RUSAGE_SELF, &usage);
    return usage.ru_maxrss;
}

// Converts one document and prints its figures; false when it cannot be read.
bool Measure(const char* path) {
    QByteArray bytes;
    if (path != nullptr) {
        QFile file(QString::fromLocal8Bit(path));
        if (!file.open(QIODevice::ReadOnly)) {
            std::fprintf(stderr, "bench_html: cannot read %s\n", path);
            return false;
        }
        bytes = file.readAll();
    } else {
        bytes = GeneratePage(qsizetype(64) * 1024 * 1024);
    }
    const double inputBytes = double(bytes.size());

    // Straight from the bytes, as the html command converts UTF-8 files.
    double bytesSeconds = -1;
    bool fromBytes = false;
    if (QByteArrayView(bytes).isValidUtf8()) {
        NoProgramWindows windows;
        HeadlessPlatform headless([](const QString&) {}, windows);
        AppState app(headless.platform);
        SetPageAddress(app.web, QStringLiteral("http://host.example/docs/index.html"));
        QByteArray text;
        QElapsedTimer timer;
        timer.start();
        fromBytes = HtmlToTextFromUtf8(app, bytes, text);
        bytesSeconds = double(timer.nsecsElapsed()) / 1e9;
    }

    QString html = DecodeFileBytes(bytes);
    bytes = QByteArray();
    const long beforeKilobytes = CurrentKilobytes();

    NoProgramWindows windows;
    HeadlessPlatform headless([](const QString&) {}, windows);
    AppState app(headless.platform);
    SetPageAddress(app.web, QStringLiteral("http://host.example/docs/index.html"));

    QElapsedTimer timer;
    timer.start();
    const QString text = HtmlToText(app, html);
    const double seconds = double(timer.nsecsElapsed()) / 1e9;
    const long peakKilobytes = PeakKilobytes();

    std::printf("%s\n", path != nullptr ? path : "(generated page)");
    std::printf("input        %.1f MB (%lld characters)\n", inputBytes / 1e6,
                static_cast<long long>(html.size()));
    std::printf("output       %lld characters, %d links\n", static_cast<long long>(text.size()),
                app.links.nextLinkNumber - 1);
    std::printf("from UTF-16  %.1f MB/s (%.4f s)\n", inputBytes / 1e6 / seconds, seconds);
    if (bytesSeconds >= 0) {
        std::printf("from UTF-8   %.1f MB/s (%.4f s)%s\n", inputBytes / 1e6 / bytesSeconds,
                    bytesSeconds, fromBytes ? "" : ", declined: converted from UTF-16");
    }
    std::printf("peak memory  %.1f MB = %.2f x input (of the whole run so far)\n",
                double(peakKilobytes) / 1024.0, double(peakKilobytes) * 1024.0 / inputBytes);
    std::printf("conversion   %.1f MB = %.2f x input above the %.1f MB resident before it\n",
                double(peakKilobytes - beforeKilobytes) / 1024.0,
                double(peakKilobytes - beforeKilobytes) * 1024.0 / inputBytes,
                double(beforeKilobytes) / 1024.0);
    return true;
}

}  // namespace

int main(int argc, char** argv) {
    if (argc < 2) {
        return Measure(nullptr) ? 0 : 2;
    }
    bool ok = true;
    for (int i = 1; i < argc; ++i) {
        ok = Measure(argv[i]) && ok;
    }
    return ok ? 0 : 2;
}
