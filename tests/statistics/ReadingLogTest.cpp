// SPDX-License-Identifier: GPL-3.0-or-later
#include "TestSupport.h"

#include "statistics/ReadingLog.h"

#include <QCoreApplication>
#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QRandomGenerator>
#include <QSqlDatabase>
#include <QSqlQuery>
#include <QTemporaryDir>
#include <QThread>
#include <QVariant>

#include <cstdlib>

#include <gtest/gtest.h>

namespace {

// Checks the reading log from three sides: through scripted program runs, through ReadingLog
// called directly, and through child processes that write to one log at the same time or are
// killed while writing. Almost every test works in its own temporary folder under this file name,
// so a log opened there after a scripted run sees what the program left on disk. Record returns an
// empty string on success and a message on failure. That message comes once, so an empty return
// does not by itself prove that a run was stored, and tests that depend on it also count or
// compare rows.
const QString kLogName = QStringLiteral("Lexiglide-reading.sqlite");

// The run lasts exactly one minute, so its words per minute equal its words. Tests with pace
// figures depend on that: 300 words here means a pace of 300. Only the document, the words and the
// start vary, so a test can tell its runs apart by words alone.
FinishedRun SomeRun(const QString& document, int words, qint64 at = 1'700'000'000'000) {
    FinishedRun r;
    r.document = document;
    r.title = document + QStringLiteral(" title");
    r.mode = 1;
    r.startedAt = at;
    r.endedAt = at + 60000;
    r.durationMs = 60000;
    r.words = words;
    r.characters = words * 6;
    r.displayTime = 200;
    r.wordsPerMinute = words;
    r.voice = false;
    return r;
}

// With the program folder set to the test's temporary one, both the log and the extras ini are
// looked for there.
CliOptions InFolder(const QString& folder) {
    CliOptions o;
    o.programDir = folder;
    return o;
}

// Opens the file anew, so the count comes from what is on disk and not from anything another
// ReadingLog object holds. After a killed child this opening is also the first use of the file,
// where SQLite drops a transaction that was left unfinished.
qint64 RowCount(const QString& path) {
    ReadingLog log(path);
    return static_cast<qint64>(log.AllRuns().size());
}

// One connection by hand, for what the program itself never writes.
void RunSql(const QString& path, const QStringList& statements) {
    {
        // The inner block makes the connection and its queries go out of scope before
        // removeDatabase, which Qt requires: a connection name must not be removed while a handle
        // to it is alive.
        QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), QStringLiteral("t"));
        db.setDatabaseName(path);
        // ASSERT_TRUE returns from the function it stands in, which works only in a function
        // returning void. A failure here ends this helper and marks the test as failed, but the
        // caller goes on.
        ASSERT_TRUE(db.open());
        for (const QString& sql : statements) {
            QSqlQuery q(db);
            ASSERT_TRUE(q.exec(sql)) << sql.toStdString();
        }
        db.close();
    }
    QSqlDatabase::removeDatabase(QStringLiteral("t"));
}

}  // namespace

// A child of the tests below: records runs into the log named by the environment until killed,
// printing each run's number once it is committed.
TEST(ReadingLogChild, RecordsUntilKilled) {
    const QByteArray path = qgetenv("LEXIGLIDE_TEST_LOG_CHILD");
    // This test is part of the ordinary suite too, so without the variable it must skip and not
    // write anywhere.
    if (path.isEmpty()) {
        GTEST_SKIP() << "run by the kill and two-instance tests";
    }
    const int count = qEnvironmentVariableIntValue("LEXIGLIDE_TEST_LOG_COUNT");
    ReadingLog log(QString::fromUtf8(path));
    // A count of 0 means no end, and an unset variable also reads as 0. The run number doubles as
    // the word count.
    for (int i = 1; count == 0 || i <= count; ++i) {
        const QString why = log.Record(SomeRun(QStringLiteral("child"), i));
        ASSERT_TRUE(why.isEmpty()) << why.toStdString();
        // The number is printed only after Record has returned, so a printed number stands for a
        // run reported as stored. The flush is needed because output to a pipe is buffered:
        // without it the parent would wait for numbers that are still held in the child.
        std::printf("%d\n", i);
        std::fflush(stdout);
    }
}

