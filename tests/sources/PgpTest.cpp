// SPDX-License-Identifier: GPL-3.0-or-later
#include "AppState.h"
#include "Fixtures.h"
#include "HeadlessApp.h"
#include "TestSupport.h"
#include "sources/OpenFile.h"
#include "sources/Pgp.h"
#include "ui/PassPhraseDialog.h"

#include <QCheckBox>
#include <QDeadlineTimer>
#include <QDir>
#include <QDirIterator>
#include <QLineEdit>
#include <QMouseEvent>
#include <QPushButton>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QTest>
#include <QThread>

#include <gtest/gtest.h>

#include <csignal>

#include <sys/stat.h>
#include <unistd.h>

namespace {

// A GnuPG home of the test's own, used by gpg in this process and in every program it starts.
// The agent keeps no pass phrase, so that every decryption asks for it again.
class GpgHome {
public:
    // Access is cut down to the owner because gpg warns about a home that others can reach. The
    // agent's settings are written before any gpg runs, as the agent reads them when it is first
    // started.
    GpgHome() {
        QFile::setPermissions(
            dir_.path(), QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
        WriteFile(dir_.filePath(QStringLiteral("gpg-agent.conf")),
                  "default-cache-ttl 0\nmax-cache-ttl 0\nallow-loopback-pinentry\n");
        // The old value is kept for the destructor. Two homes may therefore follow one another or
        // nest, but must end in the reverse order of their making.
        previous_ = qgetenv("GNUPGHOME");
        qputenv("GNUPGHOME", QFile::encodeName(dir_.path()));
    }
    ~GpgHome() {
        // This has to come before the environment is put back, since gpgconf finds the daemons to
        // stop through GNUPGHOME. The folder still exists here: dir_ is destroyed only after this
        // body has run.
        QProcess::execute(QStringLiteral("gpgconf"),
                          {QStringLiteral("--kill"), QStringLiteral("all")});
        // qgetenv gives an empty array for an unset and for an empty variable alike, and both end
        // up unset.
        if (previous_.isEmpty()) {
            qunsetenv("GNUPGHOME");
        } else {
            qputenv("GNUPGHOME", previous_);
        }
    }
    QString Path() const { return dir_.path(); }

    // Runs gpg here with `input` on its standard input; its output, or empty on failure.
    QByteArray Gpg(const QStringList& args, const QByteArray& input = {}) const {
        QProcess gpg;
        // Batch mode keeps gpg from asking questions, and loopback makes it take a pass phrase
        // from the given descriptor instead of opening a pinentry window that no one would answer.
        gpg.start(QStringLiteral("gpg"),
                  QStringList{QStringLiteral("--batch"), QStringLiteral("--pinentry-mode"),
                              QStringLiteral("loopback")} +
                      args);
        gpg.write(input);
        // Closing the channel gives gpg the end of its input. Without it a gpg that reads its text
        // from standard input would wait for more and the unlimited wait below would not return.
        gpg.closeWriteChannel();
        gpg.waitForFinished(-1);
        return gpg.exitCode() == 0 ? gpg.readAllStandardOutput() : QByteArray();
    }
    // Standard input carries the pass phrase here, so the text has to come from a file. The
    // newline ends the pass phrase, which gpg reads as one line.
    QByteArray Symmetric(const QByteArray& text, const QByteArray& pass) const {
        const QString plain = dir_.filePath(QStringLiteral("plain.txt"));
        WriteFile(plain, text);
        const QByteArray out = Gpg(
            {QStringLiteral("--passphrase-fd"), QStringLiteral("0"), QStringLiteral("--armor"),
             QStringLiteral("--output"), QStringLiteral("-"), QStringLiteral("--symmetric"), plain},
            pass + '\n');
        QFile::remove(plain);
        return out;
    }
    // Makes a key that does not expire, protected by the given pass phrase. The result of gpg is
    // not reported, so a failure shows up later as an empty message from ToKey.
    void MakeKey(const QByteArray& pass) const {
        Gpg({QStringLiteral("--passphrase-fd"), QStringLiteral("0"),
             QStringLiteral("--quick-gen-key"), QStringLiteral("Reader <reader@example.org>"),
             QStringLiteral("future-default"), QStringLiteral("default"), QStringLiteral("never")},
            pass + '\n');
    }
    // Encrypting to a public key needs no pass phrase, which leaves standard input free for the
    // text. The trust model "always" stops gpg from refusing a key whose ownership has not been
    // confirmed.
    QByteArray ToKey(const QByteArray& text) const {
        return Gpg({QStringLiteral("--armor"), QStringLiteral("--trust-model"),
                    QStringLiteral("always"), QStringLiteral("--recipient"),
                    QStringLiteral("reader@example.org"), QStringLiteral("--encrypt")},
                   text);
    }

private:
    QTemporaryDir dir_;
    QByteArray previous_;
};

bool HaveGpg() {
    return !QStandardPaths::findExecutable(QStringLiteral("gpg")).isEmpty();
}

QStringList FilesIn(const QString& folder) {
    // Hidden and system entries are listed too, so a leftover with a leading dot, or one that is
    // no regular file, also makes a comparison fail.
    return QDir(folder).entryList(QDir::Files | QDir::System | QDir::Hidden | QDir::NoDotAndDotDot);
}

// The answer lines for the pass-phrase windows: TEXT, or a closed window.
QString Answers(const QStringList& answers) {
    QString lines;
    for (const QString& a : answers) {
        // The word cancel goes out bare and means a closed window, while a pass phrase is quoted:
        // "pw" and "cancel" become the lines answer "pw" and answer cancel. A pass phrase spelled
        // "cancel" can therefore not be given through this helper.
        lines += QStringLiteral("answer ") + (a == QLatin1String("cancel") ? a : Json(a)) +
                 QLatin1Char('\n');
    }
    return lines;
}

// Stands in for the reader at the pass-phrase window.
class PassPhraseWindows : public ProgramWindows {
public:
    // Puts the answer where the real window leaves it, in passPhrase, and records the window's
    // name. Every window gets the same answer until a test changes it.
    bool ShowModal(AppState& app, const QString& codeName) override {
        shown.append(codeName);
        app.sources.passPhrase = answer;
        return true;
    }
    QString PopupMenu(const QVector<MenuItem>&, int, int) override { return {}; }
    void NotBuilt(const QString&) override {}
    QString answer;
    QStringList shown;
};

}  // namespace

// An encrypted file, opened with the right, a wrong and no pass phrase. A failed file is read
// as it is, and then, beginning with the header, asked about once more.
TEST(Pgp, EncryptedFilesAreDecryptedWithTheRightPassPhrase) {
    if (!HaveGpg()) {
        GTEST_SKIP() << "gpg is not installed";
    }
    GpgHome home;
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("letter.asc"));
    WriteFile(path, home.Symmetric("Dear reader", "right-one-42"));
    // With a wrong pass phrase the file attempt fails with a message, and the text attempt then
    // succeeds, which is why the caption says "Decrypted" and not the path. A closed window and an
    // empty pass phrase both count as no answer: two windows, no message, and the encrypted text
    // shown as it stands.
    const struct {
        QStringList answers;
        int dialogs;
        bool failure;
        const char* shown;
        QString caption;
    } cases[] = {
        {{QStringLiteral("right-one-42")}, 1, false, "Dear reader", QStringLiteral("... ") + path},
        {{QStringLiteral("bad-guess-17"), QStringLiteral("right-one-42")},
         2,
         true,
         "Dear reader",
         QStringLiteral("... Decrypted")},
        {{QStringLiteral("cancel"), QStringLiteral("cancel")},
         2,
         false,
         "-----BEGIN",
         QStringLiteral("... ") + path},
        {{QStringLiteral(""), QStringLiteral("")},
         2,
         false,
         "-----BEGIN",
         QStringLiteral("... ") + path},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << "case " << (&c - &*std::begin(cases)));
        // The answers stand ahead of the drop so that they are ready by the time the windows open.
        const CliRun run = RunCli(Answers(c.answers) + QStringLiteral("drop-files ") + Json(path) +
                                  QStringLiteral("\nstate\n"));
        ASSERT_EQ(run.exitCode, 0) << run.errors.toStdString();
        EXPECT_EQ(run.Of(QStringLiteral("dialog")).count(Json(QStringLiteral("frmPassword"))),
                  c.dialogs)
            << c.answers.join(',').toStdString();
        EXPECT_EQ(
            run.Of(QStringLiteral("message")),
            c.failure ? QStringList{Json(QString::fromLatin1(kDecryptionFailed))} : QStringList())
            << run.All().toStdString();
        // value(0) gives an empty string when no text was shown, so the test fails with the log
        // instead of reading past the end of a list.
        EXPECT_TRUE(run.Of(QStringLiteral("show"))
                        .value(0)
                        .startsWith(QLatin1Char('"') + QString::fromLatin1(c.shown)))
            << run.All().toStdString();
        EXPECT_TRUE(run.Of(QStringLiteral("caption"))
                        .contains(Json(QStringLiteral("Lexiglide") + c.caption)))
            << run.All().toStdString();
        // An empty string is contained in any text, so the empty answers have to be left out of
        // this search.
        for (const QString& a : c.answers) {
            if (a.size() > 1) {
                EXPECT_FALSE(run.All().contains(a)) << "the pass phrase was logged";
            }
        }
        // Neither the decryption nor its failure may leave a second file beside the letter.
        EXPECT_EQ(FilesIn(dir.path()), QStringList{QStringLiteral("letter.asc")});
    }
}

