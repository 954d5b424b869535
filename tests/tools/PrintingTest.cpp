// SPDX-License-Identifier: GPL-3.0-or-later
#include "AppState.h"
#include "HeadlessApp.h"
#include "TestSupport.h"
#include "platform/headless/Headless.h"
#include "platform/qt/QtPrinter.h"
#include "tools/Printing.h"

#include <QFileInfo>
#include <QPainter>
#include <QPrinter>
#include <QProcess>
#include <QRandomGenerator>
#include <QRegularExpression>
#include <QTextLayout>

#include <gtest/gtest.h>

#include <functional>

namespace {

using Measure = std::function<int(qsizetype, qsizetype)>;

// The page breaks of measuring the page so far after every word, written out as first
// described, with 1-based positions.
QVector<PrintPage> PerWordLoop(const QString& text, int pageHeight, const Measure& measure) {
    // Positions w and e count from 1: w is a word's first character and e the separator after it,
    // or n + 1 at the text's end. Pages are stored 0-based with an exclusive end. With 10 pixels a
    // word and a page of 20, "one two three" measures 10, 20 and then 30 at w = 9. That appends
    // {0, 7}, and the loop ends without a page for "three". Empty text gives no pages.
    QVector<PrintPage> pages;
    const qsizetype n = text.size();
    qsizetype pageStart = 1;
    for (qsizetype w = 1; w <= n;) {
        qsizetype e = w;
        while (e <= n && text[e - 1] != QLatin1Char(' ') && text[e - 1] != QLatin1Char('\n')) {
            ++e;
        }
        if (measure(pageStart - 1, e - 1) > pageHeight) {
            // The page ends before the word that overflowed. The separator in front of that word,
            // at 0-based w - 2, belongs to neither page.
            pages.append({pageStart - 1, w - 2});
            // The word that overflowed is not measured alone on its new page; its height first
            // counts when the next word is measured together with it.
            pageStart = w;
        } else if (e >= n) {
            // Reached with e = n when one last separator ends the text, and with e = n + 1 when a
            // word does. Both close the page at n, so a final separator stays on the last page.
            pages.append({pageStart - 1, n});
        }
        // Exactly one separator is skipped, so a second blank or line feed in a row makes an empty
        // word that is measured as well. A CR is not a separator and stays with the word before
        // its LF.
        w = e + 1;
    }
    return pages;
}

// Words have 1 to 12 letters. Of 20 draws one gives CR LF, one a blank line, one a double blank
// and the other 17 a single blank. The text ends in a separator too, and the same seed gives the
// same text, so a failing seed can be run again.
QString RandomText(QRandomGenerator& random, int words) {
    QString text;
    for (int i = 0; i < words; ++i) {
        const int length = 1 + random.bounded(12);
        for (int k = 0; k < length; ++k) {
            text += QChar(u'a' + random.bounded(26));
        }
        const int pick = random.bounded(20);
        text += pick == 0   ? QStringLiteral("\r\n")
                : pick == 1 ? QStringLiteral("\n\n")
                : pick == 2 ? QStringLiteral("  ")
                            : QStringLiteral(" ");
    }
    return text;
}

// Pages found, against the loop's: the loop drops the last word when that word opens a new page;
// that word is kept on a page of its own.
void ExpectLoopPages(const QString& text, int pageHeight, const Measure& measure,
                     const std::string& what) {
    // The last callback is asked whether to go on. It says yes here, so an empty result can only
    // be a failure.
    const auto found = PaginateText(text, pageHeight, measure, [] { return true; });
    ASSERT_TRUE(found.has_value());
    QVector<PrintPage> expected = PerWordLoop(text, pageHeight, measure);
    // For "one two three" with pages of two words the loop stops at {0, 7} while the text has 13
    // characters. Index 7 is the blank at the break, so the added page is {8, 13}.
    if (!expected.isEmpty() && expected.last().end < text.size()) {
        const qsizetype lastWord = expected.last().end + 1;
        expected.append({lastWord, text.size()});
    }
    EXPECT_EQ(*found, expected) << what;
    // Every character but the separators at the breaks is printed.
    qsizetype printed = 0;
    for (const PrintPage& p : *found) {
        printed += p.end - p.start;
    }
    // Each break swallows one separator, and n pages have n - 1 breaks: 7 + 5 printed characters
    // and one break make the 13 of "one two three". The sum does not work for empty text, which
    // has no pages, so callers must pass some text.
    EXPECT_EQ(printed + found->size() - 1, text.size()) << what;
}

// Waits up to a minute and returns standard output only. A tool that cannot be started gives an
// empty string, which the helpers below turn into -1 pages or an empty word list.
QString RunTool(const QString& program, const QStringList& args) {
    QProcess p;
    p.start(program, args);
    p.waitForFinished(60000);
    return QString::fromUtf8(p.readAllStandardOutput());
}

// The -1 for output without a page count differs from every real count, so a missing or unreadable
// PDF is not mistaken for one with no pages.
int PdfPages(const QString& pdf) {
    const QRegularExpressionMatch m =
        QRegularExpression(QStringLiteral("Pages:\\s+(\\d+)")).match(RunTool("pdfinfo", {pdf}));
    return m.hasMatch() ? m.captured(1).toInt() : -1;
}

// Runs of white space count as one gap, and form feeds are white space too, so the one pdftotext
// writes after a page does not become a word.
QStringList Words(const QString& text) {
    return text.split(QRegularExpression(QStringLiteral("\\s+")), Qt::SkipEmptyParts);
}

// Pages count from 1. Giving the same number as first and last page limits the extraction to that
// page, and the final "-" sends the text to standard output.
QStringList PdfPageWords(const QString& pdf, int page) {
    return Words(
        RunTool("pdftotext", {"-f", QString::number(page), "-l", QString::number(page), pdf, "-"}));
}

// The program's state on the headless platform printing into a PDF file through Qt's printer.
struct PdfPrint {
    PdfPrint() : pdf(dir.filePath(QStringLiteral("out.pdf"))), printer(pdf) {
        h.platform.printer = &printer;
        h.app->uiText.StoreBuiltInTexts();
        // In this mode the printed text is currentText, which Print sets. A test that wants the
        // typed text printed has to change the mode before calling Print.
        h.app->settings.mode = 1;
        // A caption the program would not set by itself, so that the tests can tell whether
        // printing puts back the one it found.
        h.surface.SetCaption(QStringLiteral("Lexiglide... book"));
    }
    QString Print(const QString& text, const QString& answer) {
        h.app->session.currentText = text;
        // The answer must be queued before PrintText, because the question is asked and answered
        // inside that call. The question comes back as logged, in JSON, so its line breaks are the
        // characters \r\n and it ends in a quote. Without a question the result is an empty
        // string.
        h.answers.Push(answer);
        PrintText(*h.app);
        return h.Of(QStringLiteral("question")).value(0);
    }
    // Members are built in the order they are declared: pdf needs dir, and printer needs pdf, so
    // these three must keep their order.
    QTemporaryDir dir;
    HeadlessApp h;
    QString pdf;
    QtPrinter printer;
};

// The verse number stands twice in each line, at its start and near its end, so a verse that is
// lost, repeated or out of place shows up when the words are compared.
QString Chapter() {
    QString text;
    for (int verse = 1; verse <= 40; ++verse) {
        text += QStringLiteral(
                    "%1 And the reader went on through the long evening, turning page "
                    "after page of verse %1, until the lamp burned low.\r\n")
                    .arg(verse);
    }
    return text;
}

}  // namespace

