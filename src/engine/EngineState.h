// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

// The engine's part of the program's state: the reading session, the control and page state,
// the resume table and the live pace meter. Data only, besides the meter's own arithmetic.

#include "engine/ControlState.h"
#include "engine/PageState.h"
#include "engine/ReadingSession.h"

#include <QString>
#include <QVector>

#include <array>
#include <deque>

// Where the reader left each document (a file, an archive member or a web address), so that
// opening it again continues there. Clipboard and typed texts have no entry.
struct ResumeEntry {
    QString key;        // the file's full path, ARCHIVE>>MEMBER, or the web address
    qint64 length = 0;  // the text's length when it was left; another length starts afresh
    int position = 0;   // the word start the reader was at
    int mode = 0;       // the reading mode then
    qint64 leftAt = 0;  // seconds since 1970 (UTC)
};

struct ResumeTable {
    static constexpr int kMaxEntries = 500;
    // The file holds far less than this; a larger one is damaged and counts as empty.
    static constexpr qint64 kMaxFileBytes = 4 << 20;
    QVector<ResumeEntry>
        entries;  // most recent first: the file as last read, with `unwritten` on top
    // This run's places that are not in the file yet (a write failed), oldest first; each write
    // applies them again to the table as the file then holds it.
    QVector<ResumeEntry> unwritten;
    // The table as the file held it when this run last read or wrote it, and the file's identity
    // and times then: another running copy replaces the file on every write, so while they are
    // the same the file needs no reading.
    QVector<ResumeEntry> fileEntries;
    std::array<qint64, 7> fileStamp{};
    bool fileKnown = false;
    int fileReads = 0;  // how often the file was read and parsed in this run
};

// The run of a presentation now going on, for the reading log: begun by the outermost pass that
// reads on (not one that shows a unit paused), ended when that pass returns or another text
// starts. `text` and `position` belong to the pass that began it and live as long as it runs.
struct RunInProgress {
    bool active = false;
    const void* owner = nullptr;
    const QString* text = nullptr;
    const int* position = nullptr;
    int startPosition = 0;
    int mode = 0;
    qint64 startMicros = 0;   // the event pump's steady clock
    qint64 startedAt = 0;     // wall clock, ms since 1970
    bool logSaidWhy = false;  // the log's one message was shown
};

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