// A binary message file comes to gpg after the pass-phrase line, byte for byte.
TEST(Pgp, ABinaryMessageFileIsDecrypted) {
    if (!HaveGpg()) {
        GTEST_SKIP() << "gpg is not installed";
    }
    GpgHome home;
    QTemporaryDir dir;
    const QString plain = dir.filePath(QStringLiteral("plain.txt"));
    WriteFile(plain, "Binary words here");
    // Symmetric asks for armor, so gpg is called directly here without it, to get raw bytes.
    const QByteArray binary = home.Gpg(
        {QStringLiteral("--passphrase-fd"), QStringLiteral("0"), QStringLiteral("--output"),
         QStringLiteral("-"), QStringLiteral("--symmetric"), plain},
        "pw\n");
    QFile::remove(plain);
    ASSERT_FALSE(binary.isEmpty());
    ASSERT_FALSE(binary.startsWith("-----")) << "not a binary message";
    const QString path = dir.filePath(QStringLiteral("letter.pgp"));
    WriteFile(path, binary);
    const CliRun run = RunCli(Answers({QStringLiteral("pw")}) + QStringLiteral("drop-files ") +
                              Json(path) + QLatin1Char('\n'));
    ASSERT_EQ(run.exitCode, 0) << run.errors.toStdString();
    EXPECT_EQ(run.Of(QStringLiteral("show")).value(0), Json(QStringLiteral("Binary words here")))
        << run.All().toStdString();
    EXPECT_TRUE(run.Of(QStringLiteral("message")).isEmpty());
}

