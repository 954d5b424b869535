// SPDX-License-Identifier: GPL-3.0-or-later
#include "statistics/ReadingLog.h"

#include <QDateTime>
#include <QFile>
#include <QFileInfo>
#include <QSqlDatabase>
#include <QSqlError>
#include <QSqlQuery>
#include <QUuid>
#include <QVariant>

#include <algorithm>
#include <atomic>

#include <unistd.h>

namespace {

// Another copy of the program may hold the write lock for the few milliseconds of its own record.
constexpr int kBusyTimeoutMs = 2000;

// Fifteen characters. An SQLite file starts with these and a zero byte, which is why Open reads 16
// bytes and compares only this prefix.
const char* const kHeader = "SQLite format 3";

// Version 1 kept the document and its title in every run.
const char* const kSchemaV1[] = {
    "CREATE TABLE schema_version(version INTEGER NOT NULL)",
    "CREATE TABLE runs(id INTEGER PRIMARY KEY, document TEXT NOT NULL, title TEXT NOT NULL,"
    " mode INTEGER, started_at INTEGER, ended_at INTEGER, words INTEGER, characters INTEGER,"
    " display_time INTEGER, wpm INTEGER, voice INTEGER)",
};

// The positions matter: Create runs the whole list, while Migrate takes entries 0 and 1 by number
// for the tables and treats everything from 2 on as indexes. A new table put in between would
// break the migration.
const char* const kSchemaV2[] = {
    "CREATE TABLE documents(id INTEGER PRIMARY KEY, key TEXT NOT NULL UNIQUE, title TEXT NOT NULL,"
    " last_read INTEGER NOT NULL)",
    // Each run keeps its own title as well: clipboard and typed texts share one key.
    "CREATE TABLE runs(id INTEGER PRIMARY KEY, document INTEGER NOT NULL REFERENCES documents(id),"
    " title TEXT NOT NULL, mode INTEGER NOT NULL, started_at INTEGER NOT NULL, ended_at INTEGER "
    "NOT NULL,"
    " duration_ms INTEGER NOT NULL, words INTEGER NOT NULL, characters INTEGER NOT NULL,"
    " display_time INTEGER NOT NULL, wpm INTEGER NOT NULL, voice INTEGER NOT NULL)",
    // Covering the summaries, so that they read the index alone.
    "CREATE INDEX runs_started ON runs(started_at, duration_ms, words, document)",
    "CREATE INDEX runs_document ON runs(document)",
    "CREATE INDEX documents_last_read ON documents(last_read)",
};

// Qt keeps database connections in one process-wide registry keyed by name, so two logs sharing a
// name would replace each other's connection. The atomic counter keeps the names distinct even
// when logs are constructed on different threads.
QString NewConnectionName() {
    static std::atomic<int> serial{0};
    return QStringLiteral("lexiglide-reading-log-%1").arg(serial++);
}

// Messages show the file name alone, without the folders leading to it.
QString Name(const QString& path) {
    return QFileInfo(path).fileName();
}

// Runs one statement on a query of its own. `error` is written only on failure, so in a chain
// joined by && it keeps the text of the statement that broke the chain.
bool Exec(QSqlDatabase& db, const QString& sql, QString* error = nullptr) {
    QSqlQuery q(db);
    if (q.exec(sql)) {
        return true;
    }
    if (error) {
        *error = q.lastError().text();
    }
    return false;
}

// Tells a lock held elsewhere, which may be gone at the next attempt, from damage. Qt hands over
// SQLite's result code as text, hence the string comparison.
bool IsBusy(const QSqlError& e) {
    const QString code = e.nativeErrorCode();
    return code == QLatin1String("5") || code == QLatin1String("6");  // SQLITE_BUSY, SQLITE_LOCKED
}

// The calendar day in the computer's own time zone, so a run shortly after local midnight counts
// for the new day even where UTC still has the old one.
QDate LocalDay(qint64 ms) {
    return QDateTime::fromMSecsSinceEpoch(ms).date();
}

// Quotes a field only when a comma, quote or line break in it would confuse the reader, and
// doubles the inner quotes: say "hi" becomes "say ""hi""". RunsFromCsv undoes exactly this.
QString CsvField(const QString& text) {
    if (!text.contains(QLatin1Char(',')) && !text.contains(QLatin1Char('"')) &&
        !text.contains(QLatin1Char('\n')) && !text.contains(QLatin1Char('\r'))) {
        return text;
    }
    QString quoted = text;
    quoted.replace(QLatin1String("\""), QLatin1String("\"\""));
    return QLatin1Char('"') + quoted + QLatin1Char('"');
}

// Written in UTC with milliseconds, so the export does not depend on the time zone and reads back
// to the same instant: 0 gives 1970-01-01T00:00:00.000Z.
QString IsoTime(qint64 ms) {
    return QDateTime::fromMSecsSinceEpoch(ms, Qt::UTC).toString(Qt::ISODateWithMs);
}

// RunsAsCsv writes its fields in this order, and RunsFromCsv demands this exact line and then
// picks fields by position. All three have to change together.
const QString kCsvHeader = QStringLiteral(
    "document,title,mode,started,ended,duration_ms,words,characters,display_time_ms,wpm,voice");

}  // namespace

