// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QString>

#include <deque>

struct AppState;

// The reading pace of the last 30 seconds and the time the rest of the text takes at that pace,
// shown beside the pause-length box while One Word, Multiple Words or Flash Card runs.
class LivePace {
public:
    static constexpr qint64 kWindowMs = 30000;
    static constexpr qint64 kRedrawMs = 250;  // at most four times a second
    static constexpr qint64 kLeastSpanMs = 1000;

    // A run (re)starts: what was measured before a pause says nothing about the pace now.
    void Restart();
    // A unit was shown at `nowMs`; the reader has passed `position` of `textLength` characters
    // and `words` more words. Returns the text to show, or empty when nothing is to be redrawn
    // (too soon after the last redraw, or too little measured yet).
    QString Note(qint64 nowMs, int position, int words, int textLength);

    // "312 wpm, 4:05 left": minutes and seconds, with hours in front when there are any.
    static QString Format(int wordsPerMinute, qint64 secondsLeft);

private:
    struct Sample {
        qint64 ms;
        int position;
        qint64 words;  // words passed since the run started
    };
    std::deque<Sample> samples_;
    qint64 words_ = 0;
    qint64 lastDrawnMs_ = -1;
};

// Counts the words between two positions of the text (characters after `from`, up to `to`).
int WordsBetween(const QString& text, int from, int to);
// The measurement after a unit of a word mode was shown at `position`; draws the box when due.
void NoteLivePace(AppState& app, const QString& text, int position);
// A word mode's run starts at `position`.
void RestartLivePace(AppState& app, int position);