// A text about to be read is decrypted when its header starts within its first 50 characters,
// written exactly so.
TEST(Pgp, TextsWithTheHeaderNearTheirStartAreDecrypted) {
    if (!HaveGpg()) {
        GTEST_SKIP() << "gpg is not installed";
    }
    GpgHome home;
    const QString message = QString::fromLatin1(home.Symmetric("Hidden words", "pw"));
    ASSERT_TRUE(message.startsWith(QLatin1String(kPgpHeader)));
    // With 49 blanks in front the header starts at index 49, the fiftieth character, and still
    // counts. With 50 it starts at index 50 and does not. The last case has the header at the very
    // start but in small letters.
    const struct {
        QString text;
        bool recognised;
    } cases[] = {
        {message, true},
        {QString(49, QLatin1Char(' ')) + message, true},
        {QString(50, QLatin1Char(' ')) + message, false},
        {QString(message).replace(QLatin1String("BEGIN PGP MESSAGE"),
                                  QLatin1String("begin pgp message")),
         false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << "case " << (&c - &*std::begin(cases)));
        // The rule is checked twice: in the function itself, and then in the whole program, where
        // both the window and the decrypted text must appear exactly when the function says yes.
        EXPECT_EQ(StartsWithPgpMessage(c.text), c.recognised);
        const CliRun run = RunCli(QStringLiteral("answer \"pw\"\nclipboard ") + Json(c.text) +
                                  QStringLiteral("\nmenu mnuClipboard\n"));
        ASSERT_EQ(run.exitCode, 0) << run.errors.toStdString();
        EXPECT_EQ(run.Of(QStringLiteral("dialog")).contains(Json(QStringLiteral("frmPassword"))),
                  c.recognised);
        EXPECT_EQ(run.Of(QStringLiteral("show")).value(0) == Json(QStringLiteral("Hidden words")),
                  c.recognised)
            << run.All().toStdString();
    }
    // Decrypted, the clipboard text keeps the clipboard's caption.
    const CliRun run = RunCli(QStringLiteral("answer \"pw\"\nclipboard ") + Json(message) +
                              QStringLiteral("\nmenu mnuClipboard\n"));
    // The whole list is compared, so the order counts: the caption of the decryption comes first
    // and is replaced by the clipboard's before the reading ends.
    EXPECT_EQ(run.Of(QStringLiteral("caption")),
              (QStringList{Json(QStringLiteral("Lexiglide... Decrypted")),
                           Json(QStringLiteral("Lexiglide... Clipboard Text")),
                           Json(QStringLiteral("Lexiglide... Finished"))}))
        << run.All().toStdString();
}