// Makes a title fit for one line: control characters and line or paragraph separators become
// spaces, and simplified() then trims the ends and joins runs of white space. "A", tab, tab, "B",
// newline comes out as "A B". The length limit is applied before that, so the result may be
// shorter than the limit but not longer.
QString CleanTitle(const QString& title) {
    QString clean;
    clean.reserve(std::min<qsizetype>(title.size(), ReadingLog::kMaxTitleChars));
    for (const QChar c : title) {
        if (clean.size() >= ReadingLog::kMaxTitleChars) {
            break;
        }
        const bool control = c.category() == QChar::Other_Control ||
                             c.category() == QChar::Separator_Line ||
                             c.category() == QChar::Separator_Paragraph;
        clean += control ? QLatin1Char(' ') : c;
    }
    // A cut may have left half of a surrogate pair at the end.
    if (!clean.isEmpty() && clean.back().isHighSurrogate()) {
        clean.chop(1);
    }
    return clean.simplified();
}

// Touches no file: the log is opened, and if need be created, at the first call that needs it.
ReadingLog::ReadingLog(QString path) : path_(std::move(path)), connection_(NewConnectionName()) {}

// The connection sits in Qt's registry and would outlive this object. The `false` keeps database()
// from opening a closed connection just to close it again.
ReadingLog::~ReadingLog() {
    if (QSqlDatabase::contains(connection_)) {
        QSqlDatabase::database(connection_, false).close();
        QSqlDatabase::removeDatabase(connection_);
    }
}

// Lets the first message through and turns later ones into an empty string. One flag serves all
// kinds of trouble, so after a warning about a busy log a later write error stays silent too.
QString ReadingLog::Once(const QString& why) {
    if (said_) {
        return {};
    }
    said_ = true;
    return why;
}