namespace {

// Starts this same test program again, filtered down to the one child test, and passes the path
// and count through the environment. The parent object owns the process, and the call returns
// without waiting for it to start.
QProcess* StartChild(const QString& path, int count, QObject* parent) {
    auto* p = new QProcess(parent);
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(QStringLiteral("LEXIGLIDE_TEST_LOG_CHILD"), path);
    env.insert(QStringLiteral("LEXIGLIDE_TEST_LOG_COUNT"), QString::number(count));
    p->setProcessEnvironment(env);
    p->start(QCoreApplication::applicationFilePath(),
             {QStringLiteral("--gtest_filter=ReadingLogChild.RecordsUntilKilled")});
    return p;
}

int LastNumber(const QByteArray& out) {
    const QList<QByteArray> lines = out.trimmed().split('\n');
    int last = 0;
    for (const QByteArray& line : lines) {
        bool ok = false;
        // The output also holds the test framework's own lines, which do not parse as numbers and
        // leave the last value alone. A banner followed by 1 and 2 gives 2, and output with no
        // number gives 0, which the kill test takes as nothing committed yet.
        const int n = line.trimmed().toInt(&ok);
        last = ok ? n : last;
    }
    return last;
}

}  // namespace

TEST(ReadingLog, AScriptedSessionRecordsEachRunWithItsModeAndWords) {
    QTemporaryDir dir;
    const QString text = QStringLiteral("one two three four five six seven eight nine ten");
    // One Word from the clipboard, paused by a click, read on, then Flash Card of a file.
    WriteFile(dir.filePath(QStringLiteral("book.txt")), "first line\r\nsecond line\r\nthird\r\n");
    const CliRun run = RunCli(
        QStringLiteral("set mode 1\nset displayTime 100\nclipboard ") + Json(text) +
            QStringLiteral("\nmenu mnuClipboard\nclick left 5 5\nat 450 click left 5 5\n"
                           "at 2000 click left 5 5\nat 2150 key Esc\n"
                           "at 3000 set mode 3\nat 3000 set blankTime 0\nat 3000 drop-files ") +
            Json(dir.filePath(QStringLiteral("book.txt"))) +
            QStringLiteral("\nat 3100 click left 5 5\n"),
        InFolder(dir.path()));
    ASSERT_EQ(run.exitCode, 0) << run.errors.toStdString();
    const QString path = dir.filePath(kLogName);
    // Masks out everything but read and write for group and others, and expects nothing left: the
    // log is for its owner alone.
    EXPECT_EQ(QFileInfo(path).permissions() &
                  (QFile::ReadGroup | QFile::WriteGroup | QFile::ReadOther | QFile::WriteOther),
              QFile::Permissions());
    ReadingLog log(path);
    const QVector<FinishedRun> runs = log.AllRuns();
    ASSERT_EQ(runs.size(), 3) << run.All().toStdString();
    EXPECT_EQ(runs[0].document, QStringLiteral("clipboard"));
    // The clipboard has no file name, so the title is taken from the text: the first eight of its
    // ten words.
    EXPECT_EQ(runs[0].title, QStringLiteral("one two three four five six seven eight"));
    EXPECT_EQ(runs[0].mode, 1);
    EXPECT_EQ(runs[0].displayTime, 100);
    EXPECT_GT(runs[0].words, 0);
    // Repeats the sum in 64 bits with the fraction cut off: 3 words in 450 ms would give 400.
    EXPECT_EQ(runs[0].wordsPerMinute, int(qint64(runs[0].words) * 60000 / runs[0].durationMs));
    EXPECT_EQ(runs[1].document, QStringLiteral("clipboard"));
    // From "one", shown paused before the first run began, up to "five", where Esc came.
    EXPECT_EQ(runs[0].words + runs[1].words, 4);
    // A file is recorded under its absolute path, while its title is the bare file name.
    EXPECT_EQ(runs[2].document,
              QFileInfo(dir.filePath(QStringLiteral("book.txt"))).absoluteFilePath());
    EXPECT_EQ(runs[2].mode, 3);
    EXPECT_EQ(runs[2].title, QStringLiteral("book.txt"));
    EXPECT_EQ(runs[2].words, 3);  // the lines after the first, which was shown paused
}