TEST(Pagination, SameBreaksAsMeasuringAfterEveryWord) {
    // Fixed metrics: 30 characters to a line of 20 pixels, five lines to a page.
    const int lineHeight = 20;
    for (quint32 seed = 1; seed <= 60; ++seed) {
        QRandomGenerator random(seed);
        // The word count is drawn from the same generator before the words are, giving 20 to 219
        // words for each seed.
        const QString text = RandomText(random, 20 + random.bounded(200));
        // An empty range is given no height, whatever number of lines WrapLines would return for
        // it. Five lines make 100 pixels, which still fits as only a greater height breaks the
        // page; a sixth line makes 120 and does not fit.
        const Measure measure = [&](qsizetype start, qsizetype end) {
            const QString part = text.mid(start, end - start);
            return part.isEmpty()
                       ? 0
                       : static_cast<int>(WrapLines(part, 300, lineHeight).size()) * lineHeight;
        };
        ExpectLoopPages(text, 5 * lineHeight, measure, "seed " + std::to_string(seed));
    }
}

TEST(Pagination, SameBreaksWithThePrintersOwnMeasuring) {
    QTemporaryDir dir;
    QtPrinter printer(dir.filePath(QStringLiteral("x.pdf")));
    // Measuring and the page height depend on the font and the device, so a job must be open
    // before either is asked for. It is killed at the end, as nothing is to be printed.
    ASSERT_TRUE(printer.BeginJob(QStringLiteral("DejaVu Sans"), 72, {}));
    for (quint32 seed = 1; seed <= 8; ++seed) {
        QRandomGenerator random(seed);
        const QString text = RandomText(random, 150);
        const Measure measure = [&](qsizetype start, qsizetype end) {
            return printer.MeasureWrapped(text.mid(start, end - start));
        };
        ExpectLoopPages(text, printer.PageHeight(), measure, "seed " + std::to_string(seed));
    }
    printer.KillJob();
}

