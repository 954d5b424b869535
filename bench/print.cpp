// SPDX-License-Identifier: GPL-3.0-or-later
// Prints the first megabyte of a book into a PDF through the printer the program uses and tells
// how long preparing and sending the job took, beside the goal of a second and beside finding
// the pages alone, both measured in the same run.
//
//   bench_print [--check] [--runs N] [--pdf FILE] [BOOK [BYTES]]
//
// --pdf keeps the printed PDF in FILE, to compare the pages of two builds.
// Without BOOK a text of the shape of the King James Bible as commonly distributed as plain text
// is generated: numbered verses of old-fashioned words wrapped at 70 columns with CR LF, a blank
// line after each verse, a heading for every chapter. The pages are found by searching over the
// word ends; with --check the same page breaks are also found by measuring after every word, and
// the time that takes is printed beside.

#include "AppState.h"
#include "platform/headless/Headless.h"
#include "platform/qt/QtPrinter.h"
#include "settings/UiTextTable.h"
#include "tools/Printing.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>

#include <time.h>

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <vector>

namespace {

// Page breaks by measuring the page so far after every word.
QVector<PrintPage> WordByWord(const QString& text, Printer& printer) {
    QVector<PrintPage> pages;
    const qsizetype n = text.size();
    qsizetype pageStart = 0;
    for (qsizetype w = 0; w < n;) {
        qsizetype e = w;
        while (e < n && text[e] != QLatin1Char(' ') && text[e] != QLatin1Char('\n')) {
            ++e;
        }
        if (w > pageStart &&
            printer.MeasureWrapped(text.mid(pageStart, e - pageStart)) > printer.PageHeight()) {
            pages.append({pageStart, w - 1});
            pageStart = w;
        }
        if (e >= n - 1) {
            pages.append({pageStart, n});
            break;
        }
        w = e + 1;
    }
    return pages;
}

// Verses of the book's shape, `bytes` long (ASCII only, so bytes and characters agree).
QString VersesText(qint64 bytes) {
    static const char* const words[] = {
        "And",       "the",      "LORD",       "said",     "unto",      "Moses,",    "behold,",
        "I",         "will",     "send",       "thee",     "into",      "land",      "of",
        "Egypt;",    "and",      "thou",       "shalt",    "speak",     "all",       "that",
        "command",   "thee:",    "for",        "he",       "is",        "my",        "servant",
        "which",     "hath",     "done",       "these",    "things",    "in",        "sight",
        "people.",   "children", "Israel",     "went",     "up",        "out",       "house",
        "bondage,",  "with",     "a",          "mighty",   "hand",      "stretched", "arm.",
        "Wherefore", "ye",       "shall",      "know",     "God",       "your",      "fathers,",
        "brought",   "you",      "wilderness", "forty",    "years.",    "Then",      "answered",
        "Jesus",     "him,",     "Verily,",    "verily,",  "say",       "Except",    "man",
        "be",        "born",     "again,",     "cannot",   "see",       "kingdom",   "heaven.",
        "Blessed",   "are",      "meek:",      "they",     "inherit",   "earth.",    "But",
        "when",      "came",     "to",         "pass,",    "his",       "brethren",  "Jerusalem,",
        "city",      "David,",   "were",       "gathered", "together.",
    };
    const int count = static_cast<int>(std::size(words));
    quint32 seed = 12345;
    const auto next = [&seed](int range) {
        seed = seed * 1103515245u + 12345u;
        return static_cast<int>((seed >> 16) % static_cast<quint32>(range));
    };
    QString text;
    text.reserve(bytes + 200);
    for (int chapter = 1; text.size() < bytes; ++chapter) {
        if (chapter % 50 == 1) {
            text += QStringLiteral("\r\n\r\n\r\nThe Book of the Generations %1\r\n\r\n\r\n")
                        .arg(chapter / 50 + 1);
        }
        for (int verse = 1; verse <= 20 + next(30) && text.size() < bytes; ++verse) {
            QString line = QStringLiteral("%1:%2").arg(chapter).arg(verse);
            for (int w = 12 + next(50); w > 0; --w) {
                const char* word = words[next(count)];
                if (line.size() + 1 + qsizetype(std::strlen(word)) > 70) {
                    text += line + QStringLiteral("\r\n");
                    line = QString::fromLatin1(word);
                } else {
                    line += QLatin1Char(' ') + QString::fromLatin1(word);
                }
            }
            text += line + QStringLiteral(".\r\n\r\n");
        }
    }
    text.truncate(bytes);
    return text;
}

// The processor time of this process, which a busy machine lengthens less than the wall clock.
double CpuSeconds() {
    timespec t{};
    clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &t);
    return double(t.tv_sec) + t.tv_nsec / 1e9;
}

double Median(std::vector<double> v) {
    std::sort(v.begin(), v.end());
    return v[v.size() / 2];
}

}  // namespace

