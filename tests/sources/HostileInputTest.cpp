// SPDX-License-Identifier: GPL-3.0-or-later
// Damaged and hostile files where the program expects a text, an archive or one of its own
// files: nothing hangs, nothing is shown half without a word, nothing is left behind.

#include "Fixtures.h"
#include "Harness.h"
#include "TestSupport.h"

#include "bookmarks/BookmarkFile.h"
#include "search/SavedSearches.h"
#include "settings/ExtraSettings.h"
#include "settings/SettingsExport.h"
#include "settings/SettingsFile.h"
#include "settings/UiTextTable.h"
#include "sources/Archives.h"
#include "sources/Epub.h"
#include "sources/OpenFile.h"
#include "sources/Pgp.h"
#include "sources/SettingsImport.h"
#include "sources/TempFolder.h"
#include "speech/PronunciationRules.h"

#include <QElapsedTimer>
#include <QLineEdit>
#include <QTemporaryDir>
#include <QThread>

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <csignal>
#include <cstdlib>
#include <functional>
#include <optional>
#include <thread>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

// Puts FIFOs, endless devices and broken archives where the program reads files, and checks that
// it comes back, says what it should and keeps its state. The HostileFiles tests call the readers
// in this process through a Harness, while the start-up test goes through RunCli and the gunzip
// test kills a separate program. FifoSwapper changes a file's kind during reads, and PrivateTemp
// points TMPDIR at a folder of the test's own to watch what is left there. This limit is compared
// with the time a call took; it does not interrupt the call.
constexpr qint64 kHangGuardMs = 30000;

// A plain open for reading waits here until some process opens the FIFO for writing, and in these
// tests none does by itself. Fails when the name is taken.
bool MakeFifo(const QString& path) {
    return ::mkfifo(QFile::encodeName(path).constData(), 0600) == 0;
}

// Makes a symbolic link at path; note that the target comes first.
bool Link(const QString& target, const QString& path) {
    return QFile::link(target, path);
}

// A text of `count` numbered words: compressible, but not to nothing.
QByteArray NumberedWords(int count) {
    QByteArray text;
    for (int i = 0; i < count; ++i) {
        // Every word is followed by a space, the last one too: a count of 30 gives 10 * 6 + 20 * 7
        // = 200 bytes.
        text += "word" + QByteArray::number(i) + ' ';
    }
    return text;
}

// The event processing of a wait, where something can be made to happen.
class HookPump : public EventPump {
public:
    explicit HookPump(EventPump& inner) : inner_(inner) {}
    void ProcessEvents() override {
        if (onProcess) {
            onProcess();
        }
        inner_.ProcessEvents();
    }
    qint64 NowMicros() const override { return inner_.NowMicros(); }
    bool WaitUntil(qint64 deadline, const Changed& changed) override {
        return inner_.WaitUntil(deadline, changed);
    }
    bool WaitProcessing(int ms, const Changed& changed) override {
        return inner_.WaitProcessing(ms, changed);
    }
    std::function<void()> onProcess;

private:
    EventPump& inner_;
};

// The two references are taken from the Harness, so h has to stay declared before them.
struct HostileFiles : ::testing::Test {
    Harness h;
    QTemporaryDir files;
    AppState& app = *h.app;
    ReadingSession& s = h.app->session;

    QString Path(const QString& name) const { return files.filePath(name); }
};

