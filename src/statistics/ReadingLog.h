// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "base/Result.h"
#include "platform/RunLog.h"

#include <QString>
#include <QVector>

#include <array>

// Time, words and documents of the runs between two moments.
struct ReadingSummary {
    qint64 durationMs = 0;
    qint64 words = 0;
    int documents = 0;
    int runs = 0;
    int Pace() const { return durationMs > 0 ? int(words * 60000 / durationMs) : 0; }
};

struct PacePoint {
    qint64 at = 0;  // the run's start, ms since 1970
    int wordsPerMinute = 0;
};

struct DocumentLine {
    QString document;
    QString title;
    qint64 lastRead = 0;  // ms since 1970
    qint64 words = 0;
    qint64 durationMs = 0;
    int Pace() const { return durationMs > 0 ? int(words * 60000 / durationMs) : 0; }
};

// The reading log: an SQLite database of finished runs. A file that is damaged, not a database,
// or written by a newer version is never changed; the log then says why once and records nothing.
class ReadingLog : public RunLog {
public:
    static constexpr int kSchemaVersion = 2;
    static constexpr int kMaxTitleChars = 1000;

    explicit ReadingLog(QString path);
    ~ReadingLog() override;
    ReadingLog(const ReadingLog&) = delete;
    ReadingLog& operator=(const ReadingLog&) = delete;

    // Writes the run in one transaction (creating the file owner-only when there is none).
    QString Record(const FinishedRun& run) override;

    // Opens the file for looking at it; a missing file is an empty log.
    Outcome OpenForReading();
    ReadingSummary Summary(qint64 fromMs, qint64 toMs);
    // Runs that started from `fromMs` on, oldest first.
    QVector<PacePoint> Paces(qint64 fromMs);
    // Minutes read on each of the `days` local days ending with the one of `nowMs`, oldest first.
    QVector<double> MinutesPerDay(qint64 nowMs, int days);
    QVector<DocumentLine> RecentDocuments(int count);
    QVector<FinishedRun> AllRuns();
    // Removes every run and document and shrinks the file.
    Outcome Forget();

    const QString& Path() const { return path_; }
    // The schema version of the open file (0 when none is open).
    int Version() const { return version_; }

private:
    enum class State { Unopened, Ready, ReadOnly, Unusable };
    Outcome Open(bool write);
    Outcome Create();
    Outcome Migrate(int from);
    QString Once(const QString& why);

    QString path_;
    QString connection_;
    State state_ = State::Unopened;
    bool writable_ = false;
    int version_ = 0;
    bool said_ = false;
};

// Title with control characters as blanks, cut to a size any window can show.
QString CleanTitle(const QString& title);

// The log as CSV: a header line, then one line per run (see the README for the columns).
QByteArray RunsAsCsv(const QVector<FinishedRun>& runs);
// Reads what RunsAsCsv wrote.
Result<QVector<FinishedRun>> RunsFromCsv(const QByteArray& csv);