TEST(ReadingLog, WithTheSwitchOffNothingIsWritten) {
    QTemporaryDir dir;
    WriteFile(dir.filePath(QStringLiteral("Lexiglide-extras.ini")),
              "[General]\nreadingLog=false\n");
    const CliRun run = RunCli(QStringLiteral("set mode 1\nclipboard \"a b c d\"\nmenu "
                                             "mnuClipboard\nclick left 5 5\n"),
                              InFolder(dir.path()));
    ASSERT_EQ(run.exitCode, 0);
    // Four words shown prove that the reading did take place, so the missing log below is due to
    // the switch and not to a script that did nothing.
    EXPECT_EQ(run.Of(QStringLiteral("show")).size(), 4);
    EXPECT_FALSE(QFileInfo::exists(dir.filePath(kLogName)));
}

TEST(ReadingLog, AFirstVersionLogIsMigratedWithItsRuns) {
    QTemporaryDir dir;
    const QString path = dir.filePath(kLogName);
    // The old table has no duration column, so migration has to work it out from the two times:
    // 61000 - 1000 gives 60000 for the first run, while 30000 - 90000 is negative and becomes 0
    // for the second.
    RunSql(path,
           {QStringLiteral("CREATE TABLE schema_version(version INTEGER NOT NULL)"),
            QStringLiteral("INSERT INTO schema_version VALUES(1)"),
            QStringLiteral("CREATE TABLE runs(id INTEGER PRIMARY KEY, document TEXT NOT NULL,"
                           " title TEXT NOT NULL, mode INTEGER, started_at INTEGER, ended_at "
                           "INTEGER, words INTEGER, characters INTEGER, display_time INTEGER, "
                           "wpm INTEGER, voice INTEGER)"),
            QStringLiteral("INSERT INTO runs VALUES(1, '/a.txt', 'old a', 1, 1000, 61000, "
                           "200, 1000, 300, 200, 0)"),
            QStringLiteral("INSERT INTO runs VALUES(2, '/a.txt', 'new a', 2, 90000, 30000, "
                           "50, 250, 300, 0, 1)"),
            QStringLiteral("INSERT INTO runs VALUES(3, 'clipboard', 'hello', 4, 5000, "
                           "6000, 10, 40, 250, 600, 0)")});
    ReadingLog log(path);
    // A new run is written before anything is checked, so the migrated file is shown to accept
    // runs beside its three old rows.
    ASSERT_TRUE(log.Record(SomeRun(QStringLiteral("/b.txt"), 7)).isEmpty());
    EXPECT_EQ(log.Version(), ReadingLog::kSchemaVersion);
    const QVector<FinishedRun> runs = log.AllRuns();
    ASSERT_EQ(runs.size(), 4);
    EXPECT_EQ(runs[0].document, QStringLiteral("/a.txt"));
    // Both runs of /a.txt compete for one title. The first ended at 61000 and the second at 30000,
    // so the first wins although its row was inserted earlier.
    EXPECT_EQ(runs[0].title, QStringLiteral("old a"));  // the title of the run that ended last
    EXPECT_EQ(runs[0].durationMs, 60000);
    EXPECT_EQ(runs[1].durationMs, 0);  // ended before it started: the clock was set back
    EXPECT_TRUE(runs[1].voice);
    EXPECT_EQ(runs[2].mode, 4);
    EXPECT_EQ(runs[3].document, QStringLiteral("/b.txt"));
    const ReadingSummary all = log.Summary(0, std::numeric_limits<qint64>::max());
    // Two of the four runs share /a.txt, which leaves /a.txt, clipboard and /b.txt.
    EXPECT_EQ(all.documents, 3);
    EXPECT_EQ(all.words, 200 + 50 + 10 + 7);
}

