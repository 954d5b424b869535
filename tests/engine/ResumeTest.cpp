// SPDX-License-Identifier: GPL-3.0-or-later
#include "Fixtures.h"
#include "HeadlessApp.h"
#include "TestSupport.h"
#include "TestWebServer.h"

#include "AppState.h"
#include "base/FileAccess.h"
#include "engine/Resume.h"

#include <QDateTime>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <sys/stat.h>

namespace {

// Checks that a document is taken up again where it was left, through the table in
// Lexiglide-resume.json. The ResumeTest fixture runs the whole program several times over one
// folder, so that a place has to travel through the file from one run to the next. The ResumeTable
// and ResumeFile tests call the functions directly: BeginDocument names the document, the test
// sets wordStartPosition, and RememberDocumentPlace puts the place on top of the table and into
// the file. The newest place comes first throughout, and a document is listed once.
const QString kText = QStringLiteral("one two three four five six seven eight");

// One program folder kept across runs of the program, as a reader's is.
struct ResumeTest : ::testing::Test {
    // The folder lasts for one test and is deleted with the fixture, so runs within a test share a
    // table and separate tests do not.
    QTemporaryDir dir;
    QString Path(const QString& name) const { return dir.filePath(name); }
    // Every run starts in One Word mode, which makes the arithmetic of the tests simple: opening a
    // document shows one word, and each Space shows the next. Further settings in the script come
    // after it.
    CliRun Run(const QString& script) const {
        CliOptions options;
        options.programDir = dir.path();
        return RunCli(QStringLiteral("set mode 1\n") + script, options);
    }
    // JSON quoting keeps a path with blanks or quotation marks together as one argument of the
    // script line.
    QString Drop(const QString& path) const {
        return QStringLiteral("drop-files ") + Json(path) + QLatin1Char('\n');
    }
    // Opens the file, reads three more words, and ends the program there.
    void ReadIntoIt(const QString& path) const {
        // Opening shows "one" and the three keys lead to "four", which is the place left behind.
        // The helper has to return void, as ASSERT_EQ leaves a failed function with a bare return.
        const CliRun run = Run(Drop(path) + QStringLiteral("key Space\nkey Space\nkey Space\n"));
        ASSERT_EQ(run.exitCode, 0) << run.errors.toStdString();
    }
    // Lists the documents in the order of the file, the one left last in front. A table that
    // cannot be opened gives an empty list.
    QStringList Keys() const {
        QFile file(Path(QStringLiteral("Lexiglide-resume.json")));
        QStringList keys;
        if (file.open(QIODevice::ReadOnly)) {
            for (const QJsonValue& v : QJsonDocument::fromJson(file.readAll()).array()) {
                keys.append(v[QLatin1String("key")].toString());
            }
        }
        return keys;
    }
};

TEST_F(ResumeTest, ADocumentOpenedAgainContinuesPausedWhereItWasLeft) {
    const QString a = Path(QStringLiteral("a.txt"));
    WriteFile(a, kText.toUtf8());
    ReadIntoIt(a);

    const CliRun again = Run(Drop(a));
    ASSERT_EQ(again.exitCode, 0) << again.errors.toStdString();
    // A single show proves the pause: a run that went on by itself would add "five" and the words
    // after it.
    EXPECT_EQ(again.Of(QStringLiteral("show")), QStringList{QStringLiteral("\"four\"")});
    // "four" begins at character 14 of 39, which is 35.9 %, and the caption rounds that down to
    // 35.
    EXPECT_TRUE(again.Of(QStringLiteral("caption"))
                    .last()
                    .endsWith(QStringLiteral("a.txt... resumed at 35 %\"")))
        << again.All().toStdString();

    // Home still goes to the start.
    const CliRun home = Run(Drop(a) + QStringLiteral("key Home\n"));
    EXPECT_EQ(home.Of(QStringLiteral("show")).value(1), QStringLiteral("\"one\""))
        << home.All().toStdString();
}

TEST_F(ResumeTest, APlaceUnderOnePercentIsNotAnnouncedAsTheStart) {
    // Two words into a long text is under 1 % of it: the caption says 1 %, never 0 %.
    QString text;
    // 2000 times five characters make 10000. Three keys lead to character 15, which is 0.15 % and
    // would round down to 0.
    for (int i = 0; i < 2000; ++i) {
        text += QStringLiteral("word ");
    }
    const QString a = Path(QStringLiteral("long.txt"));
    WriteFile(a, text.toUtf8());
    ReadIntoIt(a);
    const CliRun again = Run(Drop(a));
    ASSERT_EQ(again.exitCode, 0) << again.errors.toStdString();
    EXPECT_TRUE(again.Of(QStringLiteral("caption"))
                    .last()
                    .endsWith(QStringLiteral("long.txt... resumed at 1 %\"")))
        << again.All().toStdString();
}

// Two keys lead to "three" in a.txt. Opening b.txt, and then pasting, takes the reader away from a
// document without ending the program, so the place has to be recorded at each change of text and
// not just at exit.
TEST_F(ResumeTest, WithinOneRunLeavingForAnotherTextKeepsThePlace) {
    const QString a = Path(QStringLiteral("a.txt"));
    const QString b = Path(QStringLiteral("b.txt"));
    WriteFile(a, kText.toUtf8());
    WriteFile(b, QByteArray("other words here"));
    const CliRun run = Run(Drop(a) + QStringLiteral("key Space\nkey Space\n") + Drop(b) +
                           QStringLiteral("clipboard \"pasted text\"\nkey V ctrl\n") + Drop(a));
    ASSERT_EQ(run.exitCode, 0) << run.errors.toStdString();
    EXPECT_EQ(run.Of(QStringLiteral("show")).last(), QStringLiteral("\"three\""))
        << run.All().toStdString();
    // Clipboard texts are never documents.
    EXPECT_EQ(Keys(),
              (QStringList{QFileInfo(a).absoluteFilePath(), QFileInfo(b).absoluteFilePath()}));
}

TEST_F(ResumeTest, StartsAtTheBeginningWhenResumingDoesNotApply) {
    // The setting has a default so that rows which need none can leave it out. An empty array in
    // the other members means that the step is skipped.
    struct Case {
        const char* name;
        QByteArray textThen;       // what the file holds when it is opened again
        QByteArray extras;         // Lexiglide-extras.ini
        QByteArray resumeFile;     // replaces the resume table before opening again; empty: kept
        const char* setting = "";  // set before opening again
    };
    const Case cases[] = {
        {"the document changed size", "one two three four five six seven eight nine", {}, {}},
        {"the setting is off", {}, "[General]\nresumeDocuments=false\n", {}},
        {"the table is damaged", {}, {}, "[{\"key\": \x01\xff garbage"},
        {"the table is not a list", {}, {}, "{\"key\": \"x\"}"},
        {"tildes make a text of their own", {}, {}, {}, "set processTildes 1\n"},
        {"the table is larger than any the program writes",
         {},
         {},
         "[" + QByteArray(5 << 20, ' ') + "]"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // The folder is emptied but keeps its path, so each row begins without a table or settings
        // from the row before.
        QDir(dir.path()).removeRecursively();
        QDir().mkpath(dir.path());
        const QString a = Path(QStringLiteral("a.txt"));
        WriteFile(a, kText.toUtf8());
        // A good place is recorded before anything is disturbed. The other way round, this run
        // would write its own table over the damaged one.
        ReadIntoIt(a);
        // The new text has 44 characters where 39 were recorded, and the place no longer fits a
        // document of another length.
        if (!c.textThen.isEmpty()) {
            WriteFile(a, c.textThen);
        }
        if (!c.extras.isEmpty()) {
            WriteFile(Path(QStringLiteral("Lexiglide-extras.ini")), c.extras);
        }
        if (!c.resumeFile.isEmpty()) {
            WriteFile(Path(QStringLiteral("Lexiglide-resume.json")), c.resumeFile);
        }
        const CliRun again = Run(QString::fromLatin1(c.setting) + Drop(a));
        ASSERT_EQ(again.exitCode, 0) << again.errors.toStdString();
        EXPECT_EQ(again.Of(QStringLiteral("show")), QStringList{QStringLiteral("\"one\"")});
        EXPECT_FALSE(again.All().contains(QLatin1String("resumed at")));
    }
}

// The key joins the archive's path and the member's name with ">>", so members of one archive keep
// separate places and cannot be mixed up with the archive itself.
TEST_F(ResumeTest, AnArchiveMemberIsKnownByItsArchiveAndName) {
    const QString archive = Path(QStringLiteral("book.zip"));
    ASSERT_TRUE(MakeZip(archive, {{QStringLiteral("book.txt"), kText.toUtf8()}}));

    ReadIntoIt(archive);
    EXPECT_EQ(Keys(),
              QStringList{QFileInfo(archive).absoluteFilePath() + QStringLiteral(">>book.txt")});
    const CliRun again = Run(Drop(archive));
    EXPECT_EQ(again.Of(QStringLiteral("show")), QStringList{QStringLiteral("\"four\"")})
        << again.All().toStdString();
}

TEST_F(ResumeTest, AWebPageIsKnownByItsAddress) {
    // One server serves both runs, so the address, port included, is the same in each and so is
    // the key.
    TestWebServer server;
    ASSERT_GT(server.Port(), 0);
    const QString page = server.Base() + QStringLiteral("/words.html");
    const QString drop = QStringLiteral("drop-text ") + Json(page) + QLatin1Char('\n');
    // The keys come once the page is shown, not while it downloads.
    const CliRun first = Run(drop + QStringLiteral("at 1 key Space\nat 2 key Space\n"));
    ASSERT_EQ(first.exitCode, 0) << first.errors.toStdString();
    EXPECT_EQ(Keys(), QStringList{page});
    const CliRun again = Run(drop);
    // The first run shows a word on opening and one for each of its two keys, so its third show,
    // index 2, is the place it left. The second run has to begin with that one.
    EXPECT_EQ(again.Of(QStringLiteral("show")).value(0), first.Of(QStringLiteral("show")).value(2))
        << again.All().toStdString();
    EXPECT_TRUE(again.All().contains(QLatin1String("resumed at")));
}

// Two copies of the program in one folder, each reading documents of its own: every place either
// of them left is in the table afterwards. Rounds run for a while, as the copies' writes meet at
// different moments each time.
TEST_F(ResumeTest, TwoRunningCopiesKeepEachOthersPlaces) {
    constexpr int kDocuments = 25;
    QStringList expected;
    QString scripts[2];
    for (int copy = 0; copy < 2; ++copy) {
        scripts[copy] = QStringLiteral("set mode 1\n");
        for (int i = 0; i < kDocuments; ++i) {
            const QString path = Path(QStringLiteral("docs/%1-%2.txt").arg(copy).arg(i));
            WriteFile(path, kText.toUtf8());
            expected.append(QFileInfo(path).absoluteFilePath());
            // One key after each drop moves the place off the start of the document.
            scripts[copy] += Drop(path) + QStringLiteral("key Space\n");
        }
    }
    // A reader's table of documents read before, as large as it may be beside the new ones: each
    // copy's read and write of it then take a while, as they do for a reader.
    QVector<ResumeEntry> earlier;
    // Leaves room for exactly the 50 new documents: 450 earlier ones and 2 times 25 fill the 500
    // places. With one more, the table would drop its oldest entry, and the test could not tell
    // that from a lost one.
    for (int i = 0; i < ResumeTable::kMaxEntries - 2 * kDocuments; ++i) {
        earlier.append({QStringLiteral("/books/read before %1.txt").arg(i), 1000, 10, 1, 0});
        expected.append(earlier.back().key);
    }
    expected.sort();
    // The time is checked after each round, so at least one runs in full, and a round under way at
    // ten seconds is finished.
    QElapsedTimer elapsed;
    elapsed.start();
    int round = 0;
    do {
        SCOPED_TRACE(::testing::Message() << "round " << ++round);
        // Each round starts from the earlier documents alone. Places kept from the round before
        // would hide one that got lost in this round.
        WriteFile(Path(QStringLiteral("Lexiglide-resume.json")), ResumeFileBytes(earlier));
        QProcess copies[2];
        for (int copy = 0; copy < 2; ++copy) {
            copies[copy].start(QStringLiteral(LEXIGLIDE_CLI),
                               {QStringLiteral("script"), QStringLiteral("--program-dir"),
                                dir.path(), QStringLiteral("-")});
            copies[copy].write(scripts[copy].toUtf8());
            // Tells the copy that its script is complete; without an end of input it would go on
            // waiting for more.
            copies[copy].closeWriteChannel();
        }
        // Both scripts reach their copies before either is waited for, so that they run together.
        for (QProcess& copy : copies) {
            // QProcess keeps written bytes in a buffer and, with no event loop running, sends them
            // only during a wait. Waiting for one copy's end first would leave the other without
            // its script until then, and the two would run one after the other.
            while (copy.bytesToWrite() > 0 && copy.waitForBytesWritten(120000)) {
            }
        }
        for (QProcess& copy : copies) {
            // Allows two minutes for each copy, so that a pair blocking each other fails the test
            // instead of hanging it.
            ASSERT_TRUE(copy.waitForFinished(120000));
            ASSERT_EQ(copy.exitCode(), 0) << copy.readAllStandardError().toStdString();
        }
        const QStringList keys = Keys();
        QStringList lost;
        for (const QString& key : expected) {
            if (!keys.contains(key)) {
                lost.append(key);
            }
        }
        ASSERT_TRUE(lost.isEmpty()) << lost.size() << " places lost:\n"
                                    << lost.join(QLatin1Char('\n')).toStdString();
        // With every expected key found, an equal count also rules out entries that are there
        // twice or do not belong.
        ASSERT_EQ(keys.size(), expected.size());
    } while (elapsed.elapsed() < 10000);
}

TEST(ResumeTable, KeepsTheMostRecentFiveHundredDocuments) {
    HeadlessApp h;
    AppState& app = *h.app;
    app.session.currentText = QStringLiteral("some words to read here");
    // The loop includes kMaxEntries, so it leaves 501 documents, numbers 0 to 500. One is too
    // many, and number 0, left longest ago, drops out; that puts number 1 at the back.
    for (int i = 0; i <= ResumeTable::kMaxEntries; ++i) {
        BeginDocument(app, QStringLiteral("/books/%1.txt").arg(i));
        app.session.wordStartPosition = 5;
        RememberDocumentPlace(app);
    }
    ASSERT_EQ(app.resume.entries.size(), ResumeTable::kMaxEntries);
    EXPECT_EQ(app.resume.entries.front().key, QStringLiteral("/books/500.txt"));
    EXPECT_EQ(app.resume.entries.back().key, QStringLiteral("/books/1.txt"));
    // Leaving one again moves it to the front instead of keeping it twice.
    BeginDocument(app, QStringLiteral("/books/7.txt"));
    RememberDocumentPlace(app);
    EXPECT_EQ(app.resume.entries.size(), ResumeTable::kMaxEntries);
    EXPECT_EQ(app.resume.entries.front().key, QStringLiteral("/books/7.txt"));
    // The file is read back as well, since the limit has to hold for what is written and not just
    // for the table in memory.
    EXPECT_EQ(ParseResumeFile(ReadRegularFile(app.UserFile(QStringLiteral("Lexiglide-resume.json")),
                                              ResumeTable::kMaxFileBytes)
                                  .bytes)
                  .size(),
              ResumeTable::kMaxEntries);
}

// The first key contains quotation marks and a tab, which JSON has to escape, and the second entry
// has zeros for position and time, which are valid values and must not be taken for missing ones.
TEST(ResumeFile, KeepsWhatWasWrittenAndSkipsEntriesThatCannotBeTrue) {
    const QVector<ResumeEntry> written = {
        {QStringLiteral("/books/a \"quoted\"\tname.txt"), 1000, 250, 4, 1798000000},
        {QStringLiteral("http://127.0.0.1/page.html"), 10, 0, 1, 0},
    };
    const QVector<ResumeEntry> read = ParseResumeFile(ResumeFileBytes(written));
    ASSERT_EQ(read.size(), 2);
    for (int i = 0; i < 2; ++i) {
        EXPECT_EQ(read[i].key, written[i].key);
        EXPECT_EQ(read[i].length, written[i].length);
        EXPECT_EQ(read[i].position, written[i].position);
        EXPECT_EQ(read[i].mode, written[i].mode);
        EXPECT_EQ(read[i].leftAt, written[i].leftAt);
    }
    // Five of the six entries are dropped one by one without spoiling the rest of the list. A
    // place may lie at the very end, 5 of 5, but not past it, 6 of 5. The last entry shows that
    // mode and leftAt may be absent.
    const QByteArray odd = R"([{"key": "", "length": 5, "position": 1},
        {"key": "past end", "length": 5, "position": 6},
        {"key": "negative", "length": 5, "position": -1},
        {"key": "no length", "position": 1},
        "not an object",
        {"key": "fine", "length": 5, "position": 5}])";
    const QVector<ResumeEntry> kept = ParseResumeFile(odd);
    ASSERT_EQ(kept.size(), 1);
    EXPECT_EQ(kept[0].key, QStringLiteral("fine"));
}

