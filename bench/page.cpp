// SPDX-License-Identifier: GPL-3.0-or-later
// Lays out every page of a long text in the Page presentation on the real main window
// (1920 × 1080, the default font) and prints how long a page takes.
//
//   bench_page [--check PAGES] [TEXT-FILE]
//
// Without a file a book-sized text of English-like words and paragraphs is made up. The first
// PAGES pages (5 by default) are also laid out by measuring after every fillWindowStep words,
// reflowed and with the line breaks kept, with steps 1 and 9, to show that the page breaks are
// the same and what measuring every time would cost.

#include "AppState.h"
#include "PeakMemory.h"
#include "engine/PageLayout.h"
#include "engine/PageText.h"
#include "engine/PresentationCommon.h"
#include "engine/Presentations.h"
#include "platform/qt/QtPlatform.h"
#include "ui/CellFont.h"
#include "ui/MainWindow.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QFontInfo>
#include <QRandomGenerator>

#include <algorithm>
#include <cstdio>
#include <vector>

namespace {

// Works through one text in two passes, the text coming from a file or from the seeded generator.
// The first pass calls LayOutPage twice for a page, with a measuring callback and then with a
// shaping one, compares the two results and carries the second one's position and length on to the
// next page. The second pass rewinds the session's reading position and calls PresentPage until
// the text ends, collecting milliseconds that Quantile sums up. The window is shown and tied to
// the application state through the Qt platform set before either pass starts, since the callbacks
// measure through that window.
QString MadeUpBook(qsizetype size) {
    static const char* const kWords[] = {"the",
                                         "of",
                                         "and",
                                         "to",
                                         "in",
                                         "a",
                                         "was",
                                         "he",
                                         "that",
                                         "it",
                                         "his",
                                         "her",
                                         "with",
                                         "as",
                                         "had",
                                         "for",
                                         "she",
                                         "on",
                                         "at",
                                         "by",
                                         "not",
                                         "be",
                                         "but",
                                         "from",
                                         "which",
                                         "you",
                                         "they",
                                         "were",
                                         "all",
                                         "this",
                                         "one",
                                         "would",
                                         "there",
                                         "have",
                                         "said",
                                         "been",
                                         "so",
                                         "their",
                                         "him",
                                         "could",
                                         "into",
                                         "what",
                                         "when",
                                         "more",
                                         "no",
                                         "out",
                                         "upon",
                                         "some",
                                         "little",
                                         "time",
                                         "very",
                                         "before",
                                         "great",
                                         "himself",
                                         "nothing",
                                         "towards",
                                         "morning",
                                         "afterwards",
                                         "understanding",
                                         "extraordinary",
                                         "nevertheless",
                                         "conversation",
                                         "gentleman",
                                         "everything",
                                         "immediately",
                                         "particularly",
                                         "circumstances",
                                         "uncomfortable",
                                         "characteristically",
                                         "Elizabeth",
                                         "London",
                                         "September",
                                         "1843",
                                         "twenty-seven",
                                         "well-known",
                                         "self-evident",
                                         "o'clock",
                                         "Mr.",
                                         "Mrs.",
                                         "St."};
    constexpr int kCount = sizeof(kWords) / sizeof(kWords[0]);
    // The fixed seed gives the same book on every run, so timings and page breaks can be compared
    // between builds.
    QRandomGenerator random(1843);
    QString text;
    // The loop tests the size before it adds a word, so the text can end a little past the wanted
    // size; the extra room spares a reallocation for that last word, its punctuation and the space
    // or line break.
    text.reserve(size + 200);
    int inSentence = 0;
    int inParagraph = 0;
    int sentenceLength = 8;
    while (text.size() < size) {
        QString word = QString::fromLatin1(kWords[random.bounded(kCount)]);
        // Zero words so far means this word opens a sentence: it gets its capital, and the
        // sentence a length of 4 to 23 words.
        if (inSentence == 0) {
            word[0] = word[0].toUpper();
            sentenceLength = 4 + random.bounded(20);
        }
        text += word;
        ++inSentence;
        // Resetting the word count does two jobs: it makes the next word a sentence opener, and it
        // tells the paragraph test below that a sentence has just ended. Commas are drawn in the
        // other branch, so one can't follow a full stop.
        if (inSentence >= sentenceLength) {
            text += random.bounded(6) == 0 ? QStringLiteral("?") : QStringLiteral(".");
            inSentence = 0;
            ++inParagraph;
        } else if (random.bounded(9) == 0) {
            text += QLatin1Char(',');
        }
        // The limit of 3 to 8 is drawn anew at each sentence end, so a paragraph can close after
        // its third sentence and must close by its eighth. With 3 sentences only a draw of 0
        // closes it; with 8 any draw does.
        if (inSentence == 0 && inParagraph >= 3 + int(random.bounded(6))) {
            text += QStringLiteral("\r\n\r\n");
            inParagraph = 0;
        } else if (random.bounded(11) == 0) {
            text += QStringLiteral("\r\n");  // a line break inside a paragraph, reflowed
        } else {
            text += QLatin1Char(' ');
        }
    }
    return text;
}

// The value below which the given share of the figures lie.
double Quantile(std::vector<double> v, double share) {
    // Reached when the text fills no more than one page, because the first page is left out of the
    // figures. Without this return, size() - 1 would wrap round and the index would lie outside
    // the vector.
    if (v.empty()) {
        return 0;
    }
    std::sort(v.begin(), v.end());
    // The index is cut down to a whole number: the median of 4 figures is the third smallest, and
    // a share of 0.99 of 200 figures takes index 198, the second largest. The minimum keeps a
    // share of 1 inside the vector.
    return v[std::min(v.size() - 1, static_cast<size_t>(share * double(v.size())))];
}

}  // namespace