Outcome ReadingLog::Create() {
    // The schema is written under another name and moved into place whole, so that a kill during
    // creation never leaves a file that looks like an empty or broken log.
    const QString temporary =
        path_ + QStringLiteral(".new-") + QUuid::createUuid().toString(QUuid::Id128).left(12);
    {
        // NewOnly refuses a file that already exists. The permissions are narrowed to the owner
        // while the file is still empty, and they carry over to the finished log, because the link
        // made below names the same file. The block closes the file before SQLite opens it.
        QFile file(temporary);
        if (!file.open(QIODevice::WriteOnly | QIODevice::NewOnly) ||
            !file.setPermissions(QFile::ReadOwner | QFile::WriteOwner)) {
            QFile::remove(temporary);
            return Failure(QStringLiteral("The reading log %1 cannot be created (%2); reading goes "
                                          "on without it.")
                               .arg(Name(path_), file.errorString()));
        }
    }
    QString error;
    bool ok = false;
    {
        // Qt requires that no QSqlDatabase object for a connection is alive when it is removed;
        // the inner block ends the life of `db` before removeDatabase runs.
        const QString name = connection_ + QStringLiteral("-create");
        {
            QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), name);
            db.setDatabaseName(temporary);
            // The journal mode is set before BEGIN because SQLite cannot switch to WAL inside a
            // transaction. It is stored in the file, so later connections find it already set.
            ok = db.open() && Exec(db, QStringLiteral("PRAGMA journal_mode=WAL"), &error) &&
                 Exec(db, QStringLiteral("BEGIN"), &error);
            // After a failure the remaining rounds do nothing, since `ok` is tested before Exec is
            // called.
            for (const char* sql : kSchemaV2) {
                ok = ok && Exec(db, QLatin1String(sql), &error);
            }
            // The version table is the same in both schemas, so its statement is taken from the
            // first one.
            ok = ok && Exec(db, QLatin1String(kSchemaV1[0]), &error) &&
                 Exec(db,
                      QStringLiteral("INSERT INTO schema_version VALUES(%1)").arg(kSchemaVersion),
                      &error) &&
                 Exec(db, QStringLiteral("COMMIT"), &error);
            // A failed open() leaves `error` empty, as no statement has run yet; the reason is
            // then with the connection.
            if (error.isEmpty() && !ok) {
                error = db.lastError().text();
            }
            // Closing the last connection folds the WAL back into the main file, so the one file
            // that is linked next holds the whole schema.
            db.close();
        }
        QSqlDatabase::removeDatabase(name);
    }
    // rename() would replace a log another copy created meanwhile; a hard link does not.
    ok = ok && (::link(QFile::encodeName(temporary).constData(),
                       QFile::encodeName(path_).constData()) == 0 ||
                QFileInfo::exists(path_));
    // Right in both cases: after a successful link the data lives on under the real name, and
    // otherwise this clears away the attempt.
    QFile::remove(temporary);
    // An empty `error` at this point means that SQLite was content and the link failed, hence the
    // general wording about space and permission.
    if (!ok) {
        return Failure(QStringLiteral("The reading log %1 cannot be created (%2); reading goes on "
                                      "without it.")
                           .arg(Name(path_), error.isEmpty() ? QStringLiteral("no space or no "
                                                                              "permission")
                                                             : error));
    }
    return {};
}

// Rewrites an older schema inside one transaction on the connection that Open has just made, so
// the log is either wholly converted or left as it was. The returned reason is the bare database
// text; Open wraps it in a sentence.
Outcome ReadingLog::Migrate(int from) {
    QSqlDatabase db = QSqlDatabase::database(connection_, false);
    QString error;
    // IMMEDIATE takes the write lock at once, so a busy log is noticed before any table is
    // changed.
    bool ok = Exec(db, QStringLiteral("BEGIN IMMEDIATE"), &error);
    if (from == 1) {
        // The order is fixed: documents must be filled before the runs can be joined to their new
        // ids, and the old table renamed before a new `runs` can be made. With MAX(ended_at),
        // SQLite takes the bare title from the row holding that maximum, so each document gets its
        // latest title. Durations are derived: a run from 1000 to 61000 gets 60000, and one
        // without an end gets 0. Run ids are kept.
        ok =
            ok && Exec(db, QLatin1String(kSchemaV2[0]), &error) &&
            Exec(db,
                 QStringLiteral("INSERT INTO documents(key, title, last_read) SELECT document, "
                                "title, MAX(ended_at) FROM runs GROUP BY document"),
                 &error) &&
            Exec(db, QStringLiteral("ALTER TABLE runs RENAME TO runs_v1"), &error) &&
            Exec(db, QLatin1String(kSchemaV2[1]), &error) &&
            Exec(db,
                 QStringLiteral(
                     "INSERT INTO runs(id, document, title, mode, started_at, ended_at, "
                     "duration_ms, words, characters, display_time, wpm, voice) SELECT r.id, d.id, "
                     "r.title, "
                     "IFNULL(r.mode, 0), IFNULL(r.started_at, 0), IFNULL(r.ended_at, 0), "
                     "MAX(0, IFNULL(r.ended_at, 0) - IFNULL(r.started_at, 0)), "
                     "IFNULL(r.words, 0), IFNULL(r.characters, 0), IFNULL(r.display_time, 0), "
                     "IFNULL(r.wpm, 0), IFNULL(r.voice, 0) FROM runs_v1 r JOIN documents d ON "
                     "d.key = r.document"),
                 &error) &&
            Exec(db, QStringLiteral("DROP TABLE runs_v1"), &error);
        // The indexes come last, when the rows are in place and the name `runs` belongs to the new
        // table.
        for (int i = 2; i < int(std::size(kSchemaV2)); ++i) {
            ok = ok && Exec(db, QLatin1String(kSchemaV2[i]), &error);
        }
    }
    // The version changes in the same transaction as the tables, so a reader never finds a number
    // that disagrees with the layout.
    ok = ok &&
         Exec(db, QStringLiteral("UPDATE schema_version SET version = %1").arg(kSchemaVersion),
              &error) &&
         Exec(db, QStringLiteral("COMMIT"), &error);
    if (!ok) {
        // Its own result is ignored: when BEGIN was what failed there is nothing to roll back, and
        // `error` already holds the cause.
        Exec(db, QStringLiteral("ROLLBACK"));
        return Failure(error);
    }
    return {};
}