TEST_F(HostileFiles, OpenedTextsThatAreNoFileOrBrokeOffLoadNothingAndSaySo) {
    // Without gunzip the .gz cases would fail for a reason that has nothing to do with the damage.
    ASSERT_TRUE(app.sources.gunzipAvailable);
    const QByteArray words = NumberedWords(40000);  // 328,890 characters
    const QString whole = Path(QStringLiteral("whole.gz"));
    ASSERT_TRUE(Gzip(words, whole));
    QFile packed(whole);
    ASSERT_TRUE(packed.open(QIODevice::ReadOnly));
    const QByteArray gz = packed.readAll();

    // make puts the file at the given path and returns false if it could not; note is what the
    // message adds after the file's name.
    struct Case {
        const char* name;
        std::function<bool(const QString&)> make;
        const char* note;
    };
    // One FIFO is tried under seven endings, then a device that never ends and one that is empty
    // at once. These are refused without a note, while a gzip file that breaks off is called
    // damaged.
    const Case cases[] = {
        {"fifo.txt", MakeFifo, ""},
        {"fifo.gz", MakeFifo, ""},
        {"fifo.html", MakeFifo, ""},
        {"fifo.epub", MakeFifo, ""},
        {"fifo.asc", MakeFifo, ""},
        {"fifo.pgp", MakeFifo, ""},
        {"fifo.pdf", MakeFifo, ""},
        {"zero.epub", [](const QString& p) { return Link(QStringLiteral("/dev/zero"), p); }, ""},
        {"zero.txt", [](const QString& p) { return Link(QStringLiteral("/dev/zero"), p); }, ""},
        {"zero.gz", [](const QString& p) { return Link(QStringLiteral("/dev/zero"), p); }, ""},
        {"null.txt", [](const QString& p) { return Link(QStringLiteral("/dev/null"), p); }, ""},
        {"half.gz",
         [&](const QString& p) {
             WriteFile(p, gz.left(gz.size() / 2));
             return true;
         },
         " (damaged or incomplete)"},
        {"cut.gz",
         [&](const QString& p) {
             // All packed data and the checksum are still there, so the whole text could be
             // unpacked; the file must be refused all the same.
             WriteFile(p, gz.left(gz.size() - 4));  // the length check at its end is missing
             return true;
         },
         " (damaged or incomplete)"},
    };
    // A good text is opened first, so each failure below has something on screen that it must
    // leave alone.
    WriteFile(Path(QStringLiteral("shown.txt")), "on screen");
    s.currentFilePath = Path(QStringLiteral("shown.txt"));
    OpenFile(app);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        h.lines.clear();
        const QString path = Path(QString::fromLatin1(c.name));
        ASSERT_TRUE(c.make(path));
        QElapsedTimer hangGuard;
        hangGuard.start();
        s.currentFilePath = path;
        OpenFile(app);
        EXPECT_LT(hangGuard.elapsed(), kHangGuardMs);
        EXPECT_EQ(h.Of(QStringLiteral("message")),
                  QStringList{Json(QStringLiteral("Couldn't Open ") + QString::fromLatin1(c.name) +
                                   QString::fromLatin1(c.note))});
        EXPECT_EQ(s.currentText, QStringLiteral("on screen"));
        // The path stays that of the file that failed, although the text shown is still the
        // earlier one.
        EXPECT_EQ(s.currentFilePath, path);
        EXPECT_EQ(h.surface.Caption(), QStringLiteral("Lexiglide"));
        // Whatever a reader wrote to temporary files before it gave up must be gone again.
        EXPECT_EQ(h.Temporaries(), QStringList());
    }
    // The whole file still opens, every word of it.
    s.currentFilePath = whole;
    OpenFile(app);
    // The words are ASCII, so the number of characters equals the number of bytes.
    EXPECT_EQ(s.currentText.size(), words.size());
}

// A gzip file cut at any length, its header included, is damaged: never shown as its bytes.
TEST_F(HostileFiles, AGzipFileCutAnywhereLoadsNothingAndSaysSo) {
    ASSERT_TRUE(app.sources.gunzipAvailable);
    const QString whole = Path(QStringLiteral("whole.gz"));
    ASSERT_TRUE(Gzip(NumberedWords(30), whole));  // the header names the packed file
    QFile packed(whole);
    ASSERT_TRUE(packed.open(QIODevice::ReadOnly));
    const QByteArray gz = packed.readAll();
    // Makes sure the loop passes through header, data and trailer. The header takes 10 bytes plus
    // the stored name "whole.gz.plain" and its closing zero, 25 in all.
    ASSERT_GT(gz.size(), 60);
    WriteFile(Path(QStringLiteral("shown.txt")), "on screen");
    s.currentFilePath = Path(QStringLiteral("shown.txt"));
    OpenFile(app);
    const QString path = Path(QStringLiteral("cut.gz"));
    // Starts at 1, since an empty file is no cut gzip file, and stops one short of the whole. At
    // length 1 even the two-byte signature is incomplete, so the signature alone cannot decide.
    for (qsizetype length = 1; length < gz.size(); ++length) {
        SCOPED_TRACE(::testing::Message() << "cut to " << length << " of " << gz.size());
        h.lines.clear();
        WriteFile(path, gz.left(length));
        s.currentFilePath = path;
        OpenFile(app);
        EXPECT_EQ(
            h.Of(QStringLiteral("message")),
            QStringList{Json(QStringLiteral("Couldn't Open cut.gz (damaged or incomplete)"))});
        EXPECT_EQ(s.currentText, QStringLiteral("on screen"));
    }
}

