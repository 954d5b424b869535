// SPDX-License-Identifier: GPL-3.0-or-later
#include "engine/LivePace.h"

#include "AppState.h"

namespace {

bool IsSeparator(QChar c) {
    return c.unicode() <= 32;
}

// Left of the pause-length box, as tall as it is.
Rect PaceBox(const Surface& surface) {
    return Rect{surface.Width() - 432, surface.Height() - 62, surface.Width() - 132,
                surface.Height() - 22};
}

}  // namespace

// A lastDrawnMs_ of -1 means nothing is drawn yet, so the first figure does not wait for
// kRedrawMs.
void LivePace::Restart() {
    samples_.clear();
    words_ = 0;
    lastDrawnMs_ = -1;
}

// Returns an empty string when there is nothing new to draw. The sample is recorded even then, so
// the pace covers the units between two drawings.
QString LivePace::Note(qint64 nowMs, int position, int words, int textLength) {
    if (!samples_.empty() && position < samples_.back().position) {
        Restart();  // a step back: the pace is measured afresh from here
    }
    words_ += words;
    samples_.push_back({nowMs, position, words_});
    // The oldest sample goes only when the one after it has also reached the window's age, so the
    // span still covers the whole window.
    while (samples_.size() > 2 && samples_[1].ms <= nowMs - kWindowMs) {
        samples_.pop_front();
    }
    const Sample& first = samples_.front();
    const qint64 span = nowMs - first.ms;
    if (span < kLeastSpanMs || (lastDrawnMs_ >= 0 && nowMs - lastDrawnMs_ < kRedrawMs)) {
        return {};
    }
    // Without progress there is no pace, and the division below would be by zero.
    const qint64 passed = position - first.position;
    if (passed <= 0) {
        return {};
    }
    lastDrawnMs_ = nowMs;
    // The first sample's total includes its own unit, so only later words count: 50 words in 10000
    // ms give 300 wpm.
    const int wpm = static_cast<int>((words_ - first.words) * 60000 / span);
    // Time left goes by characters, not words: 1000 left after 300 in 10000 ms is 33.3 s, shown as
    // 34. The 64-bit type keeps left * span from overflowing.
    const qint64 left = std::max(0, textLength - position);
    // Rounded up: "0:00 left" only when nothing is left.
    const qint64 secondsLeft = (left * span + passed * 1000 - 1) / (passed * 1000);
    return Format(wpm, secondsLeft);
}

// Hours appear only when there are any: 3725 gives 1:02:05, 125 gives 2:05.
QString LivePace::Format(int wordsPerMinute, qint64 secondsLeft) {
    const qint64 hours = secondsLeft / 3600;
    const qint64 minutes = secondsLeft / 60 % 60;
    const qint64 seconds = secondsLeft % 60;
    QString time = hours > 0
                       ? QStringLiteral("%1:%2:%3")
                             .arg(hours)
                             .arg(minutes, 2, 10, QLatin1Char('0'))
                             .arg(seconds, 2, 10, QLatin1Char('0'))
                       : QStringLiteral("%1:%2").arg(minutes).arg(seconds, 2, 10, QLatin1Char('0'));
    return QStringLiteral("%1 wpm, %2 left").arg(wordsPerMinute).arg(time);
}

int WordsBetween(const QString& text, int from, int to) {
    int words = 0;
    const int end = std::min<int>(to, static_cast<int>(text.size()));
    for (int i = std::max(from, 0); i < end; ++i) {
        // Looks at the character before `from` too, so a word split between two calls is counted
        // once, where it starts.
        const bool startsWord = !IsSeparator(text[i]) && (i == 0 || IsSeparator(text[i - 1]));
        words += startsWord ? 1 : 0;
    }
    return words;
}

void NoteLivePace(AppState& app, const QString& text, int position) {
    ReadingSession& s = app.session;
    if (app.settings.showPauseLength != 1 || !app.extras.livePace) {
        return;
    }
    // After a step back both ends are equal, so no words are counted and Note starts afresh.
    const int from = std::min(s.livePacePosition, position);
    s.livePacePosition = position;
    const QString shown =
        app.livePace.Note(app.pump().NowMicros() / 1000, position,
                          WordsBetween(text, from, position), static_cast<int>(text.size()));
    if (shown.isEmpty()) {
        return;
    }
    s.livePaceText = shown;
    Surface& surface = app.surface();
    const Rect box = PaceBox(surface);
    surface.Fill(box);
    surface.DrawCentered(shown, box, FontSpec{app.settings.fontName, 22}, DrawRole::Decoration);
    surface.Invalidate(box);
}

void RestartLivePace(AppState& app, int position) {
    app.livePace.Restart();
    // Without this the first unit would count words from where the last run ended.
    app.session.livePacePosition = position;
    app.session.livePaceText.clear();
}