// Brings the connection into the state the caller needs and is cheap to repeat. Ready means the
// current schema, ReadOnly a log of another version, and Unusable is final for this object.
// Success with write false does not promise the current schema, so the queries also compare
// version_.
Outcome ReadingLog::Open(bool write) {
    // A connection opened for reading does not satisfy a request to write; it is dropped below and
    // opened again with write access.
    if (state_ == State::Ready && (writable_ || !write)) {
        return {};
    }
    // A request to write goes on instead, so that an older log which was only read so far gets its
    // migration.
    if (state_ == State::ReadOnly && !write) {
        return {};
    }
    if (state_ == State::Unusable) {
        // A marker rather than a message: Record recognises this word and stays silent, as the
        // full reason was returned when the state was set.
        return Failure(QStringLiteral("unusable"));
    }
    if (QSqlDatabase::contains(connection_)) {
        QSqlDatabase::database(connection_, false).close();
        QSqlDatabase::removeDatabase(connection_);
    }
    const QFileInfo info(path_);
    // A symbolic link whose target is gone does not count as a missing log. It falls through to
    // the check for a regular file and makes the log unusable, instead of something being created
    // in its place.
    if (!info.exists() && !info.isSymLink()) {
        if (!write) {
            // The empty reason lets callers tell "no log yet" from real trouble; reading alone
            // creates no file.
            return Failure(QString());  // nothing recorded yet
        }
        if (Outcome made = Create(); !made) {
            return made;
        }
    }
    // Only a regular file that begins as an SQLite database is opened at all: SQLite would take
    // an empty file for a new database and write into it.
    const QFileInfo file(path_);
    QFile head(path_);
    QByteArray start;
    if (file.isFile() && head.open(QIODevice::ReadOnly)) {
        start = head.read(16);
    }
    // A file shorter than 16 bytes fails here as well, an empty one included.
    if (!file.isFile() || start.size() < 16 || !start.startsWith(kHeader)) {
        state_ = State::Unusable;
        return Failure(QStringLiteral("The reading log %1 is not a database; it is left as it is "
                                      "and reading goes on without a log.")
                           .arg(Name(path_)));
    }
    {
        QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), connection_);
        db.setDatabaseName(path_);
        // With the timeout SQLite keeps trying for up to two seconds when another copy holds the
        // lock, before it reports the log as busy.
        db.setConnectOptions(QStringLiteral("QSQLITE_BUSY_TIMEOUT=%1").arg(kBusyTimeoutMs) +
                             (write ? QString() : QStringLiteral(";QSQLITE_OPEN_READONLY")));
        if (!db.open()) {
            const QString why = db.lastError().text();
            // The handle must be let go before the connection can be removed, and the error text
            // was copied first for the same reason. state_ is left alone, so a later call tries
            // again.
            db = QSqlDatabase();
            QSqlDatabase::removeDatabase(connection_);
            return Failure(
                QStringLiteral("The reading log %1 cannot be opened (%2).").arg(Name(path_), why));
        }
        // A kill loses no committed run in WAL mode without waiting for the disk; only a power
        // cut may lose the last ones, and the file stays whole either way.
        Exec(db, QStringLiteral("PRAGMA synchronous=NORMAL"));
        QSqlQuery q(db);
        if (!q.exec(QStringLiteral("SELECT version FROM schema_version")) || !q.next()) {
            const QSqlError e = q.lastError();
            // Being busy passes, so state_ stays as it is and the next call starts afresh; the
            // connection left behind is removed at the top.
            if (IsBusy(e)) {
                return Failure(QStringLiteral("The reading log %1 is in use by another copy of "
                                              "the program; this run is not recorded.")
                                   .arg(Name(path_)));
            }
            state_ = State::Unusable;
            return Failure(QStringLiteral("The reading log %1 is damaged (%2); it is left as it "
                                          "is and reading goes on without a log.")
                               .arg(Name(path_),
                                    e.text().isEmpty() ? QStringLiteral("no version") : e.text()));
        }
        version_ = q.value(0).toInt();
    }
    // Such a log opens for reading without complaint, but a request to write fails. The queries in
    // this class return nothing for it, because version_ differs from kSchemaVersion.
    if (version_ > kSchemaVersion || version_ < 1) {
        state_ = State::ReadOnly;
        writable_ = false;
        return write ? Failure(QStringLiteral("The reading log %1 was written by a newer version "
                                              "of the program; it is read but not written.")
                                   .arg(Name(path_)))
                     : Outcome{};
    }
    if (version_ < kSchemaVersion) {
        // Reading does not change an older file. OpenForReading sees the low version_ and asks
        // again with write access.
        if (!write) {
            state_ = State::ReadOnly;
            return {};
        }
        // Migrate has rolled back by the time it returns a failure, so the old tables are still
        // whole.
        if (Outcome migrated = Migrate(version_); !migrated) {
            state_ = State::Unusable;
            return Failure(QStringLiteral("The reading log %1 cannot be brought up to date (%2); "
                                          "it is left as it is.")
                               .arg(Name(path_), migrated.Reason()));
        }
        version_ = kSchemaVersion;
    }
    state_ = State::Ready;
    writable_ = write;
    return {};
}