TEST_F(HostileFiles, ArchivesThatAreNoFileOrBrokeOffOpenNothing) {
    const QString good = Path(QStringLiteral("good.zip"));
    ASSERT_TRUE(MakeZip(good, {{QStringLiteral("story.txt"), NumberedWords(40000)}}));
    QFile packed(good);
    ASSERT_TRUE(packed.open(QIODevice::ReadOnly));
    QByteArray broken = packed.readAll();
    // Bytes in the middle of the member's packed data: the listing reads, the data does not.
    for (qsizetype i = broken.size() / 2; i < broken.size() / 2 + 64; ++i) {
        // Inverting changes a byte whatever its value, so all 64 are certain to differ.
        broken[i] = char(~broken[i]);
    }
    const QString damaged = Path(QStringLiteral("damaged.zip"));
    WriteFile(damaged, broken);
    const QString fifo = Path(QStringLiteral("fifo.zip"));
    ASSERT_TRUE(MakeFifo(fifo));
    const QString zero = Path(QStringLiteral("zero.zip"));
    ASSERT_TRUE(Link(QStringLiteral("/dev/zero"), zero));

    const struct {
        QString path;
        const char* note;
    } cases[] = {
        {damaged, " (damaged or incomplete)"},
        {fifo, ""},
        {zero, ""},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.path.toStdString());
        h.lines.clear();
        QElapsedTimer hangGuard;
        hangGuard.start();
        // The files arrive as a drop here, and the message names the full path rather than the
        // file name alone.
        DropFiles(app, {c.path});
        EXPECT_LT(hangGuard.elapsed(), kHangGuardMs);
        EXPECT_EQ(h.Of(QStringLiteral("message")),
                  QStringList{Json(QStringLiteral("Could not unzip ") + c.path +
                                   QString::fromLatin1(c.note))});
        // No member may count as chosen when the archive could not be read.
        EXPECT_EQ(app.sources.memberChoice, -1);
        // This test opens no text beforehand, so the text must still be empty.
        EXPECT_EQ(s.currentText, QString());
        EXPECT_EQ(h.Temporaries(), QStringList());
    }
}

TEST_F(HostileFiles, BookmarkedMemberThatBreaksOffIsNotExtracted) {
    const QString good = Path(QStringLiteral("shelf.zip"));
    ASSERT_TRUE(MakeZip(good, {{QStringLiteral("docs/b.txt"), NumberedWords(40000)}}));
    QFile packed(good);
    ASSERT_TRUE(packed.open(QIODevice::ReadOnly));
    QByteArray broken = packed.readAll();
    // The archive has a single member, so its middle lies in that member's packed data and the
    // directory at the end stays readable.
    for (qsizetype i = broken.size() / 2; i < broken.size() / 2 + 64; ++i) {
        broken[i] = char(~broken[i]);
    }
    WriteFile(good, broken);
    // A bookmark into an archive is held as two paths: the archive's own, and the member's name as
    // the current file.
    s.archivePath = good;
    s.currentFilePath = QStringLiteral("docs/b.txt");
    EXPECT_FALSE(ExtractBookmarkedMember(app));
    EXPECT_EQ(
        h.Of(QStringLiteral("message")),
        QStringList{Json(QStringLiteral("Could not unzip docs/b.txt (damaged or incomplete)"))});
    // After a failure the path must still be the member's name, not a temporary file that no
    // longer exists.
    EXPECT_EQ(s.currentFilePath, QStringLiteral("docs/b.txt"));
    EXPECT_FALSE(app.sources.extractedFromArchive);
    EXPECT_EQ(h.Temporaries(), QStringList());
}

