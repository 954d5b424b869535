// SPDX-License-Identifier: GPL-3.0-or-later
// Reads the text of a long PDF the way the program opens one (every page's text, then the pages
// joined) and times the platform's own converter, pdftotext, on the same file beside it.
//
//   bench_pdf [FILE.pdf]    a book of 954 pages is printed to FILE first when there is none
//                           (without FILE, to a temporary one)

#include "sources/Pdf.h"
#include "platform/qt/PdfReader.h"

#include <QElapsedTimer>
#include <QFile>
#include <QGuiApplication>
#include <QPageSize>
#include <QPainter>
#include <QPdfWriter>
#include <QProcess>
#include <QRandomGenerator>
#include <QStandardPaths>
#include <QTemporaryDir>

#include <poppler-qt6.h>

#include <algorithm>
#include <cstdio>
#include <vector>

namespace {

// Makes sure there is a PDF to read, then takes turns over five runs between the program's reader
// and pdftotext, so that both meet the same state of the machine. PrintBook supplies the file if
// it doesn't exist, and the last run's joined text is compared with what OneByOne gets from a
// separate Poppler document, outside the timings. Median reduces the runs to the figures printed.
// A failure to write, read or convert ends the program with status 1, while a missing pdftotext
// only drops the comparison.
constexpr int kPages = 954;

// Pages of a book set in one proportional face: lines of words of every length, with
// paragraphs, hyphenated line ends and a few ligatures, as a typeset book has them.
bool PrintBook(const QString& path) {
    QPdfWriter writer(path);
    writer.setPageSize(QPageSize(QPageSize::A5));
    // Set before the width, height and font metrics are taken, as all of them are counted in dots
    // of this resolution. At 300 dots an inch the 10 point face is about 42 dots high.
    writer.setResolution(300);
    writer.setTitle(QStringLiteral("A long book"));
    QPainter painter(&writer);
    // The painter isn't active when the writer couldn't open the file, for instance in a folder
    // that can't be written.
    if (!painter.isActive()) {
        return false;
    }
    QFont face(QStringLiteral("DejaVu Serif"));
    face.setPointSizeF(10);
    painter.setFont(face);
    const QFontMetrics metrics = painter.fontMetrics();
    // Each piece of the literal but the last ends in a space; without it the words on both sides
    // of the join would become one.
    const QStringList words = QStringLiteral(
                                  "the of and to in that he shall unto for his I a they be is "
                                  "him not them it with all thou thy which was my said their "
                                  "have will were are out when this upon man ye by as so "
                                  "people came house children land before king God hand Lord "
                                  "\u201cwhither\u201d \u2014 offering fifty affliction "
                                  "Jerusalem wilderness generations congregation")
                                  .split(QLatin1Char(' '));
    // A fixed seed, so the book printed has the same words each time.
    QRandomGenerator random(954);
    const int width = writer.width();
    const int lineHeight = metrics.lineSpacing();
    // One line is held back for the page number. With a height of 2000 and lines of 50 this gives
    // 39 lines of text, the last on baseline 1950, and the number on baseline 2000.
    const int lines = writer.height() / lineHeight - 1;
    for (int page = 0; page < kPages; ++page) {
        // The writer already stands on a first page when painting begins; a new page there would
        // leave a blank one in front.
        if (page > 0) {
            writer.newPage();
        }
        for (int l = 0; l < lines; ++l) {
            QString line;
            while (true) {
                const QString& word = words[int(random.bounded(qsizetype(words.size())))];
                const QString next = line.isEmpty() ? word : line + QLatin1Char(' ') + word;
                // The word that no longer fits ends the line and isn't carried over. About one
                // time in five, if it has more than 5 characters, its first three stay with a
                // hyphen: "wilderness" leaves "wil-".
                if (metrics.horizontalAdvance(next) > width) {
                    if (random.bounded(5) == 0 && word.size() > 5) {
                        line += QLatin1Char(' ') + word.left(3) + QLatin1Char('-');
                    }
                    break;
                }
                line = next;
            }
            if (random.bounded(12) == 0) {
                line += QLatin1Char('.');
            }
            painter.drawText(0, (l + 1) * lineHeight, line);
        }
        painter.drawText(width / 2, (lines + 1) * lineHeight, QString::number(page + 1));
    }
    // Ending the painter finishes the PDF, which has to happen before anyone reads it.
    return painter.end();
}

// The pages' text read one after another through one document, as a check on the reading.
QString OneByOne(const QString& path) {
    const std::unique_ptr<Poppler::Document> document = Poppler::Document::load(path);
    QStringList pages;
    // A document that fails to load gives no pages, so the comparison is then made with the join
    // of an empty list.
    for (int i = 0; document && i < document->numPages(); ++i) {
        const std::unique_ptr<Poppler::Page> page = document->page(i);
        // A page that can't be had still adds an empty string, which keeps the later pages at
        // their own places in the list.
        pages.append(page ? page->text(QRectF()) : QString());
    }
    return JoinPdfPages(pages);
}

double Median(std::vector<double> v) {
    std::sort(v.begin(), v.end());
    // Needs at least one figure. Five runs take index 2, the middle one; an even number would take
    // the upper of the two middle ones.
    return v[v.size() / 2];
}

}  // namespace