// Stores one finished run and returns a message for the user, or an empty string when it was
// stored or there is nothing new to say. The document row and the run row go into one transaction,
// so a failure leaves neither behind.
QString ReadingLog::Record(const FinishedRun& run) {
    if (Outcome open = Open(true); !open) {
        return open.Reason().isEmpty() || open.Reason() == QLatin1String("unusable")
                   ? QString()
                   : Once(open.Reason());
    }
    QSqlDatabase db = QSqlDatabase::database(connection_, false);
    QSqlQuery q(db);
    QString error;
    // The write lock is taken up front, so waiting for another copy happens here and not halfway
    // through the statements.
    bool ok = q.exec(QStringLiteral("BEGIN IMMEDIATE"));
    const QString title = CleanTitle(run.title);
    if (ok) {
        // A known key gets the newest title, but last_read only moves forward: with 500 stored, a
        // run that ended at 300 leaves 500.
        q.prepare(QStringLiteral(
            "INSERT INTO documents(key, title, last_read) VALUES(?, ?, ?) ON CONFLICT(key) DO "
            "UPDATE SET title = excluded.title, last_read = MAX(last_read, excluded.last_read)"));
        q.addBindValue(run.document);
        q.addBindValue(title);
        // If the clock was set back during the run, the end may lie before the start; the later of
        // the two counts.
        q.addBindValue(std::max(run.startedAt, run.endedAt));
        ok = q.exec();
    }
    qint64 document = 0;
    if (ok) {
        // The id is looked up by key because the statement above may have updated an existing row,
        // and then SQLite's last inserted row id does not name it.
        q.prepare(QStringLiteral("SELECT id FROM documents WHERE key = ?"));
        q.addBindValue(run.document);
        ok = q.exec() && q.next();
        document = ok ? q.value(0).toLongLong() : 0;
    }
    if (ok) {
        q.prepare(QStringLiteral(
            "INSERT INTO runs(document, title, mode, started_at, ended_at, duration_ms, words, "
            "characters, display_time, wpm, voice) VALUES(?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?)"));
        // Bound by position, so this list must follow the column list above. A negative duration
        // is stored as 0.
        for (const QVariant& v :
             {QVariant(document), QVariant(title), QVariant(run.mode), QVariant(run.startedAt),
              QVariant(run.endedAt), QVariant(std::max<qint64>(0, run.durationMs)),
              QVariant(run.words), QVariant(run.characters), QVariant(run.displayTime),
              QVariant(run.wordsPerMinute), QVariant(run.voice ? 1 : 0)}) {
            q.addBindValue(v);
        }
        ok = q.exec();
    }
    ok = ok && q.exec(QStringLiteral("COMMIT"));
    if (ok) {
        return {};
    }
    // Taken before the rollback, while the query still holds the error of the statement that
    // failed.
    const QSqlError e = q.lastError();
    Exec(db, QStringLiteral("ROLLBACK"));
    if (IsBusy(e)) {
        return Once(QStringLiteral("The reading log %1 is in use by another copy of the program; "
                                   "this run is not recorded.")
                        .arg(Name(path_)));
    }
    return Once(QStringLiteral("The reading log %1 cannot be written (%2); reading goes on.")
                    .arg(Name(path_), e.text()));
}