// The pass-phrase window names what it asks for: the file by its name, or the clipboard's or a
// dropped message by where it came from (also when the clipboard is opened as a file).
TEST(Pgp, ThePassPhraseWindowNamesTheFileOrTheMessage) {
    if (!HaveGpg()) {
        GTEST_SKIP() << "gpg is not installed";
    }
    GpgHome home;
    QTemporaryDir dir;
    const QString message = QString::fromLatin1(home.Symmetric("Hidden words", "pw"));
    const QString asc = dir.filePath(QStringLiteral("letter.asc"));
    WriteFile(asc, message.toLatin1());
    const QString txt = dir.filePath(QStringLiteral("quoted.txt"));
    WriteFile(txt, message.toLatin1());
    const struct {
        QString script;
        const char* named;
    } cases[] = {
        {QStringLiteral("drop-files ") + Json(asc), "Password for letter.asc"},
        {QStringLiteral("drop-files ") + Json(txt), "Password for quoted.txt"},
        {QStringLiteral("clipboard ") + Json(message) + QStringLiteral("\nmenu mnuClipboard"),
         "Password for the clipboard text"},
        {QStringLiteral("clipboard ") + Json(message) +
             QStringLiteral("\nclick left 50 50 ctrl alt"),
         "Password for the clipboard text"},
        {QStringLiteral("drop-text ") + Json(message), "Password for the dropped text"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << "case " << (&c - &*std::begin(cases)));
        // No answer line is given, so the window stays open for the script to inspect it and then
        // close it.
        const CliRun run =
            RunCli(c.script + QStringLiteral("\ninspect frmPassword\nclose frmPassword\n"));
        ASSERT_EQ(run.exitCode, 0) << run.errors.toStdString();
        const QString window = run.Of(QStringLiteral("window")).value(0);
        // The match is on a piece of the logged JSON, so it depends on "enabled" coming directly
        // before "text" in the label's entry.
        EXPECT_TRUE(window.contains(QStringLiteral("\"lblFor\":{\"enabled\":true,\"text\":") +
                                    Json(QString::fromLatin1(c.named))))
            << c.named << "\n"
            << window.toStdString();
    }
}

// A message to a key: the key's pass phrase opens it; a reader without the key is told.
TEST(Pgp, PublicKeyMessages) {
    if (!HaveGpg()) {
        GTEST_SKIP() << "gpg is not installed";
    }
    QByteArray toReader;
    {
        // This home lives in a block of its own, so its destructor has restored GNUPGHOME before
        // the next home is made. Its secret key is gone by then, and the message to it cannot be
        // opened with the reader's key, although both keys carry the same name.
        GpgHome other;
        other.MakeKey("other key");
        toReader = other.ToKey("Not for you");
    }
    GpgHome home;
    home.MakeKey("key pass");
    const QByteArray mine = home.ToKey("For your eyes");
    ASSERT_FALSE(mine.isEmpty());
    ASSERT_FALSE(toReader.isEmpty());
    // The second case has the key but not its pass phrase, the third a good pass phrase but no
    // matching key. Both must end in a message and without the text.
    const struct {
        QByteArray message;
        const char* pass;
        bool decrypted;
    } cases[] = {
        {mine, "key pass", true},
        {mine, "not it", false},
        {toReader, "key pass", false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << "case " << (&c - &*std::begin(cases)));
        const CliRun run = RunCli(QStringLiteral("answer ") + Json(QString::fromLatin1(c.pass)) +
                                  QStringLiteral("\ndrop-text ") +
                                  Json(QString::fromLatin1(c.message)) + QStringLiteral("\n"));
        ASSERT_EQ(run.exitCode, 0) << run.errors.toStdString();
        EXPECT_EQ(run.Of(QStringLiteral("show")).value(0) == Json(QStringLiteral("For your eyes")),
                  c.decrypted)
            << run.All().toStdString();
        EXPECT_EQ(run.Of(QStringLiteral("message")).isEmpty(), c.decrypted) << c.pass;
    }
}

