#include "tools/Printing.h"

#include "AppState.h"
#include "engine/ReadingRun.h"
#include "engine/Typing.h"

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

// A size as a decimal number without trailing zeros.
QString SizeText(double size) {
    return QString::number(size, 'g', 12);
}

}  // namespace

std::optional<QVector<PrintPage>> PaginateText(
    const QString& text, const std::function<bool(qsizetype, qsizetype)>& fits,
    const std::function<bool()>& keepGoing) {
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
    qsizetype guess = 1;
    qsizetype first = 0;  // the first word of the page being found
    while (first <= last) {
        const qsizetype start = first == 0 ? 0 : ends[first - 1] + 1;
        bool stopped = false;
        // Do words first..j fit? The page's first word is taken whatever its height.
        const auto fitsTo = [&](qsizetype j) {
            const bool ok = fits(start, ends[j]);
            if (!keepGoing()) {
                stopped = true;
            }
            return ok;
        };
        qsizetype lo = first;     // known to fit (or the first word)
        qsizetype hi = last + 1;  // known not to fit; last + 1: every word fits
        qsizetype probe = std::min(first + guess - 1, last);
        if (probe > first) {
            if (fitsTo(probe)) {
                lo = probe;
            } else {
                hi = probe;
            }
        }
        if (hi == last + 1) {
            // Growing from what fits, in doubling steps.
            for (qsizetype step = 1; lo < last && !stopped;) {
                const qsizetype j = std::min(lo + step, last);
                if (fitsTo(j)) {
                    lo = j;
                    step *= 2;
                } else {
                    hi = j;
                    break;
                }
            }
        } else {
            // Shrinking from what does not fit, in doubling steps.
            for (qsizetype step = 1; hi - 1 > first && !stopped; step *= 2) {
                const qsizetype j = std::max(hi - step, first + 1);
                if (fitsTo(j)) {
                    lo = j;
                    break;
                }
                hi = j;
            }
        }
        while (hi - lo > 1 && !stopped) {
            const qsizetype mid = lo + (hi - lo) / 2;
            if (fitsTo(mid)) {
                lo = mid;
            } else {
                hi = mid;
            }
        }
        if (stopped) {
            return std::nullopt;
        }
        pages.append(PrintPage{start, lo == last ? n : ends[lo]});
        guess = lo - first + 1;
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
    const QString kept = surface.Caption();
    SetCaption(app, kept + QStringLiteral(" ...") + ui.Text(103) + QStringLiteral("..."));
    surface.SetBusyPointer(true);
    const auto finish = [&] {
        SetCaption(app, kept);
        surface.SetBusyPointer(false);
        app.tools.printing = false;
    };

    Printer* printer = app.platform.printer;
    if (printer == nullptr ||
        !printer->BeginJob(app.settings.printFontName, app.settings.printFontSize)) {
        finish();
        return;
    }
    const QString text = TextToPrint(app);
    const int pageHeight = printer->PageHeight();
    // Esc or closing the window while the pages are prepared ends printing; nothing is sent.
    s.escapeRequested = false;
    const std::optional<QVector<PrintPage>> pages = PaginateText(
        text,
        [&](qsizetype start, qsizetype end) {
            return printer->MeasureWrapped(text.mid(start, end - start)) <= pageHeight;
        },
        [&] {
            app.pump().ProcessEvents();
            return !s.escapeRequested && !app.mainWindowClosed;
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

    const QString summary = ui.Text(98) + QStringLiteral(": ") + QString::number(pages->size()) +
                            QStringLiteral("\r\n") + ui.Text(99) + QStringLiteral(": ") +
                            QString::number(text.size()) + QStringLiteral("\r\n") + ui.Text(100) +
                            QStringLiteral(": ") + printer->FontName() + QStringLiteral("\r\n") +
                            ui.Text(101) + QStringLiteral(": ") + SizeText(printer->FontSize());
    if (app.dialogs().Question(summary, ui.Text(102))) {
        printer->EndJob();  // a failure of the printer ends printing as quietly as any other
    } else {
        printer->KillJob();
    }
    finish();
}
