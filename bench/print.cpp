// SPDX-License-Identifier: GPL-3.0-or-later
// Prints the first megabyte of a book into a PDF through the printer the program uses and tells
// how long preparing the pages and sending the job took.
//
//   bench_print BOOK [BYTES]
//
// The pages are found by searching over the word ends; with --check the same page breaks are
// also found by measuring after every word, and the time that takes is printed beside.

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

#include <cstdio>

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

}  // namespace

int main(int argc, char** argv) {
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) {
        qputenv("QT_QPA_PLATFORM", "offscreen");
    }
    QApplication application(argc, argv);
    QStringList args = application.arguments().mid(1);
    const bool check = args.removeAll(QStringLiteral("--check")) > 0;
    if (args.isEmpty()) {
        std::fprintf(stderr, "usage: bench_print [--check] BOOK [BYTES]\n");
        return 2;
    }
    QFile book(args[0]);
    if (!book.open(QIODevice::ReadOnly)) {
        std::fprintf(stderr, "cannot read %s\n", qPrintable(args[0]));
        return 1;
    }
    const qint64 bytes = args.size() > 1 ? args[1].toLongLong() : 1 << 20;
    const QString text = QString::fromUtf8(book.read(bytes));

    QTemporaryDir dir;
    const QString pdf = dir.filePath(QStringLiteral("book.pdf"));
    NoProgramWindows windows;
    HeadlessPlatform headless([](const QString&) {}, windows);
    QtPrinter printer(pdf);
    headless.platform.printer = &printer;
    AppState app(headless.platform);
    app.uiText.StoreBuiltInTexts();
    app.settings.mode = 1;
    app.session.currentText = text;
    headless.answers.Push(QStringLiteral("yes"));

    QElapsedTimer timer;
    timer.start();
    PrintText(app);
    const double seconds = timer.nsecsElapsed() / 1e9;
    std::printf("printed %lld characters into %.1f MB of PDF in %.3f s (prepare and send)\n",
                static_cast<long long>(text.size()), QFileInfo(pdf).size() / 1e6, seconds);

    printer.BeginJob(app.settings.printFontName, app.settings.printFontSize);
    timer.restart();
    int measures = 0;
    const auto pages = PaginateText(
        text, printer.PageHeight(),
        [&](qsizetype start, qsizetype end) {
            ++measures;
            return printer.MeasureWrapped(text.mid(start, end - start));
        },
        [] { return true; });
    const double prepare = timer.nsecsElapsed() / 1e9;
    std::printf("pages: %lld, prepared in %.3f s with %d measurements (%.1f a page)\n",
                static_cast<long long>(pages->size()), prepare, measures,
                double(measures) / std::max<qsizetype>(1, pages->size()));
    if (check) {
        timer.restart();
        const QVector<PrintPage> slow = WordByWord(text, printer);
        std::printf("measuring after every word: %.3f s, same page breaks: %s\n",
                    timer.nsecsElapsed() / 1e9, slow == *pages ? "yes" : "NO");
    }
    printer.KillJob();
    return 0;
}