int main(int argc, char** argv) {
    // Qt chooses its platform plugin while QApplication is constructed, so the variable has to be
    // set before that. A value already in the environment is kept, which lets the bench run on a
    // real screen.
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) {
        qputenv("QT_QPA_PLATFORM", "offscreen");
    }
    QApplication application(argc, argv);
    AddDefaultFace();  // the program's default face, as the program itself has it

    QString text;
    int checkPages = 5;
    const char* path = nullptr;
    for (int i = 1; i < argc; ++i) {
        if (QByteArray(argv[i]) == "--check" && i + 1 < argc) {
            // The increment consumes the number, so it isn't taken for a file name on the next
            // turn. Text that isn't a number gives 0, and with 0 pages the comparison is left out
            // and prints nothing.
            checkPages = QByteArray(argv[++i]).toInt();
        } else {
            path = argv[i];
        }
    }
    if (path != nullptr) {
        QFile file(QString::fromLocal8Bit(path));
        if (!file.open(QIODevice::ReadOnly)) {
            std::fprintf(stderr, "cannot read %s\n", path);
            return 1;
        }
        text = QString::fromUtf8(file.readAll());
    } else {
        text = MadeUpBook(1 << 20);
    }

    MainWindow window;
    window.resize(1920, 1080);
    window.show();
    // Handles the events that resizing and showing have queued, so the window has settled before
    // its size is read and text is measured in it.
    QApplication::processEvents();
    // The order matters: the platform set needs the window, the state needs the set's platform,
    // and only then can the window be attached to the state.
    QtPlatformSet qt(&window, window);
    AppState app(qt.platform);
    window.Attach(&app);
    app.session.currentText = text;
    app.session.textActive = true;

    const QFont font = CellHeightFont(app.settings.fontName, app.settings.fontSize);
    std::printf("text: %lld characters; window %d x %d; font %s (asked for %s), %d px\n",
                static_cast<long long>(text.size()), window.Width(), window.Height(),
                qPrintable(QFontInfo(font).family()), qPrintable(app.settings.fontName),
                app.settings.fontSize);

    // The same pages measured every time and by the search.
    const Rect rect = PageTextRect(app);
    const FontSpec displayFont = DisplayFont(app);
    // One way of laying out the checked pages: the label printed with its figures and the two
    // request fields that differ between the rows.
    struct Variant {
        const char* name;
        int step;
        bool keepLineBreaks;
    };
    const Variant variants[] = {{"step 1, reflowed", 1, false},
                                {"step 9, reflowed", 9, false},
                                {"step 1, line breaks kept", 1, true}};
    for (const Variant& v : variants) {
        int checked = 0;
        int differing = 0;
        double plainMs = 0;
        double searchMs = 0;
        qint64 plainMeasurements = 0;
        qint64 searchMeasurements = 0;
        // Every variant starts again at the beginning of the text with no previous page, so its
        // totals don't depend on the variant before it.
        int start = 0;
        int previousLength = 0;
        while (checked < checkPages && start < text.size()) {
            PageLayoutRequest r;
            r.text = &text;
            r.start = start;
            r.step = v.step;
            r.keepLineBreaks = v.keepLineBreaks;
            r.fontSize = displayFont.height;
            r.rectHeight = rect.Height();
            // Captures by reference, which is sound because the window, rectangle and font all
            // outlive the request, which is built anew for each page.
            r.measure = [&](const QString& t) {
                return window.MeasureWrapped(t, rect.Width(), displayFont);
            };
            QElapsedTimer t;
            t.start();
            // The last argument asks for a measurement at every step. This result is the reference
            // that the search has to match.
            const PageLayout plain = LayOutPage(r, previousLength, true);
            plainMs += t.nsecsElapsed() / 1e6;
            // What the presentation does: the page text shaped once, the end found by search.
            r.measure = nullptr;
            // The request is reused with just its callback exchanged, so both layouts see the same
            // text, start, step, font size and height. The lambda's own parameter hides the book's
            // text here: what gets shaped is the string handed to it.
            r.shape = [&](const QString& text) {
                return window.ShapeWrapped(text, rect.Width(), displayFont);
            };
            t.restart();
            const PageLayout fast = LayOutPage(r, previousLength);
            searchMs += t.nsecsElapsed() / 1e6;
            plainMeasurements += plain.measurements;
            searchMeasurements += fast.measurements;
            ++checked;
            // The number of measurements is left out of this comparison, as it is expected to
            // differ; the fields compared here are the ones that must agree.
            if (plain.pageText != fast.pageText || plain.position != fast.position ||
                plain.nextLineStart != fast.nextLineStart || plain.pageLength != fast.pageLength ||
                plain.words != fast.words || plain.lastFitPosition != fast.lastFitPosition) {
                ++differing;
            }
            // The next page follows from the search's result for both layouts. A page that differs
            // is therefore counted once and doesn't push the two ways apart on the pages after it.
            previousLength = fast.pageLength;
            start = fast.position;
        }
        // No page is checked when the text is empty or the count is 0, and the averages would then
        // divide by zero. The measurement averages are whole numbers: 37 over 5 pages prints as 7.
        if (checked > 0) {
            std::printf(
                "%s, %d pages: measuring every time %.1f ms and %lld measurements a page; "
                "shaped once, by search %.2f ms and %lld; pages that differ: %d\n",
                v.name, checked, plainMs / checked,
                static_cast<long long>(plainMeasurements / checked), searchMs / checked,
                static_cast<long long>(searchMeasurements / checked), differing);
        }
    }

    // Read after the comparison above, so the memory that took is already part of the first figure
    // and only growth beyond it shows in the second.
    const long peakBefore = PeakKilobytes();
    std::vector<double> pageMs;
    // A reference into the session, not a copy: the loop depends on PresentPage moving this same
    // position forward, and setting it to 0 starts the book from its beginning.
    int& position = app.session.readingPosition;
    position = 0;
    while (position < text.size()) {
        const int before = position;
        QElapsedTimer t;
        t.start();
        PresentPage(app, app.session.currentText, position);
        pageMs.push_back(t.nsecsElapsed() / 1e6);
        // A page that doesn't advance would be laid out again for ever. Its time has already been
        // recorded when the loop stops here.
        if (position <= before) {
            break;
        }
    }
    const long peakAfter = PeakKilobytes();
    // The first page also sets up the fonts; the figures are for the pages after it.
    const std::vector<double> later(pageMs.begin() + std::min<size_t>(1, pageMs.size()),
                                    pageMs.end());
    // With a single page the median, p99 and maximum print as 0 and only the first-page figure
    // carries a time.
    std::printf("pages %zu; ms per page: median %.2f, p99 %.2f, max %.2f (first page %.2f)\n",
                pageMs.size(), Quantile(later, 0.5), Quantile(later, 0.99),
                later.empty() ? 0.0 : *std::max_element(later.begin(), later.end()),
                pageMs.empty() ? 0.0 : pageMs.front());
    std::printf(
        "page stack: %d entries in use, %lld allocated; peak memory %ld kB before the "
        "pages, %ld kB after\n",
        app.page.pageStackTop, static_cast<long long>(app.page.pageStack.size()), peakBefore,
        peakAfter);
    return 0;
}
