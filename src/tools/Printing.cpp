// SPDX-License-Identifier: GPL-3.0-or-later
#include "tools/Printing.h"

#include "AppState.h"
#include "engine/ReadingRun.h"
#include "engine/Typing.h"

#include <QFileInfo>

#include <algorithm>
#include <vector>

namespace {

bool IsSeparator(QChar c) {
    return c == QLatin1Char(' ') || c == QLatin1Char('\n');
}

// The text printed: the typed part while typing, else the current text without trailing blanks.
QString TextToPrint(const AppState& app) {
    if (app.settings.InMode(ReadingMode::TypeYourOwn)) {
        return TypedPart(app);
    }
    QString text = app.session.currentText;
    qsizetype n = text.size();
    while (n > 0 && text[n - 1] == QLatin1Char(' ')) {
        --n;
    }
    text.truncate(n);
    return text;
}

// The PDF file suggested for the text: its file's name with ".pdf", or the program's name.
QString PdfName(const AppState& app) {
    QString name = QFileInfo(app.session.currentFilePath).completeBaseName();
    if (app.settings.InMode(ReadingMode::TypeYourOwn) || name.isEmpty()) {
        name = QStringLiteral("Lexiglide");
    }
    return name + QStringLiteral(".pdf");
}

// A size as a decimal number without trailing zeros.
QString SizeText(double size) {
    return QString::number(size, 'g', 12);
}

}  // namespace

std::optional<QVector<PrintPage>> PaginateText(
    const QString& text, int pageHeight, const std::function<int(qsizetype, qsizetype)>& measure,
    const std::function<bool()>& keepGoing, const std::function<void(const PrintPage&)>& found) {
    const qsizetype n = text.size();
    // The end of every word: the separator that closes it, or the end of the text. The last word
    // is the one that reaches the end or the last character.
    std::vector<qsizetype> ends;
    for (qsizetype w = 0; w < n;) {
        qsizetype e = w;
        while (e < n && !IsSeparator(text[e])) {
            ++e;
        }
        ends.push_back(e);
        if (e >= n - 1) {
            break;
        }
        w = e + 1;
    }
    QVector<PrintPage> pages;
    const qsizetype last = static_cast<qsizetype>(ends.size()) - 1;
    double guessChars = 0;  // the length of the page before
    qsizetype first = 0;    // the first word of the page being found
    while (first <= last) {
        const qsizetype start = first == 0 ? 0 : ends[first - 1] + 1;
        // The last word of the page that ends within `chars` characters of its start.
        const auto wordWithin = [&](double chars) {
            const auto limit = static_cast<qsizetype>(std::min<double>(chars, double(n)));
            const auto it = std::upper_bound(ends.begin() + first, ends.end(), start + limit);
            return static_cast<qsizetype>(it - ends.begin()) - 1;
        };
        // Words first..lo fit (the page's first word is taken whatever its height), words
        // first..hi do not; hi = last + 1 until a run that does not fit is found. From the
        // length of the page before, the search steps out in doubling steps until the end is
        // passed, then halves.
        qsizetype lo = first;
        qsizetype hi = last + 1;
        qsizetype j = guessChars > 0 ? wordWithin(guessChars) : first + 1;
        qsizetype step = 1;
        bool anyFit = false;
        while (hi - lo > 1) {
            j = std::clamp(j, lo + 1, hi - 1);
            const bool fit = measure(start, ends[j]) <= pageHeight;
            if (!keepGoing()) {
                return std::nullopt;
            }
            (fit ? lo : hi) = j;
            if (fit && hi > last) {
                j = lo + step;
                step *= 2;
            } else if (!fit && !anyFit) {
                j = hi - step;
                step *= 2;
            } else {
                j = lo + (hi - lo) / 2;
            }
            anyFit = anyFit || fit;
        }
        const qsizetype end = lo == last ? n : ends[lo];
        pages.append(PrintPage{start, end});
        if (found) {
            found(pages.last());
        }
        guessChars = double(end - start);
        first = lo + 1;
    }
    return pages;
}

void PrintText(AppState& app) {
    // The menu works while pages are prepared; a second job would take the printer from the
    // first.
    if (app.tools.printing) {
        return;
    }
    app.tools.printing = true;
    ReadingSession& s = app.session;
    const UiTextTable& ui = app.uiText;
    Surface& surface = app.surface();
    const QString kept = CurrentCaption(app);
    SetCaption(app, kept + QStringLiteral(" ...") + ui.Text(UiText::CaptionPreparingToPrint) +
                        QStringLiteral("..."));
    surface.SetBusyPointer(true);
    const auto finish = [&] {
        SetCaption(app, kept);
        surface.SetBusyPointer(false);
        app.tools.printing = false;
    };

    Printer* printer = app.platform.printer;
    if (printer == nullptr) {
        finish();
        return;
    }
    // Without a default printer the reader picks one, or a PDF file, in the print dialog.
    if (!printer->HasDefault()) {
        const std::optional<PrinterChoice> choice = app.dialogs().ChoosePrinter(PdfName(app));
        if (!choice) {
            finish();
            return;
        }
        printer->UsePrinter(*choice);
    }
    if (!printer->BeginJob(app.settings.printFontName, app.settings.printFontSize,
                           TextSpacing{app.extras.letterSpacing, app.extras.wordSpacing})) {
        finish();
        return;
    }
    const QString text = TextToPrint(app);
    const int pageHeight = printer->PageHeight();
    printer->PrepareText(text);
    // Esc or closing the window while the pages are prepared ends printing; nothing is sent.
    s.escapeRequested = false;
    const std::optional<QVector<PrintPage>> pages = PaginateText(
        text, pageHeight,
        [&](qsizetype start, qsizetype end) {
            return printer->MeasureWrapped(text.mid(start, end - start));
        },
        [&] {
            app.pump().ProcessEvents();
            return !s.escapeRequested && !app.mainWindowClosed;
        },
        [&](const PrintPage& page) {
            printer->DrawAhead(text.mid(page.start, page.end - page.start));
        });
    bool ok = pages.has_value();
    for (qsizetype i = 0; ok && i < pages->size(); ++i) {
        const PrintPage& page = pages->at(i);
        ok = (i == 0 || printer->NewPage()) &&
             printer->DrawPage(text.mid(page.start, page.end - page.start));
    }
    if (!ok) {
        printer->KillJob();
        finish();
        return;
    }

    const QString summary =
        ui.Text(UiText::PrintPages) + QStringLiteral(": ") + QString::number(pages->size()) +
        QStringLiteral("\r\n") + ui.Text(UiText::PrintCharacters) + QStringLiteral(": ") +
        QString::number(text.size()) + QStringLiteral("\r\n") + ui.Text(UiText::PrintFont) +
        QStringLiteral(": ") + printer->FontName() + QStringLiteral("\r\n") +
        ui.Text(UiText::PrintFontSize) + QStringLiteral(": ") + SizeText(printer->FontSize());
    if (app.dialogs().Question(summary, ui.Text(UiText::PrintSendToPrinter))) {
        printer->EndJob();  // a failure of the printer ends printing as quietly as any other
    } else {
        printer->KillJob();
    }
    finish();
}
