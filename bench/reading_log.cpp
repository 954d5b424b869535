// SPDX-License-Identifier: GPL-3.0-or-later
// The reading log at ten years of heavy use: 100,000 runs over 700 documents, and again all of
// them of one document. Prints the time to open the Statistics window (its queries and its first
// drawing), the time to record one more run, and the size of the file.
//
//   bench_reading_log [RUNS]    (default 100000)
//
// Recording commits without waiting for the disk (the log is in WAL mode), so the figure is the
// program's own work; the file stays whole through a kill either way.

#include "AppState.h"
#include "platform/headless/Headless.h"
#include "statistics/ReadingLog.h"
#include "ui/StatisticsWindow.h"

#include "Percentile.h"

#include <QApplication>
#include <QDateTime>
#include <QElapsedTimer>
#include <QFileInfo>
#include <QSqlDatabase>
#include <QSqlQuery>
#include <QTemporaryDir>
#include <QVariant>

#include <cstdio>
#include <memory>
#include <vector>

namespace {

FinishedRun SampleRun(int i, int documents, qint64 now, qint64 span) {
    FinishedRun r;
    r.document = QStringLiteral("/home/reader/Documents/library/shelf-%1/book number %2.epub")
                     .arg(i % documents % 20)
                     .arg(i % documents);
    r.title = QStringLiteral("A Book of Some Length, Volume %1").arg(i % documents);
    r.mode = 1 + i % 4;
    r.startedAt = now - span + span * i / 100000;
    r.durationMs = 60000 + (i * 7919) % 1200000;
    r.endedAt = r.startedAt + r.durationMs;
    r.words = 200 + (i * 104729) % 6000;
    r.characters = r.words * 6;
    r.displayTime = 150 + i % 100;
    r.wordsPerMinute = int(qint64(r.words) * 60000 / r.durationMs);
    return r;
}

// Fills the log in one transaction of its own: the bench is about reading and adding to a full
// log, not about how long ten years take.
void Fill(const QString& path, int runs, int documents) {
    const qint64 now = QDateTime::currentMSecsSinceEpoch();
    const qint64 span = qint64(3650) * 86400000;
    {
        ReadingLog created(path);
        created.Record(SampleRun(0, documents, now, span));
    }
    {
        QSqlDatabase db =
            QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), QStringLiteral("fill"));
        db.setDatabaseName(path);
        db.open();
        QSqlQuery q(db);
        q.exec(QStringLiteral("BEGIN"));
        for (int d = 0; d < documents; ++d) {
            const FinishedRun r = SampleRun(d, documents, now, span);
            q.prepare(
                QStringLiteral("INSERT OR IGNORE INTO documents(key, title, last_read) "
                               "VALUES(?, ?, ?)"));
            q.addBindValue(r.document);
            q.addBindValue(r.title);
            q.addBindValue(r.endedAt);
            q.exec();
        }
        q.prepare(QStringLiteral(
            "INSERT INTO runs(document, title, mode, started_at, ended_at, duration_ms, words, "
            "characters, display_time, wpm, voice) VALUES((SELECT id FROM documents WHERE key = "
            "?), ?, ?, ?, ?, ?, ?, ?, ?, ?, 0)"));
        for (int i = 1; i < runs; ++i) {
            const FinishedRun r = SampleRun(i, documents, now, span);
            for (const QVariant& v :
                 {QVariant(r.document), QVariant(r.title), QVariant(r.mode), QVariant(r.startedAt),
                  QVariant(r.endedAt), QVariant(r.durationMs), QVariant(r.words),
                  QVariant(r.characters), QVariant(r.displayTime), QVariant(r.wordsPerMinute)}) {
                q.addBindValue(v);
            }
            q.exec();
        }
        q.exec(
            QStringLiteral("UPDATE documents SET last_read = (SELECT MAX(ended_at) FROM runs "
                           "WHERE document = documents.id)"));
        q.exec(QStringLiteral("COMMIT"));
        q.exec(QStringLiteral("PRAGMA wal_checkpoint(TRUNCATE)"));
        db.close();
    }
    QSqlDatabase::removeDatabase(QStringLiteral("fill"));
}

void Measure(const char* what, int runs, int documents) {
    QTemporaryDir dir;
    NoProgramWindows windows;
    HeadlessPlatform headless([](const QString&) {}, windows);
    headless.platform.programDir = dir.path();
    AppState app(headless.platform);
    const QString path = app.UserFile(QStringLiteral("Lexiglide-reading.sqlite"));
    Fill(path, runs, documents);

    std::vector<double> open;
    for (int i = 0; i < 7; ++i) {
        QElapsedTimer t;
        t.start();
        StatisticsWindow window(app);
        window.grab();  // laid out and drawn once, charts included
        open.push_back(t.nsecsElapsed() / 1e6);
    }
    std::vector<double> record;
    ReadingLog log(path);
    const qint64 now = QDateTime::currentMSecsSinceEpoch();
    log.Record(SampleRun(0, documents, now, 0));  // the first opens the file
    for (int i = 0; i < 300; ++i) {
        QElapsedTimer t;
        t.start();
        log.Record(SampleRun(i, documents, now, 0));
        record.push_back(t.nsecsElapsed() / 1e6);
    }
    const double megabytes = QFileInfo(path).size() / 1048576.0;
    std::printf("%s: %d runs, %d documents\n", what, runs, documents);
    std::printf("  open the Statistics window: median %.1f ms, worst %.1f ms (goal < 150 ms)\n",
                Percentile(open, 50), Percentile(open, 100));
    std::printf("  record a run: median %.2f ms, p99 %.2f ms (goal < 5 ms)\n",
                Percentile(record, 50), Percentile(record, 99));
    std::printf("  database: %.1f MB (goal < 30 MB)\n", megabytes);
}

}  // namespace

int main(int argc, char** argv) {
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication application(argc, argv);
    const int runs = argc > 1 ? std::max(2, std::atoi(argv[1])) : 100000;
    Measure("ten years over many documents", runs, 700);
    Measure("one document", runs, 1);
    return 0;
}