// To be called before showing the log, since the queries themselves open it without upgrading and
// give empty results for an older schema. With no log yet it fails with an empty reason and
// creates nothing.
Outcome ReadingLog::OpenForReading() {
    Outcome open = Open(false);
    if (open && version_ < kSchemaVersion) {
        // An older log is brought up to date before it is shown.
        return Open(true);
    }
    return open;
}

// Totals for the runs that started from fromMs up to, but not including, toMs. Adjoining periods
// thus count a run on the border once, and a run crossing it belongs wholly to the period it
// started in. Without a usable log the result keeps its initial values.
ReadingSummary ReadingLog::Summary(qint64 fromMs, qint64 toMs) {
    ReadingSummary s;
    if (!Open(false) || version_ != kSchemaVersion) {
        return s;
    }
    QSqlQuery q(QSqlDatabase::database(connection_, false));
    // SUM over no rows is NULL in SQL, so IFNULL turns an empty period into zeros.
    q.prepare(
        QStringLiteral("SELECT IFNULL(SUM(duration_ms), 0), IFNULL(SUM(words), 0), "
                       "COUNT(DISTINCT document), COUNT(*) FROM runs WHERE started_at >= ? "
                       "AND started_at < ?"));
    q.addBindValue(fromMs);
    q.addBindValue(toMs);
    if (q.exec() && q.next()) {
        s.durationMs = q.value(0).toLongLong();
        s.words = q.value(1).toLongLong();
        s.documents = q.value(2).toInt();
        s.runs = q.value(3).toInt();
    }
    return s;
}

// One point per run, oldest first. Runs with a duration of 0 are left out.
QVector<PacePoint> ReadingLog::Paces(qint64 fromMs) {
    QVector<PacePoint> points;
    if (!Open(false) || version_ != kSchemaVersion) {
        return points;
    }
    QSqlQuery q(QSqlDatabase::database(connection_, false));
    // The rows are read once from front to back, so Qt need not cache them.
    q.setForwardOnly(true);
    q.prepare(
        QStringLiteral("SELECT started_at, wpm FROM runs WHERE started_at >= ? AND "
                       "duration_ms > 0 ORDER BY started_at"));
    q.addBindValue(fromMs);
    if (q.exec()) {
        while (q.next()) {
            points.append({q.value(0).toLongLong(), q.value(1).toInt()});
        }
    }
    return points;
}

// Returns one entry per calendar day, oldest first, with the day of nowMs last. Days without
// reading stay 0, and so does the whole list when the log cannot be read.
QVector<double> ReadingLog::MinutesPerDay(qint64 nowMs, int days) {
    QVector<double> minutes(days, 0.0);
    if (days <= 0 || !Open(false) || version_ != kSchemaVersion) {
        return minutes;
    }
    const QDate last = LocalDay(nowMs);
    // Both ends count: with 7 days and the 10th as the last one, the first is the 4th, and a run
    // on the 10th lands at index 6.
    const QDate first = last.addDays(-(days - 1));
    // The first day's own midnight is looked up instead of subtracting multiples of 24 hours, as
    // days with a clock change are longer or shorter.
    const qint64 fromMs = first.startOfDay().toMSecsSinceEpoch();
    QSqlQuery q(QSqlDatabase::database(connection_, false));
    q.setForwardOnly(true);
    q.prepare(QStringLiteral("SELECT started_at, duration_ms FROM runs WHERE started_at >= ?"));
    q.addBindValue(fromMs);
    if (q.exec()) {
        while (q.next()) {
            const qint64 day = first.daysTo(LocalDay(q.value(0).toLongLong()));
            // Runs dated after the day of nowMs, possible once the clock has been set back, would
            // index past the end. A run past midnight counts in full for the day it began.
            if (day >= 0 && day < days) {
                minutes[day] += q.value(1).toLongLong() / 60000.0;
            }
        }
    }
    return minutes;
}