int main(int argc, char** argv) {
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) {
        qputenv("QT_QPA_PLATFORM", "offscreen");
    }
    QApplication application(argc, argv);
    QStringList args = application.arguments().mid(1);
    const bool check = args.removeAll(QStringLiteral("--check")) > 0;
    int runs = 3;
    if (const qsizetype at = args.indexOf(QStringLiteral("--runs"));
        at >= 0 && at + 1 < args.size()) {
        runs = std::max(1, args[at + 1].toInt());
        args.remove(at, 2);
    }
    QString keep;
    if (const qsizetype at = args.indexOf(QStringLiteral("--pdf"));
        at >= 0 && at + 1 < args.size()) {
        keep = args[at + 1];
        args.remove(at, 2);
    }
    const qint64 bytes = args.size() > 1 ? args[1].toLongLong() : 1 << 20;
    QString text;
    if (args.isEmpty()) {
        text = VersesText(bytes);
        std::printf("book: generated verses, %lld bytes\n", static_cast<long long>(bytes));
    } else {
        QFile book(args[0]);
        if (!book.open(QIODevice::ReadOnly)) {
            std::fprintf(stderr,
                         "usage: bench_print [--check] [--runs N] [--pdf FILE] [BOOK [BYTES]]\n"
                         "cannot read %s\n",
                         qPrintable(args[0]));
            return 1;
        }
        text = QString::fromUtf8(book.read(bytes));
        std::printf("book: %s, first %lld bytes\n", qPrintable(args[0]),
                    static_cast<long long>(bytes));
    }

    QTemporaryDir dir;
    const QString pdf = keep.isEmpty() ? dir.filePath(QStringLiteral("book.pdf")) : keep;
    NoProgramWindows windows;
    HeadlessPlatform headless([](const QString&) {}, windows);
    QtPrinter printer(pdf);
    headless.platform.printer = &printer;
    AppState app(headless.platform);
    app.uiText.StoreBuiltInTexts();
    app.settings.mode = 1;
    app.session.currentText = text;

    // Printing and finding the pages alone take turns, so that both see the same machine.
    std::vector<double> printing;
    std::vector<double> paginating;
    std::vector<double> printingCpu;
    std::vector<double> paginatingCpu;
    qsizetype pageCount = 0;
    int measures = 0;
    for (int run = 0; run < runs; ++run) {
        headless.answers.Push(QStringLiteral("yes"));
        QElapsedTimer timer;
        timer.start();
        double cpu = CpuSeconds();
        PrintText(app);
        printing.push_back(timer.nsecsElapsed() / 1e9);
        printingCpu.push_back(CpuSeconds() - cpu);

        printer.BeginJob(app.settings.printFontName, app.settings.printFontSize, {});
        printer.PrepareText(text);
        measures = 0;
        timer.restart();
        cpu = CpuSeconds();
        const auto pages = PaginateText(
            text, printer.PageHeight(),
            [&](qsizetype start, qsizetype end) {
                ++measures;
                return printer.MeasureWrapped(text.mid(start, end - start));
            },
            [] { return true; });
        paginating.push_back(timer.nsecsElapsed() / 1e9);
        paginatingCpu.push_back(CpuSeconds() - cpu);
        pageCount = pages->size();
        printer.KillJob();
    }
    const auto range = [](const std::vector<double>& v) {
        return QStringLiteral("%1 s (%2 to %3 over %4 runs)")
            .arg(Median(v), 0, 'f', 3)
            .arg(*std::min_element(v.begin(), v.end()), 0, 'f', 3)
            .arg(*std::max_element(v.begin(), v.end()), 0, 'f', 3)
            .arg(v.size());
    };
    std::printf("%lld characters, %lld pages, %.1f MB of PDF, %d measurements (%.1f a page)\n",
                static_cast<long long>(text.size()), static_cast<long long>(pageCount),
                QFileInfo(pdf).size() / 1e6, measures,
                double(measures) / std::max<qsizetype>(1, pageCount));
    std::printf("printing to PDF (prepare and send): %s, processor %s\n",
                qPrintable(range(printing)), qPrintable(range(printingCpu)));
    std::printf("finding the pages alone:            %s, processor %s\n",
                qPrintable(range(paginating)), qPrintable(range(paginatingCpu)));
    std::printf("goal: printing under 1.000 s (median): %s; printing is %.2f x finding the pages\n",
                Median(printing) < 1.0 ? "met" : "NOT met", Median(printing) / Median(paginating));

    if (check) {
        printer.BeginJob(app.settings.printFontName, app.settings.printFontSize, {});
        printer.PrepareText(text);
        const auto pages = PaginateText(
            text, printer.PageHeight(),
            [&](qsizetype start, qsizetype end) {
                return printer.MeasureWrapped(text.mid(start, end - start));
            },
            [] { return true; });
        QElapsedTimer timer;
        timer.start();
        const QVector<PrintPage> slow = WordByWord(text, printer);
        std::printf("measuring after every word: %.3f s, same page breaks: %s\n",
                    timer.nsecsElapsed() / 1e9, slow == *pages ? "yes" : "NO");
        printer.KillJob();
    }
    return 0;
}