namespace {

// The state letter and parent of a process from /proc, or {0, 0} when it is gone.
std::pair<char, qint64> ProcessStatus(qint64 pid) {
    QFile stat(QStringLiteral("/proc/%1/stat").arg(pid));
    // A process may end at any moment, so a file that cannot be opened is an ordinary result here
    // and means that the process is gone.
    if (!stat.open(QIODevice::ReadOnly)) {
        return {0, 0};
    }
    // "PID (NAME) STATE PPID ...", where NAME may hold blanks and brackets.
    const QByteArray line = stat.readAll();
    // The search is for the last closing bracket because the name may contain some itself. From
    // "42 (a) b) S 7 ..." it skips to "S 7 ...", which gives state S and parent 7.
    const QList<QByteArray> rest = line.mid(line.lastIndexOf(')') + 2).split(' ');
    const QByteArray state = rest.value(0);
    // An empty read is reported as '?', so it is not mistaken for the 0 that stands for a process
    // that is gone.
    return {state.isEmpty() ? '?' : state[0], rest.value(1).toLongLong()};
}

// The processes whose parent is `parent`.
QList<qint64> ChildrenOf(qint64 parent) {
    QList<qint64> children;
    for (const QString& name : QDir(QStringLiteral("/proc")).entryList(QDir::Dirs)) {
        bool number = false;
        const qint64 pid = name.toLongLong(&number);
        // Entries such as "self" are not numbers and are passed over. A process that ends between
        // the listing and the reading reports parent 0 and so is not taken for a child.
        // Grandchildren are not found.
        if (number && ProcessStatus(pid).second == parent) {
            children.append(pid);
        }
    }
    return children;
}

// Stops the gpg agent of the current GnuPG home, so that a decryption with a key waits for ever,
// and lets it go on when it goes out of scope, so that it can be ended.
class StoppedAgent {
public:
    StoppedAgent() {
        QProcess agentInfo;
        // gpg-connect-agent starts the agent if none is running, so there is one to stop. It uses
        // GNUPGHOME, so a GpgHome has to be in place already.
        agentInfo.start(QStringLiteral("gpg-connect-agent"),
                        {QStringLiteral("getinfo pid"), QStringLiteral("/bye")});
        agentInfo.waitForFinished();
        const QByteArray info = agentInfo.readAllStandardOutput();
        // The reply holds a data line such as "D 4711" followed by "OK". The text after "D " up to
        // the line's end is the number, 4711, and a reply without a number gives 0.
        const qint64 agent = info.mid(info.indexOf("D ") + 2).split('\n').value(0).toLongLong();
        // The check for a positive number matters: kill with 0 would stop the test's own process
        // group. SIGSTOP cannot be caught or ignored, so the agent stays silent until it is
        // continued.
        if (agent > 0 && ::kill(pid_t(agent), SIGSTOP) == 0) {
            pid_ = pid_t(agent);
        }
    }
    // An object of this class must be declared after the GpgHome, so that it is destroyed first:
    // the home's destructor asks the agent to quit, and a stopped agent could not answer.
    ~StoppedAgent() {
        if (pid_ > 0) {
            ::kill(pid_, SIGCONT);
        }
    }
    bool ok() const { return pid_ > 0; }

private:
    pid_t pid_ = 0;
};

}  // namespace

// A gpg that waits for ever (here on an agent that has stopped answering) goes when the program
// is killed, as gunzip does: no decryption goes on without the program.
TEST(Pgp, AHangingGpgDiesWithTheKilledProgram) {
    if (!HaveGpg()) {
        GTEST_SKIP() << "gpg is not installed";
    }
    GpgHome home;
    home.MakeKey("key pass");
    // The key and the message are made before the agent is stopped, because making a key needs the
    // agent.
    const QByteArray message = home.ToKey("Held back");
    ASSERT_FALSE(message.isEmpty());
    const StoppedAgent agent;
    ASSERT_TRUE(agent.ok());

    QTemporaryDir dir;
    QProcess program;
    program.start(QStringLiteral(LEXIGLIDE_CLI),
                  {QStringLiteral("script"), QStringLiteral("--program-dir"), dir.path(),
                   QStringLiteral("-")});
    program.write((QStringLiteral("answer \"key pass\"\ndrop-text ") +
                   Json(QString::fromLatin1(message)) + QLatin1Char('\n'))
                      .toUtf8());
    program.closeWriteChannel();
    ASSERT_TRUE(program.waitForStarted());
    // There is no event loop here to empty the write buffer, so each wait pushes some of it into
    // the pipe. The loop ends when all of the script is written or a wait fails.
    while (program.bytesToWrite() > 0 && program.waitForBytesWritten(60000)) {
    }
    QList<qint64> gpg;
    // The program needs some time to reach the decryption, so its children are polled every 20 ms
    // for up to a minute. The loop stops at the first one found.
    for (QDeadlineTimer wait(60000); gpg.isEmpty() && !wait.hasExpired(); QThread::msleep(20)) {
        gpg = ChildrenOf(program.processId());
    }
    ASSERT_EQ(gpg.size(), 1) << program.readAllStandardOutput().toStdString();

    ::kill(pid_t(program.processId()), SIGKILL);
    // SIGKILL gives the program no chance to clean up, so gpg's end cannot come from the program's
    // own code. The wait also collects the dead process.
    program.waitForFinished();
    bool gone = false;
    for (QDeadlineTimer wait(10000); !gone && !wait.hasExpired(); QThread::msleep(20)) {
        const char state = ProcessStatus(gpg[0]).first;
        // A zombie has already ended and only waits for its new parent to collect it, so it counts
        // as gone just as a missing entry does.
        gone = state == 0 || state == 'Z';
    }
    EXPECT_TRUE(gone);
    if (!gone) {
        ::kill(pid_t(gpg[0]), SIGKILL);
    }
}