// The documents read last, newest first, each with its words and time summed over its recorded
// runs. The sums are subqueries per document, which the index on runs(document) keeps cheap.
QVector<DocumentLine> ReadingLog::RecentDocuments(int count) {
    QVector<DocumentLine> lines;
    if (!Open(false) || version_ != kSchemaVersion) {
        return lines;
    }
    QSqlQuery q(QSqlDatabase::database(connection_, false));
    q.setForwardOnly(true);
    q.prepare(QStringLiteral(
        "SELECT d.key, d.title, d.last_read, (SELECT IFNULL(SUM(words), 0) FROM runs WHERE "
        "document = d.id), (SELECT IFNULL(SUM(duration_ms), 0) FROM runs WHERE document = d.id) "
        "FROM documents d ORDER BY d.last_read DESC LIMIT ?"));
    q.addBindValue(count);
    if (q.exec()) {
        while (q.next()) {
            // Filled by position from the select list, so a column added there has to be matched
            // here.
            lines.append({q.value(0).toString(), q.value(1).toString(), q.value(2).toLongLong(),
                          q.value(3).toLongLong(), q.value(4).toLongLong()});
        }
    }
    return lines;
}

// The runs in the order of their ids, with the same eleven values that the export has. The title
// is the run's own, not the document's latest, because several texts can share one key.
QVector<FinishedRun> ReadingLog::AllRuns() {
    QVector<FinishedRun> runs;
    if (!Open(false) || version_ != kSchemaVersion) {
        return runs;
    }
    QSqlQuery q(QSqlDatabase::database(connection_, false));
    q.setForwardOnly(true);
    if (q.exec(QStringLiteral(
            "SELECT d.key, r.title, r.mode, r.started_at, r.ended_at, r.duration_ms, r.words, "
            "r.characters, r.display_time, r.wpm, r.voice FROM runs r JOIN documents d ON d.id = "
            "r.document ORDER BY r.id"))) {
        while (q.next()) {
            FinishedRun r;
            r.document = q.value(0).toString();
            r.title = q.value(1).toString();
            r.mode = q.value(2).toInt();
            r.startedAt = q.value(3).toLongLong();
            r.endedAt = q.value(4).toLongLong();
            r.durationMs = q.value(5).toLongLong();
            r.words = q.value(6).toInt();
            r.characters = q.value(7).toInt();
            r.displayTime = q.value(8).toInt();
            r.wordsPerMinute = q.value(9).toInt();
            r.voice = q.value(10).toInt() != 0;
            runs.append(r);
        }
    }
    return runs;
}

// Deletes the recorded reading but keeps the file and its schema, so recording can go on. A
// missing log is already forgotten and is not created for this. Opening for writing migrates an
// older log first and refuses a newer one.
Outcome ReadingLog::Forget() {
    if (!QFileInfo::exists(path_)) {
        return {};
    }
    if (Outcome open = Open(true); !open) {
        return Failure(open.Reason());
    }
    QSqlDatabase db = QSqlDatabase::database(connection_, false);
    QString error;
    // The forgotten rows are overwritten, not only unlinked, and the file shrinks.
    const bool ok = Exec(db, QStringLiteral("PRAGMA secure_delete=ON"), &error) &&
                    Exec(db, QStringLiteral("BEGIN IMMEDIATE"), &error) &&
                    Exec(db, QStringLiteral("DELETE FROM runs"), &error) &&
                    Exec(db, QStringLiteral("DELETE FROM documents"), &error) &&
                    Exec(db, QStringLiteral("COMMIT"), &error);
    if (!ok) {
        Exec(db, QStringLiteral("ROLLBACK"));
        return Failure(error);
    }
    // VACUUM cannot run inside a transaction, so it follows the COMMIT. Its result is not checked:
    // the rows are deleted by then, whatever becomes of it.
    Exec(db, QStringLiteral("VACUUM"));
    // In WAL mode the deletion and the VACUUM go through the side file, which can still hold older
    // pages. This copies the outcome into the main file and cuts the side file to zero length, so
    // it must come last.
    Exec(db, QStringLiteral("PRAGMA wal_checkpoint(TRUNCATE)"));
    return {};
}

