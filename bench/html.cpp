// SPDX-License-Identifier: GPL-3.0-or-later
// Converts a large HTML document in each of its readings (from UTF-8 bytes to UTF-8 and to
// UTF-16, and from the decoded text), checks that they agree, and prints the speed and the peak
// memory.
// usage: bench_html [FILE...]   (without FILE, a 64 MB page of typical markup is generated)

#include "AppState.h"
#include "Percentile.h"
#include "base/TextCodec.h"
#include "platform/headless/Headless.h"
#include "sources/HtmlToText.h"
#include "web/Download.h"

#include <QByteArray>
#include <QElapsedTimer>
#include <QFile>
#include <QStringList>

#include <sys/resource.h>

#include <unistd.h>
#include <cstdio>
#include <vector>

namespace {

QByteArray GeneratePage(qsizetype target) {
    // One block mixes named and numeric entities, links, a comment, an image, a table, a list, a
    // script with a bare `<` in it, and Greek and Japanese letters, so repeating it exercises all
    // of these at an even rate.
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
    // Whole blocks are appended until the target is reached, so the page can pass it by almost one
    // block; the 64 spare bytes hold the closing tags, and the buffer need not grow.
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
    // The second field counts resident pages, hence the page size: 1000 pages of 4096 bytes give
    // 4000 kB. A failed read gives 0, and the growth printed later is then counted from zero.
    return fields.size() > 1 ? fields[1].toLong() * (sysconf(_SC_PAGESIZE) / 1024) : 0;
}

long PeakKilobytes() {
    rusage usage{};
    getrusage(RUSAGE_SELF, &usage);
    // Linux gives this in kilobytes, and it does not fall when memory is freed, so with several
    // files a later one's figure includes the peaks of those before it.
    return usage.ru_maxrss;
}

// One conversion's result, to see that every reading gives the same.
struct Result {
    double seconds = -1;
    // Stays false when the reading declined the input or was not run at all.
    bool converted = false;
    QString text;
    QByteArray utf8Text;  // decoded into text after the timing
    QString title;
    QStringList links;
};

// Builds a new platform and app for each call, so no title or link numbers carry over between
// readings. The timer covers just `convert`, which puts its output in either `text` or `utf8Text`
// and returns whether it converted.
template <typename Convert>
Result Convert1(Convert&& convert) {
    NoProgramWindows windows;
    HeadlessPlatform headless([](const QString&) {}, windows);
    AppState app(headless.platform);
    SetPageAddress(app.web, QStringLiteral("http://host.example/docs/index.html"));
    Result r;
    QElapsedTimer timer;
    timer.start();
    r.converted = convert(app, r);
    r.seconds = double(timer.nsecsElapsed()) / 1e9;
    // A null `utf8Text` means that the reading wrote `text` itself. Otherwise the bytes are
    // decoded here, outside the timing, and dropped so that the result holds one copy of the
    // output.
    if (!r.utf8Text.isNull()) {
        r.text = QString::fromUtf8(r.utf8Text);
        r.utf8Text = QByteArray();
    }
    r.title = app.session.pageTitle;
    // Link numbers start at 1 and `nextLinkNumber` is one past the last: at 4, links 1, 2 and 3
    // are copied. The copy is needed because the app ends with this call.
    for (int n = 1; n < app.links.nextLinkNumber; ++n) {
        r.links.append(app.links.At(n));
    }
    return r;
}

bool Same(const Result& a, const Result& b) {
    return a.text == b.text && a.title == b.title && a.links == b.links;
}

// With five runs the median is the third smallest time: ceil(0.5 x 5) - 1 = index 2.
constexpr int kRuns = 5;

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
    // Input that is not valid UTF-8 skips both readings from bytes; just the decoded text is then
    // converted and timed.
    const bool utf8 = QByteArrayView(bytes).isValidUtf8();
    const QString html = DecodeFileBytes(bytes);

    // The memory of one conversion from the decoded text, before any other.
    const long beforeKilobytes = CurrentKilobytes();
    // The result is discarded at once. The bytes and the decoded text are already in memory by
    // now, so they belong to the baseline and not to the conversion's growth.
    Convert1([&](AppState& app, Result& result) {
        result.text = HtmlToText(app, html);
        return true;
    });
    // Read before the timed runs, whose kept results would otherwise raise the peak.
    const long peakKilobytes = PeakKilobytes();