// A FIFO under the resume file's name, or a link to one, is neither waited on nor replaced.
TEST_F(ResumeTest, AResumeFileThatIsNoRegularFileIsLeftAlone) {
    const QString a = Path(QStringLiteral("a.txt"));
    WriteFile(a, kText.toUtf8());
    const QString pipe = Path(QStringLiteral("pipe"));
    // Opening a FIFO for reading normally waits until somebody opens it for writing. Nobody does
    // so here, so a program that simply opened the file would hang.
    ASSERT_EQ(::mkfifo(QFile::encodeName(pipe).constData(), 0600), 0);
    for (const bool link : {false, true}) {
        SCOPED_TRACE(link ? "a link to a FIFO" : "a FIFO");
        const QString resume = Path(QStringLiteral("Lexiglide-resume.json"));
        // Removes the FIFO of the first round. The FIFO called pipe is a separate one, so the link
        // of the second round has something to point to.
        QFile::remove(resume);
        if (link) {
            ASSERT_TRUE(QFile::link(pipe, resume));
        } else {
            ASSERT_EQ(::mkfifo(QFile::encodeName(resume).constData(), 0600), 0);
        }
        QElapsedTimer hangGuard;
        hangGuard.start();
        ReadIntoIt(a);
        // Thirty seconds leave room for a slow machine.
        EXPECT_LT(hangGuard.elapsed(), 30000);
        struct stat info;
        // stat follows a link, so this looks at the FIFO itself in both rounds. Whether the link
        // is still a link needs the separate check below, because a file renamed over it would
        // have taken its place.
        ASSERT_EQ(::stat(QFile::encodeName(resume).constData(), &info), 0);
        EXPECT_TRUE(S_ISFIFO(info.st_mode));
        EXPECT_EQ(QFileInfo(resume).isSymLink(), link);
    }
}

}  // namespace

