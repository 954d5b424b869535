// SPDX-License-Identifier: GPL-3.0-or-later
#include "engine/PauseContext.h"

#include "AppState.h"
#include "engine/PresentationCommon.h"
#include "engine/ReadingRun.h"
#include "engine/Sentences.h"

#include <algorithm>
#include <deque>

namespace {

constexpr int kMostLines = 3;
const QString kEllipsis = QString(QChar(0x2026));

bool IsSeparator(QChar c) {
    return c.unicode() <= 32;
}

// The lines of a text wrapped by the surface, found from the heights of its beginnings: a line
// begins at the first word whose end lies lower than the word before. A word's line is read at
// its end, since a beginning cut inside a word can still fit on the line before.
class WrappedLines {
public:
    WrappedLines(Surface& surface, const QString& text, int width, const FontSpec& font)
        : text_(text), heights_(surface.ShapeWrapped(text, width, font)) {}

    // The first character of the line that holds character `p`.
    qsizetype LineStart(qsizetype p) {
        const int line = LineOf(p);
        qsizetype lo = 0;
        qsizetype hi = p;
        while (lo < hi) {
            const qsizetype mid = lo + (hi - lo) / 2;
            if (LineOf(mid) >= line) {
                hi = mid;
            } else {
                lo = mid + 1;
            }
        }
        return lo;
    }
    // The first character of the line after the one that starts at `start`; -1 for the last.
    qsizetype NextLine(qsizetype start) {
        const int line = LineOf(start);
        const qsizetype last = text_.size() - 1;
        if (LineOf(last) <= line) {
            return -1;
        }
        qsizetype lo = start + 1;
        qsizetype hi = last;
        while (lo < hi) {
            const qsizetype mid = lo + (hi - lo) / 2;
            if (LineOf(mid) > line) {
                hi = mid;
            } else {
                lo = mid + 1;
            }
        }
        return lo;
    }
    // The line before the one that starts at `start`; -1 for the first.
    qsizetype PreviousLine(qsizetype start) { return start > 0 ? LineStart(start - 1) : -1; }

private:
    // The height of the text up to the end of the word that holds `p` (a blank: up to itself).
    int LineOf(qsizetype p) {
        qsizetype end = p;
        while (end + 1 < text_.size() && !IsSeparator(text_[end]) && !IsSeparator(text_[end + 1])) {
            ++end;
        }
        return heights_->Height(end + 1);
    }

    const QString& text_;
    std::unique_ptr<WrappedHeights> heights_;
};

// The start of the word that holds `p`.
qsizetype WordStartOf(const QString& text, qsizetype p) {
    while (p > 0 && !IsSeparator(text[p - 1])) {
        --p;
    }
    return p;
}

}  // namespace

int ContextFontHeight(int fontSize) {
    return std::min(fontSize, std::max(14, fontSize / 2));
}