// The program's own files at start-up: a FIFO or a device under their names, or a language file
// far larger than 150 lines, count as no file.
TEST(HostileProgramFiles, StartUpEndsWithTheBuiltInTexts) {
    const struct {
        const char* name;
        const char* kind;  // "fifo", "zero" (a link to /dev/zero) or "large"
    } cases[] = {
        {"language.txt", "fifo"},  {"language.txt", "zero"},  {"language.txt", "large"},
        {"phonetics.txt", "fifo"}, {"phonetics.txt", "zero"}, {"Lexiglide.ini", "fifo"},
        {"Lexiglide.ini", "zero"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.name) + " " + c.kind);
        QTemporaryDir dir;
        const QString path = dir.filePath(QString::fromLatin1(c.name));
        // As a QByteArray the kind is compared by content; two character pointers would be
        // compared by address.
        const QByteArray kind(c.kind);
        if (kind == "fifo") {
            ASSERT_TRUE(MakeFifo(path));
        } else if (kind == "zero") {
            ASSERT_TRUE(Link(QStringLiteral("/dev/zero"), path));
        } else {
            // The first line is a proper one and 2 MiB follow it, so the file has to be refused
            // for its size and not for how it begins.
            WriteFile(path, "Big caption\r\n" + QByteArray(2 * 1024 * 1024, 'x'));
        }
        CliOptions options;
        options.programDir = dir.path();
        QElapsedTimer hangGuard;
        hangGuard.start();
        const CliRun run = RunCli(QStringLiteral("state\n"), options);
        EXPECT_LT(hangGuard.elapsed(), kHangGuardMs);
        ASSERT_EQ(run.exitCode, 0) << run.errors.toStdString();
        const QJsonObject state = run.LastState();
        // Holds for the other two file names as well, since their folder has no language file.
        EXPECT_FALSE(state.value(QStringLiteral("uiTextLoaded")).toBool());
        EXPECT_EQ(state.value(QStringLiteral("caption")).toString(), QStringLiteral("Lexiglide"));
        // At start-up such a file is passed over in silence, unlike one the reader asked to open.
        EXPECT_TRUE(run.Of(QStringLiteral("message")).isEmpty());
        // Nothing was put in the place of what was there.
        EXPECT_EQ(QFileInfo(path).isSymLink(), kind == "zero");
    }
}

// Swaps a regular file and a FIFO under one name as fast as it can, until it is destroyed. A
// reader that looks at the name and then opens it finds the FIFO at the open sooner or later.
class FifoSwapper {
public:
    // The other names are built from name_, so it has to be declared first. The thread starts
    // last, when both files are in place. It runs even if the FIFO could not be made, so callers
    // check ok() first.
    explicit FifoSwapper(const QString& name)
        : name_(QFile::encodeName(name)),
          file_(name_ + ".regular"),
          fifo_(name_ + ".fifo"),
          spare_(name_ + ".spare") {
        WriteFile(QFile::decodeName(file_), "x\r\n");
        ok_ = ::mkfifo(fifo_.constData(), 0600) == 0;
        thread_ = std::thread([this] {
            bool fifo = false;
            // Each round gives the file or the FIFO a second name and renames that over the shared
            // one. Renaming replaces the old entry in one step, so after the first round the name
            // is there at every moment.
            while (!stop_) {
                ::link((fifo ? fifo_ : file_).constData(), spare_.constData());
                ::rename(spare_.constData(), name_.constData());
                // The two must take turns: renaming one name over another of the same file does
                // nothing and would leave the spare name in the way.
                fifo = !fifo;
            }
        });
    }
    // The thread has to be stopped and joined before its members go; destroying a running
    // std::thread ends the process.
    ~FifoSwapper() {
        stop_ = true;
        thread_.join();
    }
    bool ok() const { return ok_; }
    // Lets a reader that waits in the FIFO's open go on: a writer comes and goes at once.
    void Release() const {
        // Without a waiting reader a non-blocking open for writing fails at once, so this cannot
        // hang itself. With one, the open lets the reader through, and closing gives it an end of
        // file. The FIFO's own name leads to the same FIFO as the swapped name.
        const int fd = ::open(fifo_.constData(), O_WRONLY | O_NONBLOCK | O_CLOEXEC);
        if (fd >= 0) {
            ::close(fd);
        }
    }

private:
    QByteArray name_, file_, fifo_, spare_;
    bool ok_ = false;
    // Written by the destructor and read by the swapping thread, hence atomic.
    std::atomic<bool> stop_{false};
    std::thread thread_;
};