// Each record ends with CR LF, the header included. Only the document and title can contain
// separators, so only they pass through CsvField.
QByteArray RunsAsCsv(const QVector<FinishedRun>& runs) {
    QString out = kCsvHeader + QStringLiteral("\r\n");
    for (const FinishedRun& r : runs) {
        out += CsvField(r.document) + QLatin1Char(',') + CsvField(r.title) + QLatin1Char(',') +
               QString::number(r.mode) + QLatin1Char(',') + IsoTime(r.startedAt) +
               QLatin1Char(',') + IsoTime(r.endedAt) + QLatin1Char(',') +
               QString::number(r.durationMs) + QLatin1Char(',') + QString::number(r.words) +
               QLatin1Char(',') + QString::number(r.characters) + QLatin1Char(',') +
               QString::number(r.displayTime) + QLatin1Char(',') +
               QString::number(r.wordsPerMinute) + QLatin1Char(',') +
               (r.voice ? QLatin1Char('1') : QLatin1Char('0')) + QStringLiteral("\r\n");
    }
    return out.toUtf8();
}

// Splits the text into rows with a small state machine, then converts them by position. The first
// row with a wrong number of fields rejects the whole import, so the caller gets either a full
// list or a reason.
Result<QVector<FinishedRun>> RunsFromCsv(const QByteArray& csv) {
    const QString text = QString::fromUtf8(csv);
    QVector<QStringList> rows;
    QStringList row;
    QString field;
    bool quoted = false;
    for (qsizetype i = 0; i < text.size(); ++i) {
        const QChar c = text[i];
        if (quoted) {
            // Inside quotes a doubled quote stands for one and both are consumed; a single quote
            // ends the quoted part. Commas and line breaks are plain text until then.
            if (c == QLatin1Char('"') && i + 1 < text.size() && text[i + 1] == QLatin1Char('"')) {
                field += c;
                ++i;
            } else if (c == QLatin1Char('"')) {
                quoted = false;
            } else {
                field += c;
            }
        } else if (c == QLatin1Char('"')) {
            quoted = true;
        } else if (c == QLatin1Char(',')) {
            row.append(field);
            field.clear();
        } else if (c == QLatin1Char('\n')) {
            // The CR of a CR LF was collected as part of the last field and is taken off here, so
            // files with bare LF are read as well.
            if (field.endsWith(QLatin1Char('\r'))) {
                field.chop(1);
            }
            row.append(field);
            rows.append(row);
            row.clear();
            field.clear();
        } else {
            field += c;
        }
    }
    if (rows.isEmpty() || rows.front().join(QLatin1Char(',')) != kCsvHeader) {
        return Failure(QStringLiteral("not a reading log export"));
    }
    QVector<FinishedRun> runs;
    for (qsizetype i = 1; i < rows.size(); ++i) {
        const QStringList& f = rows[i];
        if (f.size() != 11) {
            // The number counts rows with the header as 1, so the first run is 2. A blank row
            // arrives here as one field.
            return Failure(QStringLiteral("line %1 has %2 fields").arg(i + 1).arg(f.size()));
        }
        FinishedRun r;
        r.document = f[0];
        r.title = f[1];
        // Text that is no number becomes 0 here and in the other numeric fields and does not fail
        // the import.
        r.mode = f[2].toInt();
        // The Z that IsoTime writes makes Qt read the time as UTC, so exported milliseconds come
        // back unchanged in whatever time zone the import runs.
        r.startedAt = QDateTime::fromString(f[3], Qt::ISODateWithMs).toMSecsSinceEpoch();
        r.endedAt = QDateTime::fromString(f[4], Qt::ISODateWithMs).toMSecsSinceEpoch();
        r.durationMs = f[5].toLongLong();
        r.words = f[6].toInt();
        r.characters = f[7].toInt();
        r.displayTime = f[8].toInt();
        r.wordsPerMinute = f[9].toInt();
        r.voice = f[10] == QLatin1String("1");
        runs.append(r);
    }
    return runs;
}