namespace {

// Tells whether a file was written, even with the same content: a replacement brings a new inode,
// and a write in place a new time. The comparison covers all three members. The -1 values stand
// for a file that does not exist yet, as before the first write.
struct FileState {
    QByteArray bytes;
    qint64 inode = -1;
    qint64 modifiedNs = -1;
    bool operator==(const FileState&) const = default;
};

FileState StateOf(const QString& path) {
    FileState state;
    struct stat info;
    if (::stat(QFile::encodeName(path).constData(), &info) == 0) {
        state.inode = qint64(info.st_ino);
        // Seconds and the remainder are joined into one number of nanoseconds, so two writes
        // within the same second can still differ.
        state.modifiedNs = qint64(info.st_mtim.tv_sec) * 1000000000 + info.st_mtim.tv_nsec;
    }
    state.bytes = ReadRegularFile(path, ResumeTable::kMaxFileBytes).bytes;
    return state;
}

}  // namespace

// The table is written compact, as the JSON writer writes it (numbers as integers), and only
// when a place changed: leaving a document again where it was left before leaves the file as
// it is.
TEST(ResumeTable, IsWrittenCompactAndOnlyWhenAPlaceChanged) {
    HeadlessApp h;
    AppState& app = *h.app;
    const QString file = app.UserFile(QStringLiteral("Lexiglide-resume.json"));
    app.session.currentText = QStringLiteral("some words to read here");
    // A key with quotation marks, a backslash, control characters, an accent, a character beyond
    // 16 bits and a line break, to make the written form meet each kind of escaping.
    const QString odd =
        QStringLiteral("/books/\"quoted\" back\\slash\ttab\x01\x7f caf\u00e9 \U0001F4D6.txt") +
        QStringLiteral("\n");
    // A write is due when the position or the order changes. In the fifth step a.txt is still at
    // 10, but the other document lies above it, so the file has to be written to bring it back to
    // the top. In the sixth nothing differs, and not even a newer time of leaving is reason
    // enough.
    const struct {
        const char* what;
        QString key;
        int position;
        bool written;
    } steps[] = {
        {"the first place", QStringLiteral("/books/a.txt"), 5, true},
        {"the same place again", QStringLiteral("/books/a.txt"), 5, false},
        {"the place moved on", QStringLiteral("/books/a.txt"), 10, true},
        {"another document", odd, 3, true},
        {"the first again, now below the other", QStringLiteral("/books/a.txt"), 10, true},
        {"and once more, now on top", QStringLiteral("/books/a.txt"), 10, false},
    };
    for (const auto& step : steps) {
        SCOPED_TRACE(step.what);
        const FileState before = StateOf(file);
        BeginDocument(app, step.key);
        app.session.wordStartPosition = step.position;
        RememberDocumentPlace(app);
        const FileState after = StateOf(file);
        EXPECT_EQ(after == before, !step.written);
        QJsonArray expected;
        // Builds the same entries anew and has Qt write them. QJsonObject keeps its keys sorted,
        // so equal bytes mean that the file has no spaces and holds the members in alphabetical
        // order: key, leftAt, length, mode, position.
        for (const ResumeEntry& e : ParseResumeFile(after.bytes)) {
            expected.append(QJsonObject{{QStringLiteral("key"), e.key},
                                        {QStringLiteral("length"), e.length},
                                        {QStringLiteral("position"), e.position},
                                        {QStringLiteral("mode"), e.mode},
                                        {QStringLiteral("leftAt"), e.leftAt}});
        }
        EXPECT_EQ(after.bytes, QJsonDocument(expected).toJson(QJsonDocument::Compact));
        EXPECT_EQ(ParseResumeFile(after.bytes).front().key, step.key);
        EXPECT_EQ(ParseResumeFile(after.bytes).front().position, step.position);
    }
}