TEST(Pagination, PrinterMeasuresTheSameWhateverItMeasuredBefore) {
    // The printer reuses the lines of what it measured last; a printer that measures each text
    // afresh must agree, words broken inside and line feeds included.
    QTemporaryDir dir;
    QtPrinter reusing(dir.filePath(QStringLiteral("a.pdf")));
    ASSERT_TRUE(reusing.BeginJob(QStringLiteral("DejaVu Sans"), 40, {}));
    // Each call builds its own printer and drops it on return, so no earlier lines can influence
    // the result. Font and size must match those of the reusing printer, and the file is a
    // different one because that printer's job is still open.
    const auto fresh = [&](const QString& part) {
        QtPrinter printer(dir.filePath(QStringLiteral("b.pdf")));
        printer.BeginJob(QStringLiteral("DejaVu Sans"), 40, {});
        return printer.MeasureWrapped(part);
    };
    // A word that opened the second line, cut short so that it fits on the first.
    const int oneLine = fresh(QStringLiteral("a"));
    QString line = QStringLiteral("a");
    // Short words are added until one more word of eight letters no longer fits. After the loop
    // `line` itself still takes one line, and `line` with the long word takes two.
    while (fresh(line + QStringLiteral(" bbbbbbbb")) == oneLine) {
        line += QStringLiteral(" b");
    }
    const QString opened = line + QStringLiteral(" bbbbbbbb");
    const QString cut = line + QStringLiteral(" b");
    // Checks the set-up: the shortened word really fits on the first line. Without this the
    // comparison below would say nothing about reused lines.
    ASSERT_EQ(fresh(cut), oneLine);
    // Must come before the next measurement: it leaves the printer holding a second line that
    // starts with the long word, and the shortened text may not keep that break.
    ASSERT_GT(reusing.MeasureWrapped(opened), oneLine);
    EXPECT_EQ(reusing.MeasureWrapped(cut), oneLine);

    QRandomGenerator random(7);
    QString text = RandomText(random, 400);
    // Position 300 is inside the text, as 400 words of at least one letter, each with a separator,
    // make at least 800 characters.
    text.insert(300, QString(120, QLatin1Char('w')));  // wider than a line
    for (int i = 0; i < 160; ++i) {
        // Mostly from the same start, as a page is measured, ending anywhere, inside words too.
        const qsizetype start = random.bounded(4) == 0 ? random.bounded(40) : 0;
        // The end lies at least one character after the start, so no part is empty, and at most at
        // size - 1, so the text's last character is never reached.
        const qsizetype end = start + 1 + random.bounded(int(text.size() - start - 1));
        const QString part = text.mid(start, end - start);
        ASSERT_EQ(reusing.MeasureWrapped(part), fresh(part))
            << "characters " << start << " to " << end;
    }
    reusing.KillJob();
}

TEST(Pagination, PrinterMeasuresWhatALayoutOfTheWholeTextMeasures) {
    // The printer lays a text out in pieces between line breaks where it can; the height must be
    // that of one layout of the whole text, measured as pages are, from one start to ever other
    // word ends.
    QTemporaryDir dir;
    const QString pdf = dir.filePath(QStringLiteral("a.pdf"));
    QtPrinter printer(pdf);
    ASSERT_TRUE(printer.BeginJob(QStringLiteral("DejaVu Sans"), 40, {}));
    // A second device for the reference layout, writing to a file of its own because the printer
    // under test has a job open on the first.
    QPrinter device(QPrinter::HighResolution);
    device.setOutputFormat(QPrinter::PdfFormat);
    device.setOutputFileName(dir.filePath(QStringLiteral("b.pdf")));
    QFont wanted(QStringLiteral("DejaVu Sans"));
    wanted.setPointSize(40);
    // Tying the font to the device turns 40 points into the device's pixels instead of the
    // screen's. Without it the heights could not be compared.
    const QFont font(wanted, &device);
    const auto whole = [&](const QString& part) {
        QString t = part;
        // CR LF has to be replaced first. The two later replacements would otherwise turn it into
        // two separators and add an empty line. QTextLayout starts a new line at a line separator,
        // but not at a plain line feed.
        t.replace(QStringLiteral("\r\n"), QString(QChar::LineSeparator));
        t.replace(QLatin1Char('\n'), QChar::LineSeparator);
        // Parts are cut in front of a line feed, so a part of a CR LF text can end in a CR alone,
        // which must count as a line break too.
        t.replace(QLatin1Char('\r'), QChar::LineSeparator);
        QTextLayout layout(t, font, &device);
        QTextOption option;
        option.setWrapMode(QTextOption::WrapAtWordBoundaryOrAnywhere);
        layout.setTextOption(option);
        qreal y = 0;
        layout.beginLayout();
        for (QTextLine line = layout.createLine(); line.isValid(); line = layout.createLine()) {
            line.setLineWidth(printer.PageWidth());
            y += line.height();
        }
        layout.endLayout();
        // Line heights can be fractions. The sum is rounded up once at the end, since rounding
        // each line would add up to a greater height.
        return static_cast<int>(std::ceil(y));
    };
    const QString verse = QStringLiteral("And the evening and the morning were the third day.");
    const struct {
        const char* name;
        QString text;
    } cases[] = {
        {"verses, CR LF and blank lines",
         QStringLiteral("1:1 ") + verse + QStringLiteral("\r\n\r\n1:2 ") + verse +
             QStringLiteral("\r\n\r\n\r\n1:3 ") + verse + QStringLiteral("\r\n")},
        {"lines of digits and signs only between lines of words",
         QStringLiteral("12:3\n") + verse + QStringLiteral("\n* * *\n\n42\n") + verse +
             QStringLiteral("\n2024-01-02")},
        {"a word wider than a line after a line feed",
         QStringLiteral("Short\n") + QString(90, QLatin1Char('w')) + QStringLiteral("\n") + verse},
        {"accents, a lone CR and a tab",
         QStringLiteral("Caf\u00e9 na\u00efve\r\u00fcber\talles ") + verse},
        {"a sign only the fall-back font has",
         QStringLiteral("Stars \u2605\u2606\n\U0001F600 smile\n") + verse},
        {"Greek after Latin, line by line",
         verse + QStringLiteral("\n1:1 \u1f18\u03bd \u1f00\u03c1\u03c7\u1fc7\n") + verse},
        {"right to left in one line, left to right in the next",
         QStringLiteral("\u05e9\u05dc\u05d5\u05dd \u05e2\u05d5\u05dc\u05dd, 12.\n") + verse},
        {"left to right first, right to left later",
         verse + QStringLiteral("\n\u05e9\u05dc\u05d5\u05dd.\n") + verse},
        {"Arabic digits", verse + QStringLiteral("\n\u0661\u0662\u0663\n") + verse},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        for (qsizetype end = 1; end <= c.text.size(); ++end) {
            // c.text[end] is the first character left out, so a part ends where a word does or at
            // the end of the text. For "1:1 And the" the ends are 3, 7 and 11. The size is tested
            // first to keep the index in range.
            if (end < c.text.size() && c.text[end] != QLatin1Char(' ') &&
                c.text[end] != QLatin1Char('\n')) {
                continue;
            }
            const QString part = c.text.left(end);
            ASSERT_EQ(printer.MeasureWrapped(part), whole(part))
                << "first " << end << " characters";
        }
    }
    printer.KillJob();
}