// Every reader of a file the program meets, in a loop while a FIFO and a regular file change
// places under the name: none of them ever waits for a writer. A watchdog releases a reader that
// does, so the test fails instead of hanging.
TEST_F(HostileFiles, AFifoSwappedInUnderTheNameNeverHoldsAReader) {
    // Some of the readers below ignore the path they are given and look for their own file, so the
    // swapping takes place in the Harness's program folder.
    const QString dir = h.programDir.path();
    PdfReader pdf;
    // gpg, with a home of the test's own, is given a pass phrase at every window.
    app.sources.pgpProgram = QStandardPaths::findExecutable(QStringLiteral("gpg"));
    ASSERT_FALSE(app.sources.pgpProgram.isEmpty());
    const QTemporaryDir gnupgHome;
    // The variable belongs to the whole process, so its old value is kept and put back at the end.
    const QByteArray savedGnupgHome = qgetenv("GNUPGHOME");
    qputenv("GNUPGHOME", QFile::encodeName(gnupgHome.path()));
    // Runs for each window that asks for something; without it a decryption would wait for a
    // person. The answer control has to be a line edit, as the cast is not checked.
    h.windowAnswer = [](ProgramWindow& w) {
        qobject_cast<QLineEdit*>(w.AnswerControl())->setText(QStringLiteral("pass"));
        w.OkButton()->click();
    };
    // The file name is the one each reader expects, and read makes a single attempt, whose result
    // is ignored: the test is about coming back, not about what was read.
    const struct {
        const char* fileName;
        std::function<void(const QString& path)> read;
    } cases[] = {
        {"Lexiglide.bkm", [](const QString& path) { ReadBookmarkFile(path); }},
        {"searches.txt", [](const QString& path) { ReadSavedSearches(path); }},
        {"import.set",
         [this](const QString& path) {
             // The importer takes its file from the session, so the path is set again before each
             // attempt.
             s.currentFilePath = path;
             ImportSettings(app, OpenImportedText);
         }},
        {"Lexiglide-extras.ini", [this](const QString&) { LoadExtraSettings(app); }},
        {"phonetics.txt", [this](const QString&) { LoadPronunciationRules(app); }},
        {"language.txt",
         [](const QString& path) {
             UiTextTable table;
             ReadUiTextFile(table, path);
         }},
        {"Lexiglide.ini", [this](const QString&) { LoadSlot(app, 1); }},
        {"story.txt",
         [this](const QString& path) {
             s.currentFilePath = path;
             QString text;
             ReadWholeFile(app, text);
         }},
        {"tales.zip",
         [](const QString& path) {
             QStringList members;
             ListZipMembers(path, members);
         }},
        {"book.epub",
         [this](const QString& path) {
             QString text, title;
             ReadEpub(app, path, text, title);
         }},
        {"paper.pdf",
         [&pdf](const QString& path) {
             QStringList pages;
             QString title;
             pdf.ReadPdf(path, {}, 1 << 20, pages, title);
         }},
        {"letter.asc",
         [this](const QString& path) {
             s.currentFilePath = path;
             DecryptFile(app);
         }},
    };
    // With twelve readers the races alone take about 4.8 seconds.
    constexpr auto kRacePerReader = std::chrono::milliseconds(400);
    // Longer than a race, so a reader that is held keeps its loop going past the end until the
    // watchdog frees it.
    constexpr auto kHung = std::chrono::seconds(5);
    for (const auto& c : cases) {
        SCOPED_TRACE(c.fileName);
        const QString path = dir + QLatin1Char('/') + QString::fromLatin1(c.fileName);
        // Declared before the watchdog, which uses it, and destroyed at the end of the round,
        // after the watchdog was joined.
        FifoSwapper swapper(path);
        ASSERT_TRUE(swapper.ok());
        std::atomic<bool> done{false};
        std::atomic<int> reads{0};
        std::atomic<int> hung{0};
        std::thread watchdog([&] {
            // No count is ever -1, so the first look takes the current count and starts the clock.
            int seen = -1;
            auto since = std::chrono::steady_clock::now();
            while (!done) {
                std::this_thread::sleep_for(std::chrono::milliseconds(20));
                // A changed count means that reads are finishing; the clock runs only while one
                // read lasts.
                const int now = reads;
                if (now != seen) {
                    seen = now;
                    since = std::chrono::steady_clock::now();
                } else if (std::chrono::steady_clock::now() - since > kHung) {
                    ++hung;
                    swapper.Release();
                    // The clock starts again, so one stuck read is counted once more only if it
                    // stays stuck for another five seconds.
                    since = std::chrono::steady_clock::now();
                }
            }
        });
        const auto end = std::chrono::steady_clock::now() + kRacePerReader;
        // The time is looked at between reads, so a read in progress is left to finish.
        while (std::chrono::steady_clock::now() < end) {
            c.read(path);
            ++reads;
        }
        // Has to come before the join, since the watchdog loops until it is set.
        done = true;
        watchdog.join();
        EXPECT_EQ(hung.load(), 0) << "reads that waited for a writer, of " << reads.load();
        // Guards against a pass in which nothing was read at all.
        EXPECT_GT(reads.load(), 0);
    }
    // gpg may leave helper processes behind for this home. They are stopped while GNUPGHOME still
    // names it, so this has to come before the variable is put back.
    QProcess::execute(QStringLiteral("gpgconf"), {QStringLiteral("--kill"), QStringLiteral("all")});
    // An empty value and an unset variable look the same here; both end as unset.
    if (savedGnupgHome.isEmpty()) {
        qunsetenv("GNUPGHOME");
    } else {
        qputenv("GNUPGHOME", savedGnupgHome);
    }
}