// PGPPASS fills the box; OK at once decrypts with it. The box never shows it in the log.
TEST(Pgp, ThePassPhraseFromTheEnvironmentAndTheDriver) {
    if (!HaveGpg()) {
        GTEST_SKIP() << "gpg is not installed";
    }
    GpgHome home;
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("note.pgp"));
    WriteFile(path, home.Symmetric("From the environment", "env pass"));
    qputenv("PGPPASS", "env pass");
    const CliRun fromEnv =
        RunCli(QStringLiteral("drop-files ") + Json(path) +
               QStringLiteral("\ninspect frmPassword\npress frmPassword btnOkay\n"));
    // The variable is removed before the assertions, since a failing ASSERT leaves the test at
    // once and would pass it on to later tests.
    qunsetenv("PGPPASS");
    ASSERT_EQ(fromEnv.exitCode, 0) << fromEnv.errors.toStdString();
    // The inspected window has to report a filled box by its mask, which shows that the phrase
    // arrived without putting it in the log.
    EXPECT_TRUE(fromEnv.Of(QStringLiteral("window"))
                    .value(0)
                    .contains(QLatin1String("\"text\":\"********\"")))
        << fromEnv.All().toStdString();
    EXPECT_FALSE(fromEnv.All().contains(QLatin1String("env pass")));
    EXPECT_EQ(fromEnv.Of(QStringLiteral("show")).value(0),
              Json(QStringLiteral("From the environment")));

    // Check1 makes the box show plain characters, so this run checks the harder case: the phrase
    // is typed while visible and must still stay out of the log. Closing the window afterwards is
    // no failure and gives no message.
    const CliRun typed = RunCli(
        QStringLiteral("drop-files ") + Json(path) +
        QStringLiteral("\ncontrol frmPassword Check1 1\ncontrol frmPassword Text1 \"env pass\"\n"
                       "inspect frmPassword\nclose frmPassword\n"));
    ASSERT_EQ(typed.exitCode, 0) << typed.errors.toStdString();
    EXPECT_FALSE(typed.All().contains(QLatin1String("env pass")));
    EXPECT_TRUE(typed.Of(QStringLiteral("message")).isEmpty());
}

// While gpg runs, no process shows the pass phrase or the file's name on its command line (gpg
// is given the file's bytes, never its name); Esc ends a gpg that waits for ever, silently, and
// leaves nothing behind.
TEST(Pgp, ThePassPhraseNeverShowsOnACommandLineAndEscEndsAHangingGpg) {
    if (!HaveGpg()) {
        GTEST_SKIP() << "gpg is not installed";
    }
    GpgHome home;
    home.MakeKey("unmistakable-secret-4711");
    QTemporaryDir dir;
    const QString stuck = dir.filePath(QStringLiteral("stuck.asc"));
    WriteFile(stuck, home.ToKey("Never shown"));
    // ToKey returns nothing on failure, which would leave an empty file, so the fixture is checked
    // before the agent is stopped.
    ASSERT_GT(QFileInfo(stuck).size(), 0);
    const StoppedAgent agent;
    ASSERT_TRUE(agent.ok());
    // DecryptFile runs in this process, so its state can be examined afterwards and its wait can
    // be watched from the clock's hook.
    PassPhraseWindows person;
    person.answer = QStringLiteral("unmistakable-secret-4711");
    QStringList log;
    HeadlessPlatform platform([&log](const QString& line) { log.append(line); }, person);
    platform.platform.findProgram = [](const QString& name) {
        return QStandardPaths::findExecutable(name);
    };
    AppState app(platform.platform);
    app.sources.pgpProgram = QStandardPaths::findExecutable(QStringLiteral("gpg"));
    app.sources.pgpAvailable = true;
    app.session.currentFilePath = stuck;
    const QByteArray gpgProgram = QFile::encodeName(app.sources.pgpProgram);
    int polls = 0;
    bool sawGpg = false;
    bool sawName = false;
    bool sawSecret = false;
    // The hook is relied on to run again and again while DecryptFile waits for gpg. It looks at
    // every process on the system, not just at children, so helper programs that gpg starts are
    // covered as well.
    platform.clock.deliverDue = [&] {
        QDirIterator processes(QStringLiteral("/proc"), QDir::Dirs | QDir::NoDotAndDotDot);
        while (processes.hasNext()) {
            // The arguments in this file are separated by zero bytes. QByteArray's contains
            // searches past them, so a hit in any argument is found.
            QFile cmdline(processes.next() + QStringLiteral("/cmdline"));
            if (!cmdline.open(QIODevice::ReadOnly)) {
                continue;
            }
            const QByteArray line = cmdline.readAll();
            // The zero byte after the program's path makes the whole first argument match, so
            // gpg-agent, whose path may begin the same way, is not taken for gpg. Asking for
            // --decrypt leaves out other uses of gpg.
            sawGpg = sawGpg || (line.startsWith(gpgProgram + '\0') && line.contains("--decrypt"));
            sawName = sawName || line.contains("stuck.asc");
            sawSecret = sawSecret || line.contains("unmistakable-secret-4711");
        }
        // Esc comes on the third look, so that gpg has had time to appear in the scans. The flag
        // is set once and not again on later calls.
        if (++polls == 3) {
            app.session.escapeRequested = true;
        }
    };
    DecryptFile(app);
    EXPECT_EQ(person.shown, QStringList{QStringLiteral("frmPassword")});
    // This gives the next two checks their worth: had gpg never been seen running, the absence of
    // the name and the pass phrase would prove nothing.
    EXPECT_TRUE(sawGpg);
    EXPECT_FALSE(sawName);
    EXPECT_FALSE(sawSecret);
    EXPECT_FALSE(app.sources.pgpTempActive);
    // Giving up must also clear the pass phrase, keep the original path as the current file and
    // write no line to the log.
    EXPECT_TRUE(app.sources.passPhrase.isEmpty());
    EXPECT_EQ(app.session.currentFilePath, stuck);
    EXPECT_TRUE(log.isEmpty()) << log.join('\n').toStdString();
    EXPECT_EQ(FilesIn(dir.path()), QStringList{QStringLiteral("stuck.asc")});
}