// A hand-over reads the file at most once: the table this run wrote is known, and the file is
// read again only when another running copy has replaced it since.
TEST(ResumeTable, AHandOverReadsTheFileOnlyWhenAnotherCopyWroteIt) {
    HeadlessApp h;
    AppState& app = *h.app;
    const QString file = app.UserFile(QStringLiteral("Lexiglide-resume.json"));
    app.session.currentText = QStringLiteral("some words to read here");
    // The length recorded for b.txt has to match the text in the session, or its place would be
    // refused as that of a changed document.
    const qint64 length = app.session.currentText.size();
    WriteFile(file, ResumeFileBytes({{QStringLiteral("/books/b.txt"), length, 5, 1, 100}}));
    // Plays one change of document: leaves the first at the given position, opens the second, and
    // returns the position at which it resumes. A negative result from ResumePlace means there is
    // no place to go to, and becomes -1.
    const auto handOver = [&](const QString& from, int position, const QString& to) {
        BeginDocument(app, from);
        app.session.wordStartPosition = position;
        RememberDocumentPlace(app);
        BeginDocument(app, to);
        return ResumePlace(app) >= 0 ? app.session.readingPosition : -1;
    };
    const QString a = QStringLiteral("/books/a.txt");
    const QString b = QStringLiteral("/books/b.txt");
    const QString c = QStringLiteral("/books/c.txt");
    // The first change has to read the file, as b.txt is known from there alone. The three after
    // it are answered from memory: a.txt at 3, b.txt at 7, and b.txt again when it is left and
    // reopened at once.
    EXPECT_EQ(handOver(a, 3, b), 5);
    EXPECT_EQ(app.resume.fileReads, 1);
    EXPECT_EQ(handOver(b, 7, a), 3);
    EXPECT_EQ(handOver(a, 4, b), 7);
    EXPECT_EQ(handOver(b, 7, b), 7);
    EXPECT_EQ(app.resume.fileReads, 1);
    // Another copy of the program leaves c, writing the table as it then holds it.
    QVector<ResumeEntry> theirs = ParseResumeFile(ReadRegularFile(file, 1 << 20).bytes);
    theirs.prepend({c, length, 9, 1, QDateTime::currentSecsSinceEpoch()});
    ASSERT_TRUE(WriteWholeFile(file, ResumeFileBytes(theirs), true));
    // Leaving b.txt at 8 notices the replaced file, and one more read brings in c.txt at 9. The
    // new place of b.txt has to be joined with that table, not written over it.
    EXPECT_EQ(handOver(b, 8, c), 9);
    EXPECT_EQ(app.resume.fileReads, 2);
    EXPECT_EQ(handOver(c, 10, a), 4);
    EXPECT_EQ(app.resume.fileReads, 2);
    QStringList keys;
    for (const ResumeEntry& e : ParseResumeFile(ReadRegularFile(file, 1 << 20).bytes)) {
        keys.append(e.key + QLatin1Char(' ') + QString::number(e.position));
    }
    // The order is that of leaving: c.txt at 10 last, b.txt at 8 before it, and a.txt at 4 from
    // before the other copy wrote. All three surviving shows that neither copy's places were lost.
    EXPECT_EQ(keys,
              (QStringList{QStringLiteral("/books/c.txt 10"), QStringLiteral("/books/b.txt 8"),
                           QStringLiteral("/books/a.txt 4")}));
}