// The program's private temporary folder: its own, and gone with it.
struct PrivateTemp : ::testing::Test {
    // Made before SetUp changes TMPDIR, so this folder itself lies in the usual temporary place.
    QTemporaryDir temp;
    QByteArray savedTmpDir = qgetenv("TMPDIR");
    // A Harness has to be created inside the test body: as a member of the fixture it would start
    // before the variable is set.
    void SetUp() override { qputenv("TMPDIR", QFile::encodeName(temp.path())); }
    void TearDown() override {
        if (savedTmpDir.isEmpty()) {
            qunsetenv("TMPDIR");
        } else {
            qputenv("TMPDIR", savedTmpDir);
        }
    }
    // System entries are included so that links to nowhere and special files are listed too.
    QStringList Names() const {
        return QDir(temp.path())
            .entryList({QStringLiteral("lexiglide-*")},
                       QDir::AllEntries | QDir::NoDotAndDotDot | QDir::System);
    }
};

// The id of a process that has ended.
qint64 EndedProcessId() {
    QProcess done;
    done.start(QStringLiteral("true"), {});
    done.waitForFinished();
    // QProcess reports 0 once its program no longer runs; then 999999999 is used, above the
    // 4,194,304 that Linux allows as the highest process id.
    return done.processId() > 0 ? done.processId() : 999999999;
}

TEST_F(PrivateTemp, ExtractionFolderIsGoneWithTheProgram) {
    QTemporaryDir files;
    const QString archive = files.filePath(QStringLiteral("tales.zip"));
    ASSERT_TRUE(MakeZip(archive, {{QStringLiteral("story.txt"), "text"}}));
    QString folder;
    {
        // The end of this block destroys the Harness, which stands for the program's end; the
        // folder's name is kept outside to be looked for afterwards.
        Harness h;
        h.app->session.currentFilePath = archive;
        ZippityDooDah(*h.app);
        ASSERT_TRUE(h.app->sources.extractedFromArchive);
        folder = QFileInfo(h.app->sources.archiveTempFolder).absolutePath();
        // The private folder must lie directly in TMPDIR, where Names can find it.
        EXPECT_EQ(QFileInfo(folder).absolutePath(), QFileInfo(temp.path()).absoluteFilePath());
        EXPECT_TRUE(QFileInfo::exists(h.app->session.currentFilePath));
    }
    EXPECT_FALSE(QFileInfo::exists(folder));
    EXPECT_EQ(Names(), QStringList());
}

TEST_F(PrivateTemp, FoldersOfEndedRunsAreRemovedAtStartOthersStay) {
    // The name holds a process id and, after a dot, a further number; whether that process still
    // runs decides if the folder may go.
    const QString ended = QStringLiteral("lexiglide-%1.0").arg(EndedProcessId());
    WriteFile(temp.filePath(ended + QStringLiteral("/~12/story.txt")), "left by a kill");
    // This test's own process is certainly running, so a folder under its id must stay.
    const QString running = QStringLiteral("lexiglide-%1.5").arg(getpid());
    ASSERT_TRUE(QDir(temp.path()).mkdir(running));
    // Fits the prefix but has no process id, so it cannot be taken for the folder of an ended run.
    const QString notOurs = QStringLiteral("lexiglide-notes");
    ASSERT_TRUE(QDir(temp.path()).mkdir(notOurs));
    // A link under such a name is never followed into what it points at.
    QTemporaryDir elsewhere;
    WriteFile(elsewhere.filePath(QStringLiteral("keep.txt")), "kept");
    const QString planted = QStringLiteral("lexiglide-%1.1").arg(EndedProcessId());
    ASSERT_TRUE(QFile::link(elsewhere.path(), temp.filePath(planted)));

    Harness h;  // its start-up clears up
    const QStringList names = Names();
    EXPECT_FALSE(names.contains(ended));
    EXPECT_TRUE(names.contains(running));
    EXPECT_TRUE(names.contains(notOurs));
    // The link itself stays as well, although the process id in its name belongs to no running
    // process.
    EXPECT_TRUE(names.contains(planted));
    EXPECT_TRUE(QFileInfo::exists(elsewhere.filePath(QStringLiteral("keep.txt"))));
}