// A decrypted text past the size cap is refused, with the reason, and nothing of it is kept.
TEST(Pgp, TheSizeCapHoldsForDecryptedText) {
    if (!HaveGpg()) {
        GTEST_SKIP() << "gpg is not installed";
    }
    GpgHome home;
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("big.asc"));
    // A run of 5000 equal bytes compresses well, so the encrypted file is small and it is the
    // decrypted text that goes past the cap of 1000.
    WriteFile(path, home.Symmetric(QByteArray(5000, 'w'), "pw"));
    PassPhraseWindows person;
    person.answer = QStringLiteral("pw");
    QStringList log;
    HeadlessPlatform platform([&log](const QString& line) { log.append(line); }, person);
    AppState app(platform.platform);
    app.sources.pgpProgram = QStandardPaths::findExecutable(QStringLiteral("gpg"));
    app.sources.pgpAvailable = true;
    app.sources.maxLoadBytes = 1000;
    app.session.currentFilePath = path;
    DecryptFile(app);
    EXPECT_FALSE(app.sources.pgpTempActive);
    EXPECT_TRUE(app.sources.decryptedBytes.isEmpty());
    ASSERT_EQ(log.size(), 1);
    EXPECT_TRUE(log[0].contains(QLatin1String("too large (larger than 1000 bytes)")))
        << log[0].toStdString();

    // A text of exactly the cap's size is accepted: 5000 bytes under a cap of 5000. The same
    // application is used again, which also shows that the refusal left nothing in the way of a
    // new attempt.
    app.sources.maxLoadBytes = 5000;
    log.clear();
    DecryptFile(app);
    EXPECT_TRUE(app.sources.pgpTempActive);
    EXPECT_EQ(app.sources.decryptedBytes, QByteArray(5000, 'w'));
    EXPECT_TRUE(log.isEmpty());
}

TEST(Pgp, WipeAndDeleteOverwritesBeforeDeleting) {
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("~1"));
    WriteFile(path, QByteArray(1000, 'x'));
    // A second name for the same file shows what was written into it before the removal.
    const QString twin = dir.filePath(QStringLiteral("twin"));
    // A hard link is a second name for the same data, so it goes on existing when the first name
    // is deleted. Had the file been replaced by a new one and not written in place, the twin would
    // still hold the x characters.
    ASSERT_EQ(::link(QFile::encodeName(path).constData(), QFile::encodeName(twin).constData()), 0);
    WipeAndDelete(path);
    EXPECT_FALSE(QFile::exists(path));
    QFile kept(twin);
    ASSERT_TRUE(kept.open(QIODevice::ReadOnly));
    // The 1000 bytes are overwritten by 1100 question marks and a line end, 1102 bytes in all, so
    // the writing runs past the old end and none of the old content is left in the file.
    EXPECT_EQ(kept.readAll(), QByteArray(1100, '?') + "\r\n");
}