    // Interleaved runs of the three readings: straight from the bytes to UTF-8 (the html
    // command's), from the bytes to UTF-16 (opening a file), and from the decoded text.
    std::vector<double> toUtf8;
    std::vector<double> toUtf16;
    std::vector<double> fromUtf16;
    // Results of the first run, in the order UTF-8, UTF-16, decoded text. Later runs add their
    // times alone, and their output is freed at the end of each pass.
    Result first[3];
    for (int run = 0; run < kRuns; ++run) {
        Result r[3];
        if (utf8) {
            r[0] = Convert1([&](AppState& app, Result& result) {
                // The type of the last argument picks the output: a QByteArray here for UTF-8, a
                // QString below for UTF-16.
                return HtmlToTextFromUtf8(app, bytes, result.utf8Text);
            });
            r[1] = Convert1([&](AppState& app, Result& result) {
                return HtmlToTextFromUtf8(app, bytes, result.text);
            });
            toUtf8.push_back(r[0].seconds);
            toUtf16.push_back(r[1].seconds);
        }
        r[2] = Convert1([&](AppState& app, Result& result) {
            result.text = HtmlToText(app, html);
            return true;
        });
        fromUtf16.push_back(r[2].seconds);
        if (run == 0) {
            for (int i = 0; i < 3; ++i) {
                first[i] = std::move(r[i]);
            }
        }
    }
    // The reading from decoded text is the reference because it runs whatever the encoding of the
    // input.
    const Result& reference = first[2];
    std::printf("%s\n", path != nullptr ? path : "(generated page)");
    std::printf("input        %.1f MB (%lld characters), %d runs (medians)\n", inputBytes / 1e6,
                static_cast<long long>(html.size()), kRuns);
    std::printf("output       %lld characters, %lld links\n",
                static_cast<long long>(reference.text.size()),
                static_cast<long long>(reference.links.size()));
    const double seconds = Percentile(fromUtf16, 50);
    // Speeds are counted in input bytes for all three readings, so they compare directly: 67.1 MB
    // in 0.5 s is 134.2 MB/s.
    std::printf("from UTF-16  %.1f MB/s (%.4f s)\n", inputBytes / 1e6 / seconds, seconds);
    bool same = true;
    if (utf8) {
        const char* names[2] = {"UTF-8 to UTF-8 ", "UTF-8 to UTF-16"};
        const std::vector<double>* times[2] = {&toUtf8, &toUtf16};
        for (int i = 0; i < 2; ++i) {
            const double s = Percentile(*times[i], 50);
            const bool converted = first[i].converted;
            // A reading that declined has no output to compare, so it does not count as a
            // difference; just a finished conversion that disagrees with the reference turns
            // `same` false.
            const bool equal = !converted || Same(first[i], reference);
            same = same && equal;
            std::printf("%s %.1f MB/s (%.4f s)%s\n", names[i], inputBytes / 1e6 / s, s,
                        !converted ? ", declined: converted from UTF-16"
                                   : (equal ? ", the same result" : ", A DIFFERENT RESULT"));
        }
    }

    // Memory is printed in units of 1024 x 1024 bytes but the input in millions of bytes, so the
    // ratio is worked out from bytes and differs slightly from dividing the two printed figures.
    std::printf("peak memory  %.1f MB = %.2f x input (of the whole run so far)\n",
                double(peakKilobytes) / 1024.0, double(peakKilobytes) * 1024.0 / inputBytes);
    std::printf("conversion   %.1f MB = %.2f x input above the %.1f MB resident before it\n",
                double(peakKilobytes - beforeKilobytes) / 1024.0,
                double(peakKilobytes - beforeKilobytes) * 1024.0 / inputBytes,
                double(beforeKilobytes) / 1024.0);
    // False here means that two readings disagreed, so the caller gets the same answer as for an
    // unreadable file.
    return same;
}

}  // namespace

int main(int argc, char** argv) {
    if (argc < 2) {
        return Measure(nullptr) ? 0 : 2;
    }
    bool ok = true;
    for (int i = 1; i < argc; ++i) {
        // `Measure` stands left of `&&` so that the remaining files are still converted after one
        // has failed; the other order would skip them.
        ok = Measure(argv[i]) && ok;
    }
    return ok ? 0 : 2;
}