// The first child process of `pid`, 0 while it has none.
qint64 ChildOf(qint64 pid) {
    // Linux lists children under the thread that started them, so every thread of the process is
    // looked through. A process that is gone has no such folder and gives 0.
    QDir tasks(QStringLiteral("/proc/%1/task").arg(pid));
    for (const QString& task : tasks.entryList(QDir::Dirs | QDir::NoDotAndDotDot)) {
        QFile children(tasks.filePath(task + QStringLiteral("/children")));
        if (children.open(QIODevice::ReadOnly)) {
            const QByteArray ids = children.readAll().trimmed();
            if (!ids.isEmpty()) {
                // The ids stand on one line separated by spaces.
                return ids.split(' ').first().toLongLong();
            }
        }
    }
    return 0;
}

// The gunzip of a killed program: the kill comes while gunzip has gigabytes still to write.
TEST(GunzipProcess, DiesWithTheProgram) {
    QTemporaryDir files;
    const QString member = files.filePath(QStringLiteral("member.gz"));
    QProcess pack;
    pack.setStandardOutputFile(member);
    // 256 MiB of zeros, which pack into a file small enough to be read into memory below.
    pack.start(QStringLiteral("sh"),
               {QStringLiteral("-c"), QStringLiteral("head -c 268435456 /dev/zero | gzip -1")});
    ASSERT_TRUE(pack.waitForFinished(120000) && pack.exitCode() == 0);
    QFile part(member);
    ASSERT_TRUE(part.open(QIODevice::ReadOnly));
    const QByteArray one = part.readAll();
    // 25 GiB of zeros: alone, gunzip would write for far longer than the hang guard.
    const QString big = files.filePath(QStringLiteral("big.gz"));
    // Gzip files put end to end form one valid file that unpacks to all their contents in turn:
    // 100 * 256 MiB = 25 GiB.
    WriteFile(big, one.repeated(100));

    QProcess program;
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    // A killed program cannot clear up, so its temporary files are sent to a folder that goes with
    // the test.
    environment.insert(QStringLiteral("TMPDIR"), files.path());
    program.setProcessEnvironment(environment);
    program.start(QStringLiteral(LEXIGLIDE_CLI),
                  {QStringLiteral("script"), QStringLiteral("--program-dir"), files.path(),
                   QStringLiteral("--args"), big, QStringLiteral("-")});
    ASSERT_TRUE(program.waitForStarted());
    program.closeWriteChannel();  // an empty script: the file on the command line is opened
    QElapsedTimer hangGuard;
    hangGuard.start();
    qint64 gunzip = 0;
    // Asks again without a pause, to catch the child soon after it starts.
    while (gunzip == 0 && hangGuard.elapsed() < kHangGuardMs) {
        gunzip = ChildOf(program.processId());
    }
    ASSERT_GT(gunzip, 0);
    ::kill(pid_t(program.processId()), SIGKILL);
    // Collects the killed program. The gunzip is not a child of this process and cannot be waited
    // for in the same way, so it is watched through /proc.
    program.waitForFinished();

    // In this file the state letter follows the program's name in parentheses, so a zombie shows
    // as ") Z ".
    const QString stat = QStringLiteral("/proc/%1/stat").arg(gunzip);
    bool gone = false;
    // The wait for the end gets the full limit again, whatever the search for the child used up.
    hangGuard.restart();
    while (!gone && hangGuard.elapsed() < kHangGuardMs) {
        QFile f(stat);
        // Gone, or a zombie waiting to be reaped: in both cases it writes no more.
        gone = !f.open(QIODevice::ReadOnly) || f.readAll().contains(") Z ");
        if (!gone) {
            QThread::msleep(50);
        }
    }
    EXPECT_TRUE(gone);
}

}  // namespace