TEST(ReadingLog, AFileThatIsNoUsableLogIsLeftAsItIsAndSaidOnce) {
    struct Case {
        const char* what;
        QByteArray bytes;
        bool newer;  // a log of a newer version: read, not written
    };
    // A valid SQLite signature followed by filler, 15 + 1 + 4080 = 4096 bytes in all. It gets past
    // a check of the signature and fails only when the content is read. The zero byte is added
    // separately because a string literal would end at it.
    QByteArray damaged = QByteArray("SQLite format 3") + '\0' + QByteArray(4080, '\x5a');
    const std::vector<Case> cases = {
        {"zero length", QByteArray(), false},
        {"text", "not a database at all\n", false},
        {"damaged", damaged, false},
        {"newer", QByteArray(), true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        QTemporaryDir dir;
        const QString path = dir.filePath(kLogName);
        // The log object must be gone before RunSql edits the file, hence the block. Raising the
        // version of a real log makes a file that is sound in every way except that its schema is
        // unknown.
        if (c.newer) {
            ReadingLog made(path);
            ASSERT_TRUE(made.Record(SomeRun(QStringLiteral("/x"), 3)).isEmpty());
        }
        {
            if (c.newer) {
                RunSql(path, {QStringLiteral("UPDATE schema_version SET version = 99")});
            } else {
                WriteFile(path, c.bytes);
            }
        }
        // Compared again after two refused writes: a file that is not a usable log may be
        // something the user wants, so not one byte of it may change.
        const QByteArray before = ReadAll(path);
        ReadingLog log(path);
        const QString first = log.Record(SomeRun(QStringLiteral("/y"), 5));
        EXPECT_FALSE(first.isEmpty());
        EXPECT_TRUE(first.contains(kLogName)) << first.toStdString();
        EXPECT_TRUE(log.Record(SomeRun(QStringLiteral("/y"), 5)).isEmpty());  // said once
        EXPECT_EQ(ReadAll(path), before);
        if (c.newer) {
            // The run stored by `made` is still in the file, yet none is returned.
            EXPECT_EQ(log.AllRuns().size(), 0);  // a schema it does not know is not read
        }
    }
}

TEST(ReadingLog, AFolderThatCannotHoldTheLogGivesOneMessage) {
    QTemporaryDir dir;
    WriteFile(dir.filePath(QStringLiteral("file")), "x");
    // A plain file stands where the path needs a folder, so the log can be neither opened nor
    // created.
    ReadingLog log(dir.filePath(QStringLiteral("file/") + kLogName));
    EXPECT_FALSE(log.Record(SomeRun(QStringLiteral("/y"), 5)).isEmpty());
    EXPECT_TRUE(log.Record(SomeRun(QStringLiteral("/y"), 5)).isEmpty());
    EXPECT_EQ(QDir(dir.path()).entryList(QDir::Files), QStringList{QStringLiteral("file")});
}

TEST(ReadingLog, TitlesAreCleanedAndCut) {
    QTemporaryDir dir;
    ReadingLog log(dir.filePath(kLogName));
    FinishedRun r = SomeRun(QStringLiteral("/long"), 3);
    // Covers both kinds of cleaning: the tab becomes a space, and the control character with the
    // newline after it becomes a single space. The 10006 characters then have to be cut.
    r.title = QStringLiteral("a\tb\x01\nc") + QString(10000, QLatin1Char('x'));
    ASSERT_TRUE(log.Record(r).isEmpty());
    const QString stored = log.AllRuns().at(0).title;
    EXPECT_TRUE(stored.startsWith(QStringLiteral("a b cxxx")));
    EXPECT_LE(stored.size(), ReadingLog::kMaxTitleChars);
}

TEST(ReadingLog, SummariesPacesAndDaysCountOnlyTheirRange) {
    QTemporaryDir dir;
    ReadingLog log(dir.filePath(kLogName));
    const qint64 now = QDateTime::currentMSecsSinceEpoch();
    const qint64 day = 86400000;
    ASSERT_TRUE(log.Record(SomeRun(QStringLiteral("/a"), 300, now - 40 * day)).isEmpty());
    ASSERT_TRUE(log.Record(SomeRun(QStringLiteral("/a"), 200, now - 2 * day)).isEmpty());
    ASSERT_TRUE(log.Record(SomeRun(QStringLiteral("/b"), 100, now)).isEmpty());
    // Starts now but ends an hour earlier, as when the clock is set back during a run. Its words
    // still count, while its time counts as nothing.
    FinishedRun backwards = SomeRun(QStringLiteral("/b"), 10, now);
    backwards.endedAt = now - 3600000;
    backwards.durationMs = -3600000;
    ASSERT_TRUE(log.Record(backwards).isEmpty());
    // The end is now + 1 so that runs started at exactly now are inside the range. The run from 40
    // days ago is outside.
    const ReadingSummary recent = log.Summary(now - 3 * day, now + 1);
    EXPECT_EQ(recent.durationMs, 120000);  // the run that ended before it began counts 0
    EXPECT_EQ(recent.words, 310);
    EXPECT_EQ(recent.documents, 2);
    // 310 words in 120000 ms, so 310 * 60000 / 120000 = 155.
    EXPECT_EQ(recent.Pace(), 155);
    EXPECT_EQ(log.Paces(now - 90 * day).size(), 3);  // the backwards run has no pace
    const QVector<double> minutes = log.MinutesPerDay(now, 30);
    ASSERT_EQ(minutes.size(), 30);
    // The last entry is the day of `now`, so index 27 is two days before it. The backwards run
    // adds nothing to today's one minute.
    EXPECT_DOUBLE_EQ(minutes[29], 1.0);
    EXPECT_DOUBLE_EQ(minutes[27], 1.0);
    const QVector<DocumentLine> docs = log.RecentDocuments(10);
    ASSERT_EQ(docs.size(), 2);
    EXPECT_EQ(docs[0].document, QStringLiteral("/b"));
    // Both runs of /a count here, the one from 40 days ago included: 300 + 200 words in two
    // minutes, a pace of 250.
    EXPECT_EQ(docs[1].words, 500);
    EXPECT_EQ(docs[1].Pace(), 250);
}

TEST(ReadingLog, CsvRoundTripGivesTheDatabaseBack) {
    QTemporaryDir dir;
    ReadingLog log(dir.filePath(kLogName));
    // The comma and quotes must survive CSV quoting, the accented letters its encoding, and
    // `voice` is set so that a lost column would show.
    FinishedRun odd = SomeRun(QStringLiteral("/a,\"b\".txt"), 12);
    odd.title = QStringLiteral("Title, with \"quotes\" and ünïcödé");
    odd.voice = true;
    ASSERT_TRUE(log.Record(odd).isEmpty());
    ASSERT_TRUE(log.Record(SomeRun(QStringLiteral("clipboard"), 40)).isEmpty());
    // The comparison starts from what the log gives back, not from `odd`, because Record may clean
    // a title before storing it.
    const QVector<FinishedRun> stored = log.AllRuns();
    const QByteArray csv = RunsAsCsv(stored);
    EXPECT_TRUE(csv.startsWith("document,title,mode,started,ended,duration_ms,words"));
    const Result<QVector<FinishedRun>> back = RunsFromCsv(csv);
    ASSERT_TRUE(back.Ok()) << back.Reason().toStdString();
    ASSERT_EQ(back->size(), stored.size());
    for (qsizetype i = 0; i < stored.size(); ++i) {
        const FinishedRun& a = stored[i];
        const FinishedRun& b = (*back)[i];
        // A field added to FinishedRun has to be added on both sides here, or its loss in the CSV
        // would go unnoticed.
        EXPECT_EQ(std::tie(a.document, a.title, a.mode, a.startedAt, a.endedAt, a.durationMs,
                           a.words, a.characters, a.displayTime, a.wordsPerMinute, a.voice),
                  std::tie(b.document, b.title, b.mode, b.startedAt, b.endedAt, b.durationMs,
                           b.words, b.characters, b.displayTime, b.wordsPerMinute, b.voice));
    }
}

TEST(ReadingLog, ForgetLeavesAnEmptyLog) {
    QTemporaryDir dir;
    ReadingLog log(dir.filePath(kLogName));
    ASSERT_TRUE(log.Record(SomeRun(QStringLiteral("/secret-name"), 12)).isEmpty());
    ASSERT_TRUE(log.Forget().Ok());
    EXPECT_EQ(log.AllRuns().size(), 0);
    EXPECT_EQ(log.RecentDocuments(10).size(), 0);
    // Looks at the raw bytes because SQLite can leave deleted rows in free pages, where a query no
    // longer sees them but the file still holds them.
    EXPECT_FALSE(ReadAll(dir.filePath(kLogName)).contains("secret-name"));
}

TEST(ReadingLog, KillsDuringWritesLoseAtMostTheRunInProgress) {
    QTemporaryDir dir;
    const QString path = dir.filePath(kLogName);
    QObject owner;
    int committed = 0;
    for (int round = 0; round < 200; ++round) {
        QProcess* child = StartChild(path, 0, &owner);
        ASSERT_TRUE(child->waitForStarted());
        // Killed at a random moment once it writes.
        QByteArray out;
        // Waits for at least one committed run, so that each round kills a child that is already
        // writing and adds a row.
        while (LastNumber(out) == 0) {
            ASSERT_TRUE(child->waitForReadyRead(20000));
            out += child->readAllStandardOutput();
        }
        // In microseconds, so the kill comes within 30 ms.
        QThread::usleep(QRandomGenerator::global()->bounded(30000));
        child->kill();
        child->waitForFinished();
        // Numbers printed between the last read and the kill are still in the pipe and have to be
        // counted too.
        const int printed = LastNumber(out + child->readAllStandardOutput());
        committed += printed;
        // Each child counts from 1: every run it said was committed is there, and at most the
        // one it was writing besides.
        const qint64 rows = RowCount(path);
        ASSERT_GE(rows, committed) << "round " << round;
        ASSERT_LE(rows, committed + round + 1) << "round " << round;
        // Starts the next round from the real count, because a run may have been committed but not
        // yet printed when the kill came. With 10 rows and 5 printed, 15 are expected; if 16 are
        // found, the next round builds on 16.
        committed = static_cast<int>(rows);
    }
    RunSql(path, {QStringLiteral("PRAGMA integrity_check")});
    EXPECT_GT(committed, 200);
}

TEST(ReadingLog, TwoInstancesWritingAtOnceBothKeepEveryRun) {
    QTemporaryDir dir;
    const QString path = dir.filePath(kLogName);
    QObject owner;
    QProcess* a = StartChild(path, 300, &owner);
    QProcess* b = StartChild(path, 300, &owner);
    // Both children are already started, so waiting for one does not hold up the other.
    ASSERT_TRUE(a->waitForFinished(60000));
    ASSERT_TRUE(b->waitForFinished(60000));
    EXPECT_EQ(a->exitCode(), 0) << a->readAllStandardOutput().toStdString();
    EXPECT_EQ(b->exitCode(), 0) << b->readAllStandardOutput().toStdString();
    // An exit code of 0 says only that no child got a message from Record; the row count shows
    // that neither overwrote or dropped a run of the other.
    EXPECT_EQ(RowCount(path), 600);
}

TEST(ReadingLog, AnotherTextEndsTheRunOfTheOneBeingRead) {
    QTemporaryDir dir;
    const CliRun run = RunCli(QStringLiteral("set mode 2\nset groupLength 3\nset displayTime 100\n"
                                             "clipboard \"a b c d e f g h i j k l m n o p\"\n"
                                             "menu mnuClipboard\nclick left 5 5\n"
                                             "at 250 clipboard \"second text here\"\n"
                                             "at 250 menu mnuClipboard\nat 400 click left 5 5\n"),
                              InFolder(dir.path()));
    ASSERT_EQ(run.exitCode, 0) << run.errors.toStdString();
    ReadingLog log(dir.filePath(kLogName));
    const QVector<FinishedRun> runs = log.AllRuns();
    ASSERT_EQ(runs.size(), 2) << run.All().toStdString();
    EXPECT_EQ(runs[0].title, QStringLiteral("a b c d e f g h"));
    EXPECT_EQ(runs[0].mode, 2);
    EXPECT_GT(runs[0].words, 0);
    // Fewer than the 16 words of the text: the run was closed at the change of text and not
    // credited with the rest.
    EXPECT_LT(runs[0].words, 16);
    EXPECT_EQ(runs[1].title, QStringLiteral("second text here"));
}

TEST(ReadingLog, ALogLockedByAnotherCopyForLongSkipsTheRunAndSaysSoOnce) {
    QTemporaryDir dir;
    const QString path = dir.filePath(kLogName);
    ReadingLog log(path);
    ASSERT_TRUE(log.Record(SomeRun(QStringLiteral("/a"), 1)).isEmpty());
    {
        QSqlDatabase other =
            QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), QStringLiteral("holder"));
        other.setDatabaseName(path);
        ASSERT_TRUE(other.open());
        QSqlQuery hold(other);
        // An exclusive transaction on a second connection stands in for another copy of the
        // program and keeps the log from writing until the rollback.
        ASSERT_TRUE(hold.exec(QStringLiteral("BEGIN EXCLUSIVE")));
        const QString why = log.Record(SomeRun(QStringLiteral("/a"), 2));
        EXPECT_TRUE(why.contains(QStringLiteral("in use"))) << why.toStdString();
        EXPECT_TRUE(log.Record(SomeRun(QStringLiteral("/a"), 3)).isEmpty());  // said once
        ASSERT_TRUE(hold.exec(QStringLiteral("ROLLBACK")));
        other.close();
    }
    QSqlDatabase::removeDatabase(QStringLiteral("holder"));
    // The same log object recovers once the lock is gone, without being opened again by the
    // caller.
    ASSERT_TRUE(log.Record(SomeRun(QStringLiteral("/a"), 4)).isEmpty());
    QVector<int> words;
    for (const FinishedRun& r : log.AllRuns()) {
        words.append(r.words);
    }
    // Runs 2 and 3 are dropped for good, not queued and written later.
    EXPECT_EQ(words, (QVector<int>{1, 4}));
}

TEST(ReadingLog, TheOptionsSwitchTurnsTheLogOffAndIsKept) {
    QTemporaryDir dir;
    const CliRun run =
        RunCli(QStringLiteral("menu mnuOptions\ncontrol frmOptions checkReadingLog 0\n"
                              "press frmOptions btnOK\nset mode 1\n"
                              "clipboard \"a b c d\"\nmenu mnuClipboard\n"
                              "click left 5 5\n"),
               InFolder(dir.path()));
    ASSERT_EQ(run.exitCode, 0) << run.errors.toStdString();
    // The line breaks on both sides make this match the whole line, not part of a longer key or
    // value.
    EXPECT_TRUE(ReadAll(dir.filePath(QStringLiteral("Lexiglide-extras.ini")))
                    .contains("\nreadingLog=false\n"));
    // The reading happens in the same session as the change, so the switch has to work at once and
    // not only after a restart.
    EXPECT_EQ(run.Of(QStringLiteral("show")).size(), 4);
    EXPECT_FALSE(QFileInfo::exists(dir.filePath(kLogName)));
}