PauseContext ContextAround(Surface& surface, const QString& text, qsizetype from, qsizetype to,
                           const QString& face, int fontSize, int bandBottom, int bottom) {
    PauseContext context;
    const qsizetype n = text.size();
    to = std::min(to, n);
    from = WordAt(text, std::max<qsizetype>(from, 0));
    while (to > from && IsSeparator(text[to - 1])) {
        --to;
    }
    if (from < 0 || from >= to) {
        return context;  // a unit without a word, an empty card
    }
    context.font = FontSpec{face, ContextFontHeight(fontSize)};
    const int margin = std::max(8, surface.Width() / 20);
    const int width = surface.Width() - 2 * margin;
    const int lineHeight =
        std::max(1, surface.MeasureWrapped(QStringLiteral("X"), std::max(width, 1), context.font));
    const int top = bandBottom + lineHeight / 2;
    const int lines = std::min(kMostLines, (bottom - top) / lineHeight);
    if (width < context.font.height || lines < 1) {
        return context;
    }

    // No character is narrower than an eighth of the cell, so this many on each side hold more
    // than the lines shown: the sentence is looked for within them, however long it is.
    const qsizetype reach =
        qsizetype(kMostLines) * width / std::max(1, context.font.height / 8) + 16;
    to = std::min(to, from + reach);
    const qsizetype lo = std::max<qsizetype>(0, from - reach);
    const qsizetype hi = std::min(n, to + reach);
    const QString near = text.mid(lo, hi - lo);
    qsizetype start = SentenceStart(near, from - lo) + lo;
    const qsizetype next = NextSentenceStart(near, WordStartOf(near, to - 1 - lo));
    qsizetype end = next >= 0 ? next + lo : hi;
    // A sentence that goes on beyond what was looked at is cut at a word, and says so.
    const bool cutBefore = lo > 0 && start - lo <= std::max<qsizetype>(WordAt(near, 0), 0);
    const bool cutAfter = next < 0 && hi < n;
    if (cutBefore) {
        while (start < from && !IsSeparator(text[start])) {
            ++start;
        }
        start = WordAt(text, start);
    }
    if (cutAfter) {
        while (end > to && !IsSeparator(text[end - 1])) {
            --end;
        }
    }
    while (end > to && IsSeparator(text[end - 1])) {
        --end;
    }

    // Line breaks, tabs and runs of blanks inside the sentence flow as one blank.
    QString flow;
    flow.reserve(end - start);
    qsizetype markFrom = 0;
    qsizetype markTo = 0;
    for (qsizetype k = start; k < end; ++k) {
        if (k == from) {
            markFrom = flow.size();
        }
        if (k == to) {
            markTo = flow.size();
        }
        if (!IsSeparator(text[k])) {
            flow.append(text[k]);
        } else if (!flow.endsWith(QLatin1Char(' '))) {
            flow.append(QLatin1Char(' '));
        }
    }
    if (to >= end) {
        markTo = flow.size();
    }
    if (cutBefore) {
        flow.prepend(kEllipsis + QLatin1Char(' '));
        markFrom += 2;
        markTo += 2;
    }
    if (cutAfter) {
        flow.append(QLatin1Char(' ') + kEllipsis);
    }

    // The unit's line, with one line before it when there is one, then the lines after and
    // more lines before, as many as fit.
    WrappedLines wrapped(surface, flow, width, context.font);
    std::deque<qsizetype> starts{wrapped.LineStart(markFrom)};
    const auto addBefore = [&] {
        const qsizetype before = wrapped.PreviousLine(starts.front());
        if (before >= 0) {
            starts.push_front(before);
        }
        return before >= 0;
    };
    const auto addAfter = [&] {
        const qsizetype after = wrapped.NextLine(starts.back());
        if (after >= 0) {
            starts.push_back(after);
        }
        return after >= 0;
    };
    if (lines >= kMostLines) {
        addBefore();
    }
    while (qsizetype(starts.size()) < lines && addAfter()) {
    }
    while (qsizetype(starts.size()) < lines && addBefore()) {
    }
    const qsizetype after = wrapped.NextLine(starts.back());
    starts.push_back(after >= 0 ? after : flow.size());

    // Each line without the blanks at its end; the mark in the lines joined by line feeds.
    qsizetype joined = 0;
    context.markFrom = -1;
    for (size_t i = 0; i + 1 < starts.size(); ++i) {
        qsizetype lineEnd = starts[i + 1];
        while (lineEnd > starts[i] && flow[lineEnd - 1] == QLatin1Char(' ')) {
            --lineEnd;
        }
        const qsizetype length = lineEnd - starts[i];
        const auto place = [&](qsizetype at) {
            return joined + std::clamp<qsizetype>(at - starts[i], 0, length);
        };
        if (context.markFrom < 0 && markFrom < starts[i + 1]) {
            context.markFrom = place(markFrom);
        }
        if (markTo > starts[i]) {
            context.markTo = place(markTo);
        }
        context.lines.append(flow.mid(starts[i], length));
        joined += length + 1;
    }
    context.markFrom = std::max<qsizetype>(context.markFrom, 0);
    context.markTo = std::max(context.markTo, context.markFrom);
    const int count = static_cast<int>(context.lines.size());
    context.area = Rect{margin, top, surface.Width() - margin, top + count * lineHeight};
    return context;
}

int BeginUnitTurn(AppState& app) {
    return ++app.control.unitTurns;
}

void NoteShownUnit(AppState& app, int turn, const QString& text, qsizetype from, qsizetype to) {
    app.control.drawnUnit = {turn, text.constData(), text.size(), from, to};
}

void ShowContextIfPaused(AppState& app, int turn, const QString& text) {
    const ReadingSession& s = app.session;
    const ControlState::DrawnUnit& unit = app.control.drawnUnit;
    const ReadingMode mode = app.settings.Mode();
    const bool unitMode = mode == ReadingMode::OneWord || mode == ReadingMode::MultipleWords ||
                          mode == ReadingMode::FlashCard;
    if (!app.extras.pauseContext || !unitMode || !s.stopRequested || !s.textActive ||
        app.mainWindowClosed || unit.turn != turn || unit.text != text.constData() ||
        unit.textSize != text.size()) {
        return;
    }
    Surface& surface = app.surface();
    int bottom = surface.Height() - 4;
    if (app.settings.showPauseLength == 1) {
        bottom = std::min(bottom, PauseLengthBox(surface).top - 4);
    }
    const PauseContext context =
        ContextAround(surface, text, unit.from, unit.to, app.settings.fontName,
                      app.settings.fontSize, WordBand(app).bottom, bottom);
    if (!context.lines.isEmpty()) {
        surface.ShowContext(context);
    }
}