int main(int argc, char** argv) {
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QGuiApplication application(argc, argv);
    // Removes itself with its contents when main returns, so a book printed without FILE lasts for
    // this run only, as does pdftotext's output.
    QTemporaryDir dir;
    const QString path =
        argc > 1 ? QString::fromLocal8Bit(argv[1]) : dir.filePath(QStringLiteral("book.pdf"));
    // An existing file is read as it is, so a book printed to FILE once serves later runs too.
    if (!QFile::exists(path)) {
        if (!PrintBook(path)) {
            std::fprintf(stderr, "cannot write %s\n", qPrintable(path));
            return 1;
        }
    }
    const QString pdftotext = QStandardPaths::findExecutable(QStringLiteral("pdftotext"));
    const QString out = dir.filePath(QStringLiteral("book.txt"));

    PdfReader reader;
    std::vector<double> ours;
    std::vector<double> peer;
    QString text;
    qsizetype pageCount = 0;
    for (int run = 0; run < 5; ++run) {
        QElapsedTimer timer;
        timer.start();
        QStringList pages;
        QString title;
        if (reader.ReadPdf(path, {}, qint64(1) << 40, pages, title) !=
            DocumentReader::Result::Read) {
            std::fprintf(stderr, "cannot read %s\n", qPrintable(path));
            return 1;
        }
        // Joining is inside the timed part, because the program needs the joined text as well.
        text = JoinPdfPages(pages);
        ours.push_back(double(timer.nsecsElapsed()) / 1e9);
        pageCount = pages.size();

        if (!pdftotext.isEmpty()) {
            timer.restart();
            QProcess process;
            process.start(pdftotext, {QStringLiteral("-enc"), QStringLiteral("UTF-8"), path, out});
            // Waits without a time limit; false here also covers a program that couldn't be
            // started. The time taken includes starting the process and writing its output file.
            if (!process.waitForFinished(-1) || process.exitCode() != 0) {
                std::fprintf(stderr, "pdftotext failed\n");
                return 1;
            }
            peer.push_back(double(timer.nsecsElapsed()) / 1e9);
        }
    }
    std::printf("%s: %lld pages, %lld characters of text; 5 interleaved runs (median)\n",
                qPrintable(path), static_cast<long long>(pageCount),
                static_cast<long long>(text.size()));
    std::printf("the same text as page by page through one document: %s\n",
                text == OneByOne(path) ? "yes" : "NO");
    std::printf("the program's reading: %.3f s\n", Median(ours));
    if (!peer.empty()) {
        // The ratio is the program's time over pdftotext's: 0.9 s against 1.2 s prints 0.75, and
        // anything up to 1 meets the goal.
        std::printf("pdftotext:             %.3f s (goal: the program no slower, %.2f x now)\n",
                    Median(peer), Median(ours) / Median(peer));
    } else {
        std::printf("pdftotext is not installed: nothing to compare with\n");
    }
    return 0;
}