// The on-screen keyboard: cells of 20 pixels, a press appends and flashes, the pointer
// highlights the cell it is over.
TEST(PasswordWindow, TheKeyboardTypesIntoTheBox) {
    HeadlessApp h;
    // The window takes its starting text from this variable, so it has to be unset before the
    // window is made.
    qunsetenv("PGPPASS");
    PassPhraseDialog window(*h.app);
    window.show();
    auto* box = window.findChild<QLineEdit*>(QStringLiteral("Text1"));
    ASSERT_NE(box, nullptr);
    EXPECT_EQ(box->text(), QString());
    EXPECT_EQ(box->echoMode(), QLineEdit::Password);
    // Dividing by 20 gives column and row. The point (145, 3) is column 7 of row 0, "h", and (179,
    // 19) is the last pixel of column 8, "i". The point (30, 45) is column 1 of row 2, "!", and
    // (100, 200) lies below the keyboard and types nothing.
    const struct {
        int x, y;
    } presses[] = {{7 * 20 + 5, 3}, {8 * 20 + 19, 19}, {1 * 20 + 10, 45}, {100, 200}};
    for (const auto& p : presses) {
        QTest::mouseClick(&window, Qt::LeftButton, Qt::NoModifier, QPoint(p.x, p.y));
    }
    EXPECT_EQ(box->text(), QStringLiteral("hi!"));
    EXPECT_EQ(box->cursorPosition(), 3);
    // Three presses of 50 ms make 150, so the fourth, outside the cells, neither flashed nor
    // waited.
    EXPECT_EQ(h.clock.TickCount(), 150);  // each cell flashed for 50 ms
    EXPECT_EQ(window.Flashing(), -1);
    EXPECT_EQ(PassPhraseDialog::CellCharacter(2, 25), QLatin1Char('9'));
    EXPECT_EQ(PassPhraseDialog::CellCharacter(2, 0), QLatin1Char(' '));

    QTest::mouseMove(&window, QPoint(25 * 20 + 3, 20 + 3));
    // Cells are numbered row by row, 26 to a row: x = 503 is column 25 and y = 23 is row 1, hence
    // 26 + 25 = 51. Below, y = 63 would be a fourth row, which the keyboard does not have.
    EXPECT_EQ(window.Highlighted(), 26 + 25);
    QTest::mouseMove(&window, QPoint(10, 63));
    EXPECT_EQ(window.Highlighted(), -1);
    // Leaving the window from a cell at its edge, or going from a cell onto a control, leaves no
    // cell highlighted.
    QTest::mouseMove(&window, QPoint(3, 3));
    ASSERT_EQ(window.Highlighted(), 0);
    // The leave event is sent by hand, because moving the test's pointer to a point inside the
    // window cannot produce it.
    QEvent leave(QEvent::Leave);
    QCoreApplication::sendEvent(&window, &leave);
    EXPECT_EQ(window.Highlighted(), -1);
    QTest::mouseMove(&window, QPoint(3, 3));
    // The enter event goes to the box and not to the window, so the window has to notice that the
    // pointer has moved onto one of its controls.
    QEnterEvent enter(QPointF(1, 1), QPointF(1, 1), QPointF(1, 1));
    QCoreApplication::sendEvent(box, &enter);
    EXPECT_EQ(window.Highlighted(), -1);

    auto* show = window.findChild<QCheckBox*>(QStringLiteral("Check1"));
    show->click();
    EXPECT_EQ(box->echoMode(), QLineEdit::Normal);
    show->click();
    EXPECT_EQ(box->echoMode(), QLineEdit::Password);

    window.findChild<QPushButton*>(QStringLiteral("btnOkay"))->click();
    EXPECT_EQ(h.app->sources.passPhrase, QStringLiteral("hi!"));
    // After OK the phrase is held by the application alone, and the box no longer has it.
    EXPECT_TRUE(box->text().isEmpty());
}

TEST(PasswordWindow, StartsWithPgppassAndClosingGivesNothing) {
    HeadlessApp h;
    qputenv("PGPPASS", "preset");
    {
        // The block destroys the window before the last check, so that check also covers whatever
        // happens while the window is being torn down.
        PassPhraseDialog window(*h.app);
        EXPECT_EQ(window.findChild<QLineEdit*>(QStringLiteral("Text1"))->text(),
                  QStringLiteral("preset"));
        window.show();
        window.close();
    }
    qunsetenv("PGPPASS");
    // The box was filled from the start, so an empty pass phrase here shows that closing discards
    // even a preset one, and that only OK hands it over.
    EXPECT_TRUE(h.app->sources.passPhrase.isEmpty());
}