TEST(Pagination, EdgeCases) {
    // Each word takes a line of `lineHeight`; a page is 20 pixels tall.
    struct Case {
        const char* name;
        QString text;
        int lineHeight;  // per word; more than the page: every word is taller than a page
        QStringList pages;
    } cases[] = {
        {"empty", QString(), 10, {}},
        {"one word", QStringLiteral("alone"), 10, {"alone"}},
        {"last word opens a page", QStringLiteral("one two three"), 10, {"one two", "three"}},
        {"words taller than a page",
         QStringLiteral("big tall words"),
         50,
         {"big", "tall", "words"}},
        {"line feed at the end", QStringLiteral("one two\n"), 10, {"one two\n"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "case " << (&c - &*std::begin(cases)));
        // The height depends on the number of words alone: at 10 pixels "one two" takes exactly 20
        // and fits, while a third word makes 30 and breaks the page. At 50 even a single word is
        // too tall, so each gets its own page.
        const Measure measure = [&](qsizetype start, qsizetype end) {
            const QString part = c.text.mid(start, end - start);
            return static_cast<int>(Words(part).size()) * c.lineHeight;
        };
        const auto found = PaginateText(c.text, 20, measure, [] { return true; });
        ASSERT_TRUE(found.has_value()) << c.name;
        QStringList pages;
        for (const PrintPage& p : *found) {
            pages.append(c.text.mid(p.start, p.end - p.start));
        }
        EXPECT_EQ(pages, c.pages) << c.name;
    }
    // A height of 1 fits on any page, so only the second callback can end the search. It says no
    // once two measurements are made: the result must then be empty, not the pages found so far,
    // and no third measurement may follow.
    int measured = 0;
    const auto stopped = PaginateText(
        QStringLiteral("a b c d e f"), 20,
        [&](qsizetype, qsizetype) {
            ++measured;
            return 1;
        },
        [&] { return measured < 2; });
    EXPECT_FALSE(stopped.has_value());
    EXPECT_EQ(measured, 2);
}

TEST(PrintToPdf, AChapterPrintsPageByPageAsPrepared) {
    PdfPrint p;
    p.h.app->settings.printFontName = QStringLiteral("DejaVu Sans");
    p.h.app->settings.printFontSize = 22;
    const QString text = Chapter();
    const QString question = p.Print(text, QStringLiteral("yes"));
    // The question is JSON text, so the pattern has to match a backslash followed by a letter.
    // That takes two backslashes in the expression and four in the C++ literal.
    const QRegularExpressionMatch m =
        QRegularExpression(QStringLiteral("Pages: (\\d+)\\\\r\\\\nCharacters: (\\d+)"))
            .match(question);
    ASSERT_TRUE(m.hasMatch()) << question.toStdString();
    const int pages = m.captured(1).toInt();
    EXPECT_GE(pages, 2);
    // The line ends count as characters, two for each verse, including those after the last verse.
    EXPECT_EQ(m.captured(2).toInt(), text.size());
    ASSERT_EQ(PdfPages(p.pdf), pages);
    // The pages hold the words of the text in order, each page a run of whole words.
    QStringList all;
    for (int page = 1; page <= pages; ++page) {
        const QStringList words = PdfPageWords(p.pdf, page);
        EXPECT_FALSE(words.isEmpty()) << "page " << page;
        all += words;
    }
    // Comparing the joined lists catches words lost or printed twice at a break, and also a word
    // cut in two, which would come out as two entries.
    EXPECT_EQ(all, Words(text));
    EXPECT_EQ(p.h.surface.Caption(), QStringLiteral("Lexiglide... book"));
    EXPECT_FALSE(p.h.surface.busy_);
}

TEST(PrintToPdf, TheBookPrintsTheSamePagesAsItAlwaysHas) {
    // Prose that wraps, blank lines in a row, a word wider than a line, short lines with CR LF
    // and with LF so that pages end exactly at a line's end, double blanks and right-to-left
    // words. The expected text is what the printer has always put on these pages.
    QFile book(TestData(QStringLiteral("printing/pages.txt")));
    QFile expected(TestData(QStringLiteral("printing/pages.pdf.txt")));
    ASSERT_TRUE(book.open(QIODevice::ReadOnly) && expected.open(QIODevice::ReadOnly));
    const QString text = QString::fromUtf8(book.readAll());
    const QString expectedText = QString::fromUtf8(expected.readAll());
    // pdftotext ends every page with a form feed, so their number is the number of pages.
    const int expectedPages = static_cast<int>(expectedText.count(QLatin1Char('\f')));
    // Guards against a stored text that is empty or cut short, which would make the comparisons
    // below mean little.
    ASSERT_GE(expectedPages, 4);
    PdfPrint p;
    p.h.app->settings.printFontName = QStringLiteral("DejaVu Sans");
    p.h.app->settings.printFontSize = 40;
    const QString question = p.Print(text, QStringLiteral("yes"));
    EXPECT_TRUE(question.contains(QStringLiteral("Pages: %1\\r\\n").arg(expectedPages)))
        << question.toStdString();
    EXPECT_EQ(PdfPages(p.pdf), expectedPages);
    // The extracted text is compared whole, with its line ends and form feeds, so a line wrapped
    // at another word fails even if the page breaks are right.
    EXPECT_EQ(RunTool("pdftotext", {p.pdf, "-"}).toStdString(), expectedText.toStdString());
}

TEST(PrintToPdf, APageIsDrawnAsALayoutOfItsWholeText) {
    // The printer draws a page from the layouts of its pieces between line breaks where it can;
    // the page must look as one layout of its whole text draws it.
    const QString verse = QStringLiteral("And the evening and the morning were the third day.");
    const struct {
        const char* name;
        QString text;
    } cases[] = {
        {"verses and blank lines",
         QStringLiteral("1:1 ") + verse + QStringLiteral("\r\n\r\n12\r\n") + verse},
        {"a left-to-right mark, then right-to-left words with a stop at a line's end",
         QStringLiteral("\u200e\u05e9\u05dc\u05d5\u05dd.\n\u05e2\u05d5\u05dc\u05dd")},
        {"left to right, right to left at a line's end",
         verse + QStringLiteral(" \u05e9\u05dc\u05d5\u05dd.\n\u05e2\u05d5\u05dc\u05dd")},
        {"Greek after Latin",
         verse + QStringLiteral("\n1:1 \u1f18\u03bd \u1f00\u03c1\u03c7\u1fc7")},
        {"ideographs only the fall-back font has, line by line",
         QStringLiteral("\u4e00\u4e01 \u4e03\r\n12 \u4e07\u4e08\r\n\u4e09\u4e0a")},
    };
    // The first page as a picture.
    const auto picture = [](const QString& pdf) {
        RunTool("pdftoppm", {"-r", "40", "-gray", "-singlefile", pdf, pdf});
        QFile image(pdf + QStringLiteral(".pgm"));
        return image.open(QIODevice::ReadOnly) ? image.readAll() : QByteArray();
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        PdfPrint p;
        p.h.app->settings.printFontName = QStringLiteral("DejaVu Sans");
        p.h.app->settings.printFontSize = 20;
        EXPECT_TRUE(p.Print(c.text, QStringLiteral("yes")).contains(QLatin1String("Pages: 1")));

        const QString whole = p.dir.filePath(QStringLiteral("whole.pdf"));
        QPrinter device(QPrinter::HighResolution);
        device.setOutputFormat(QPrinter::PdfFormat);
        device.setOutputFileName(whole);
        // Coordinates then start at the corner of the printable area, the same area whose size is
        // taken next for the line width and the clipping.
        device.setFullPage(false);
        const QRect page = device.pageLayout().paintRectPixels(device.resolution());
        QFont wanted(QStringLiteral("DejaVu Sans"));
        wanted.setPointSize(20);
        QString t = c.text;
        t.replace(QStringLiteral("\r\n"), QString(QChar::LineSeparator));
        t.replace(QLatin1Char('\n'), QChar::LineSeparator);
        QTextLayout layout(t, QFont(wanted, &device), &device);
        QTextOption option;
        option.setWrapMode(QTextOption::WrapAtWordBoundaryOrAnywhere);
        layout.setTextOption(option);
        qreal y = 0;
        layout.beginLayout();
        for (QTextLine line = layout.createLine(); line.isValid(); line = layout.createLine()) {
            line.setLineWidth(page.width());
            // Unlike the test that only adds up heights, this layout is drawn, so each line needs
            // its place; without it the lines would lie on top of each other.
            line.setPosition(QPointF(0, y));
            y += line.height();
        }
        layout.endLayout();
        QPainter painter(&device);
        painter.setClipRect(QRect(0, 0, page.width(), page.height()));
        painter.setPen(Qt::black);
        layout.draw(&painter, QPointF(0, 0));
        // Ending the painter finishes the PDF, so this must come before the file is turned into a
        // picture.
        painter.end();
        const QByteArray printed = picture(p.pdf);
        // Two failed conversions would give two empty arrays, which are equal; this check keeps
        // them from passing as the same page.
        EXPECT_FALSE(printed.isEmpty());
        EXPECT_TRUE(printed == picture(whole));
    }
}

TEST(PrintToPdf, WhatIsPrintedAndWhatIsSent) {
    const struct {
        const char* name;
        QString text;
        bool typing;
        const char* answer;
        const char* summary;  // pages and characters
        QStringList printed;  // the PDF's words; empty: no PDF written
    } cases[] = {
        {"trailing blanks",
         QStringLiteral("Hello world   "),
         false,
         "yes",
         "Pages: 1\\r\\nCharacters: 11",
         {"Hello", "world"}},
        {"empty text", QString(), false, "yes", "Pages: 0\\r\\nCharacters: 0", {}},
        {"blanks only", QStringLiteral("    "), false, "yes", "Pages: 0\\r\\nCharacters: 0", {}},
        {"answered No",
         QStringLiteral("Not to be printed"),
         false,
         "no",
         "Pages: 1\\r\\nCharacters: 17",
         {}},
        {"typed part only",
         QStringLiteral("unused"),
         true,
         "yes",
         "Pages: 1\\r\\nCharacters: 9",
         {"Typed", "it."}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << "case " << (&c - &*std::begin(cases)));
        PdfPrint p;
        // Mode 5 prints the typed text, so the "unused" in currentText must not appear. "Typed
        // it." has nine characters and the typing position is 10; the line ends and blanks behind
        // it are not counted.
        if (c.typing) {
            p.h.app->settings.mode = 5;
            p.h.app->typing.typedText = QStringLiteral("Typed it.\r\n\r\n     ");
            p.h.app->typing.typingPosition = 10;
        }
        const QString question = p.Print(c.text, QString::fromLatin1(c.answer));
        EXPECT_TRUE(question.contains(QLatin1String(c.summary)))
            << c.name << ": " << question.toStdString();
        // No file may appear when the question was answered with no, nor when there was nothing to
        // print, even though the answer was yes.
        if (c.printed.isEmpty()) {
            EXPECT_FALSE(QFileInfo::exists(p.pdf)) << c.name;
        } else {
            EXPECT_EQ(PdfPages(p.pdf), 1) << c.name;
            EXPECT_EQ(PdfPageWords(p.pdf, 1), c.printed) << c.name;
        }
        EXPECT_EQ(p.h.surface.Caption(), QStringLiteral("Lexiglide... book")) << c.name;
    }
}

TEST(PrintToPdf, APdfDrawnAheadIsWrittenOnlyWhenSentAndOnlyWithThePagesSent) {
    // The pages of a PDF are drawn while they are found; a job declined leaves a file already
    // there as it was.
    PdfPrint p;
    p.h.app->settings.printFontName = QStringLiteral("DejaVu Sans");
    p.h.app->settings.printFontSize = 22;
    {
        // The inner block closes the file before printing starts, which makes sure that "kept" is
        // on the disk and not still in a buffer.
        QFile before(p.pdf);
        ASSERT_TRUE(before.open(QIODevice::WriteOnly) && before.write("kept") == 4);
    }
    const QString text = Chapter();
    // Seeing the page count in the question shows that the pages had been found before the job was
    // declined.
    EXPECT_TRUE(p.Print(text, QStringLiteral("no")).contains(QLatin1String("Pages: ")));
    QFile after(p.pdf);
    ASSERT_TRUE(after.open(QIODevice::ReadOnly));
    EXPECT_EQ(after.readAll(), QByteArray("kept"));
    after.close();

    // The pages sent are printed even where the pages drawn ahead differ from them.
    QtPrinter& printer = p.printer;
    ASSERT_TRUE(printer.BeginJob(QStringLiteral("DejaVu Sans"), 22, {}));
    // The calls follow the order of a real job: the whole text, pages drawn ahead, the pages sent,
    // the end. The page drawn ahead says "ahead" and the one sent says "sent", so a single page
    // with "sent" proves that the first was dropped.
    printer.PrepareText(QStringLiteral("ahead sent"));
    printer.DrawAhead(QStringLiteral("ahead"));
    ASSERT_TRUE(printer.DrawPage(QStringLiteral("sent")));
    ASSERT_TRUE(printer.EndJob());
    EXPECT_EQ(PdfPages(p.pdf), 1);
    EXPECT_EQ(PdfPageWords(p.pdf, 1), QStringList{QStringLiteral("sent")});
}

TEST(PrintToPdf, AWordTallerThanAPageGetsAPageOfItsOwnAndPrintingGoesOn) {
    PdfPrint p;
    p.h.app->settings.printFontName = QStringLiteral("DejaVu Sans");
    p.h.app->settings.printFontSize = 300;
    // At 300 points a page holds a few lines of a few letters: the long word is broken over
    // more lines than a page has.
    const QString tall = QString(60, QLatin1Char('M'));
    const QString question =
        p.Print(QStringLiteral("Go ") + tall + QStringLiteral(" Up"), QStringLiteral("yes"));
    EXPECT_TRUE(question.contains(QLatin1String("Pages: 3"))) << question.toStdString();
    ASSERT_EQ(PdfPages(p.pdf), 3);
    EXPECT_EQ(PdfPageWords(p.pdf, 1), QStringList{QStringLiteral("Go")});
    // The broken word comes out as one piece per line, so the pieces are joined before they are
    // counted and compared.
    const QString middle = PdfPageWords(p.pdf, 2).join(QString());
    EXPECT_FALSE(middle.isEmpty());
    EXPECT_LT(middle.size(), tall.size());  // clipped at the page's end
    EXPECT_EQ(middle, QString(middle.size(), QLatin1Char('M')));
    EXPECT_EQ(PdfPageWords(p.pdf, 3), QStringList{QStringLiteral("Up")});
}

TEST(PrintToPdf, TheSummaryNamesTheFontThePrinterUses) {
    PdfPrint p;
    p.h.app->settings.printFontName = QStringLiteral("No Such Face Lexiglide");
    p.h.app->settings.printFontSize = 13;
    const QString question = p.Print(QStringLiteral("Some words"), QStringLiteral("yes"));
    const QRegularExpressionMatch m =
        QRegularExpression(QStringLiteral("Font: (.*)\\\\r\\\\nFontsize: ([0-9.]+)\"$"))
            .match(question);
    ASSERT_TRUE(m.hasMatch()) << question.toStdString();
    const QString face = m.captured(1);
    EXPECT_FALSE(face.isEmpty());
    EXPECT_NE(face, QStringLiteral("No Such Face Lexiglide"));
    // The PDF embeds the substitute the summary names.
    QString embedded = RunTool("pdffonts", {p.pdf});
    // Font names inside a PDF are written without blanks, as in DejaVuSans for DejaVu Sans, so
    // blanks are taken out of both sides.
    embedded.remove(QLatin1Char(' '));
    EXPECT_TRUE(embedded.contains(QString(face).remove(QLatin1Char(' '))))
        << embedded.toStdString();
    // A size as the printer's resolution gives it, written without trailing zeros.
    const double size = m.captured(2).toDouble();
    EXPECT_NEAR(size, 13, 0.1);
    // Works because the size is close to 13: "13" passes and "13.0" fails. A size such as 20 would
    // end in a zero rightly.
    EXPECT_FALSE(m.captured(2).endsWith(QLatin1Char('0')));
}

TEST(PrintToPdf, APrinterFailureEndsPrintingInOrder) {
    QTemporaryDir dir;
    // The temporary folder exists but the folders below it do not, so the file cannot be created.
    const QString pdf = dir.filePath(QStringLiteral("no/such/folder/out.pdf"));
    QtPrinter printer(pdf);
    HeadlessApp h;
    h.platform.printer = &printer;
    h.app->uiText.StoreBuiltInTexts();
    h.surface.SetCaption(QStringLiteral("Lexiglide... kept"));
    h.app->session.currentText = QStringLiteral("Cannot be printed");
    h.answers.Push(QStringLiteral("yes"));
    PrintText(*h.app);
    EXPECT_FALSE(QFileInfo::exists(pdf));
    EXPECT_TRUE(h.Of(QStringLiteral("message")).isEmpty());
    EXPECT_EQ(h.surface.Caption(), QStringLiteral("Lexiglide... kept"));
    EXPECT_FALSE(h.surface.busy_);
    // A flag left set, like a busy pointer or a changed caption, would outlast the failed job, so
    // each is checked after the failure.
    EXPECT_FALSE(h.app->tools.printing);

    // Without a default printer the print dialog is offered; cancelled, nothing more is asked.
    HeadlessApp none;
    none.app->uiText.StoreBuiltInTexts();
    none.headless.printer.available = false;
    none.surface.SetCaption(QStringLiteral("Lexiglide... kept"));
    none.app->session.currentText = QStringLiteral("Cannot be printed");
    // No answer is queued, which counts as cancelling the dialog. Printing must stop there, before
    // the question and before any page.
    PrintText(*none.app);
    EXPECT_EQ(none.Of(QStringLiteral("dialog")), QStringList{Json(QStringLiteral("print"))});
    EXPECT_TRUE(none.Of(QStringLiteral("question")).isEmpty());
    EXPECT_TRUE(none.Of(QStringLiteral("print-page")).isEmpty());
    EXPECT_EQ(none.surface.Caption(), QStringLiteral("Lexiglide... kept"));
    EXPECT_FALSE(none.surface.busy_);
}

TEST(PrintToPdf, WithoutADefaultPrinterThePrintDialogChoosesWhereTheJobGoes) {
    // No print server, so no printer at all: the print dialog offers a PDF file, and the job
    // goes there.
    qputenv("CUPS_SERVER", "127.0.0.1:9");
    qunsetenv("PRINTER");
    qunsetenv("LPDEST");
    QtPrinter printer;
    // The variables above are changed before the printer is asked, as they can name a default.
    // Where one is still found, the dialog would not open and the test has nothing to check.
    if (printer.HasDefault()) {
        GTEST_SKIP() << "this machine has a default printer";
    }
    QTemporaryDir dir;
    const QString pdf = dir.filePath(QStringLiteral("chosen.pdf"));
    HeadlessApp h;
    h.platform.printer = &printer;
    h.app->uiText.StoreBuiltInTexts();
    h.app->session.currentText = QStringLiteral("Printed where the reader chose");
    // Answers are used in the order they are queued: the first is the file for the print dialog,
    // the second the reply to the question.
    h.answers.Push(pdf);
    h.answers.Push(QStringLiteral("yes"));
    PrintText(*h.app);
    EXPECT_EQ(h.Of(QStringLiteral("dialog")), QStringList{Json(QStringLiteral("print"))});
    ASSERT_EQ(PdfPages(pdf), 1) << h.log.join(QLatin1Char('\n')).toStdString();
    EXPECT_EQ(PdfPageWords(pdf, 1), Words(h.app->session.currentText));
    // The choice was for that job: the next one asks again.
    PrintText(*h.app);
    // Both answers are used up, so the second dialog is cancelled. What counts is that it was
    // opened again, though a file had been chosen before.
    EXPECT_EQ(h.Of(QStringLiteral("dialog")).size(), 2);
}

TEST(PrintThroughTheDriver, PagesSummaryAndTheJobsEnd) {
    // The recording printer: 2000 x 2800 pixels, 22 points are 22 pixels tall with 11 pixel
    // characters: 181 characters to a line, 127 lines to a page.
    QString line = QString(180, QLatin1Char('x'));
    QString text;
    // Each line has 180 letters and a line feed, 181 characters, and fills one line of the page.
    // 130 lines are three more than a page holds.
    for (int i = 0; i < 130; ++i) {
        text += line + QLatin1Char('\n');
    }
    // The script prints twice, first answering yes and then no, so that both ways of ending a job
    // appear in one log.
    const CliRun run = RunCli(QStringLiteral("set currentText %1\n"
                                             "answer yes\nmenu mnuPrint\n"
                                             "at 1 answer no\nat 1 menu mnuPrint\n")
                                  .arg(Json(text)));
    ASSERT_EQ(run.exitCode, 0) << run.errors.toStdString();
    const QStringList pages = run.Of(QStringLiteral("print-page"));
    ASSERT_EQ(pages.size(), 4);
    // The first page holds 127 lines of 181 characters, 22987 in all, less the line feed at the
    // break. The second starts at 22987 and holds the other three lines, 543 characters with the
    // final line feed.
    EXPECT_EQ(pages[0], Json(text.left(127 * 181 - 1)));
    EXPECT_EQ(pages[1], Json(text.mid(127 * 181)));
    EXPECT_EQ(run.Of(QStringLiteral("question")).value(0),
              Json(QStringLiteral("Pages: 2\r\nCharacters: %1\r\nFont: Tahoma\r\nFontsize: 22")
                       .arg(text.size())));
    EXPECT_EQ(run.Of(QStringLiteral("print-end")),
              QStringList({Json(QStringLiteral("sent")), Json(QStringLiteral("discarded"))}));
    EXPECT_EQ(run.Of(QStringLiteral("caption")),
              QStringList({Json(QStringLiteral("Lexiglide ...Preparing to Print...")),
                           Json(QStringLiteral("Lexiglide")),
                           Json(QStringLiteral("Lexiglide ...Preparing to Print...")),
                           Json(QStringLiteral("Lexiglide"))}));
}

TEST(PrintThroughTheDriver, EscOrClosingWhilePagesArePreparedEndsPrinting) {
    for (const char* during : {"key Esc", "menu mnuExit"}) {
        // The key or the menu command follows mnuPrint directly, before "at 1" lets time pass, so
        // it arrives during the preparation. The yes is queued beforehand to show that it is not
        // used: no question may be asked.
        const CliRun run = RunCli(QStringLiteral("set currentText \"one two three\"\n"
                                                 "answer yes\nmenu mnuPrint\n%1\nat 1 state\n")
                                      .arg(QString::fromLatin1(during)));
        ASSERT_EQ(run.exitCode, 0) << run.errors.toStdString();
        EXPECT_TRUE(run.Of(QStringLiteral("print-page")).isEmpty()) << during;
        EXPECT_TRUE(run.Of(QStringLiteral("question")).isEmpty()) << during;
        EXPECT_EQ(run.Of(QStringLiteral("print-end")),
                  QStringList{Json(QStringLiteral("discarded"))})
            << during;
        EXPECT_EQ(run.Of(QStringLiteral("caption")).last(), Json(QStringLiteral("Lexiglide")))
            << during;
    }
}

TEST(PrintToPdf, SpacingTakesMorePagesOrFewerAndNoWordIsCutAtABreak) {
    // The chapter as one paragraph, twice, in each spacing: wider spacing takes more pages;
    // every page ends after a whole word and the pages together hold the text. The extraction
    // may split widely spaced letters or join narrowly spaced words, so the text is compared
    // without its blanks.
    const QString text = QString(Chapter() + Chapter()).replace(QStringLiteral("\r\n"), " ");
    const auto solid = [](QString t) {
        return t.remove(QRegularExpression(QStringLiteral("\\s+")));
    };
    const QString all = solid(text);
    // Where each word ends, counted without blanks: "1 And the" gives 1, 4 and 7. A page break is
    // good if the characters printed up to it add up to one of these numbers.
    QList<qsizetype> wordEnds;
    qsizetype length = 0;
    for (const QString& w : Words(text)) {
        length += w.size();
        wordEnds.append(length);
    }
    // The order matters: the normal spacing must come first, as the others are compared with its
    // page count, and the widest last, as it is compared with the largest count before it.
    const struct {
        int letter, word;
    } cases[] = {{100, 100}, {50, 50}, {100, 200}, {200, 100}, {300, 300}};
    int normal = 0;
    int previous = 0;
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << c.letter << " % letters, " << c.word << " % words");
        PdfPrint p;
        p.h.app->settings.printFontName = QStringLiteral("DejaVu Sans");
        p.h.app->settings.printFontSize = 22;
        p.h.app->extras.letterSpacing = c.letter;
        p.h.app->extras.wordSpacing = c.word;
        p.Print(text, QStringLiteral("yes"));
        const int pages = PdfPages(p.pdf);
        ASSERT_GE(pages, 1);
        QString printed;
        for (int page = 1; page <= pages; ++page) {
            printed += solid(RunTool("pdftotext", {"-raw", "-f", QString::number(page), "-l",
                                                   QString::number(page), p.pdf, "-"}));
            // `printed` grows from page to page, so its length here is the position of this page's
            // end in the whole text, not within the page.
            EXPECT_TRUE(wordEnds.contains(printed.size())) << "page " << page;
        }
        EXPECT_EQ(printed, all);
        if (c.letter == 100 && c.word == 100) {
            normal = pages;
        } else if (c.letter == 50) {
            EXPECT_LT(pages, normal);
        } else {
            EXPECT_GT(pages, normal);
        }
        if (c.letter == 300) {
            EXPECT_GT(pages, previous);  // the widest spacing takes the most pages
        }
        previous = std::max(previous, pages);
    }
}
