// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QString>

#include <functional>
#include <memory>

// One finished run of a presentation, as the reading log keeps it.
struct FinishedRun {
    QString document;  // the resume table's key, or "clipboard" / "typed"
    QString title;
    int mode = 0;           // the ReadingMode value
    qint64 startedAt = 0;   // ms since 1970 (UTC), by the wall clock
    qint64 endedAt = 0;     // likewise; before startedAt when the clock was set back
    qint64 durationMs = 0;  // measured on the steady clock, never negative
    int words = 0;          // words the reading position passed
    int characters = 0;     // characters it advanced
    int displayTime = 0;    // the display time set, in ms
    int wordsPerMinute = 0;
    bool voice = false;  // "Use Text to Speech" was on
};

// Where finished runs go. Record never throws and never blocks the reader for long; it returns a
// sentence to show the reader when the log cannot be written, once, and empty otherwise.
class RunLog {
public:
    virtual ~RunLog() = default;
    virtual QString Record(const FinishedRun& run) = 0;
};

using RunLogFactory = std::function<std::unique_ptr<RunLog>(const QString& path)>;
