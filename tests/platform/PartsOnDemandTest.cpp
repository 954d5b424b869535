// SPDX-License-Identifier: GPL-3.0-or-later
// The PDF reader, the downloader, the archive reader and the speech engine are loaded when first
// needed; the html command needs none of them, nor the desktop toolkit.
#include "TestSupport.h"

#include "speech/EspeakEngine.h"

#include <QProcess>
#include <QProcessEnvironment>
#include <QRegularExpression>
#include <QTemporaryDir>

#include <cstdlib>

#include <gtest/gtest.h>

namespace {

// Runs the command-line and window programs as child processes and checks which shared libraries
// they bring in, and what they say when one is missing. RunProgram asks the system loader for its
// trace, then splits the child's stderr into names of initialised libraries and the program's own
// errors; Matching searches those names. The first test holds ordinary runs to their expected
// libraries, and the next two point a part's environment variable at a library that does not exist
// while feeding a script on stdin. The speech test calls the engine directly, in the child process
// of a death test.
struct ProgramRun {
    int exitCode = -1;
    QString out;
    QString errors;
    QStringList loaded;  // every library the run initialised, by file name
};

// The child inherits this process's environment, then gets LD_DEBUG, then the caller's pairs, so a
// pair given here wins over both. The call blocks until the child ends or two minutes pass, and
// both output streams are read after that.
ProgramRun RunProgram(const QString& program, const QStringList& args,
                      const QList<std::pair<QString, QString>>& environment = {},
                      const QByteArray& input = {}) {
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    // The system's loader names each library it initialises on stderr.
    env.insert(QStringLiteral("LD_DEBUG"), QStringLiteral("libs"));
    for (const auto& [name, value] : environment) {
        env.insert(name, value);
    }
    QProcess process;
    process.setProcessEnvironment(env);
    process.start(program, args);
    process.write(input);
    // Closing the channel gives the child end of file on stdin. A program reading its script from
    // "-" would otherwise wait for more input until the time limit.
    process.closeWriteChannel();
    process.waitForFinished(120000);
    ProgramRun run;
    // A crash has no meaningful exit code, so it becomes -1, which no test here expects: they want
    // 0 or 2.
    run.exitCode = process.exitStatus() == QProcess::NormalExit ? process.exitCode() : -1;
    run.out = QString::fromUtf8(process.readAllStandardOutput());
    static const QRegularExpression init(QStringLiteral("calling init: (\\S+)"));
    QStringList errorLines;
    for (const QString& line : QString::fromUtf8(process.readAllStandardError()).split(u'\n')) {
        const QRegularExpressionMatch m = init.match(line);
        if (m.hasMatch()) {
            // Just the last path segment is kept: "calling init: /usr/lib/libcurl.so.4" gives
            // "libcurl.so.4". The patterns anchored with ^ depend on that.
            run.loaded.append(m.captured(1).section(u'/', -1));
        } else if (!line.contains(QStringLiteral("file=")) && !line.trimmed().isEmpty() &&
                   !QRegularExpression(QStringLiteral("^\\s*\\d+:")).match(line).hasMatch()) {
            // What reaches this point is taken as the program's own stderr. Loader lines start
            // with a process number and a colon, such as "1234: find library=", and are dropped,
            // as are lines with "file="; a program message of either shape would be dropped too
            // and not show up in errors.
            errorLines.append(line);
        }
    }
    run.errors = errorLines.join(u'\n');
    return run;
}

// The pattern may match anywhere in a name, so one that must fit the start needs its own ^. An
// empty result means that no such library was initialised.
QStringList Matching(const QStringList& loaded, const QString& pattern) {
    return loaded.filter(QRegularExpression(pattern));
}

// The dot after the group ends the module name, so libQt6Gui.so.6 matches, while libQt6Core.so.6,
// which the command-line program does load, does not.
const QString kDesktopToolkit = QStringLiteral("^libQt6(Gui|Widgets|PrintSupport)\\.");
// The first four words match anywhere, so libpoppler-qt6 counts as well as libpoppler; the
// program's own parts are matched from the start of the name. The cases join this to other
// patterns with a bare |, which works because the alternatives stand at the top level.
const QString kOnDemand =
    QStringLiteral("poppler|libcurl|libzip|espeak|^lexiglide-(pdf|curl|zip|espeak)\\.so");

TEST(PartsOnDemand, EachRunLoadsOnlyWhatItUses) {
    QTemporaryDir dir;
    const QString page = dir.filePath(QStringLiteral("page.html"));
    WriteFile(page,
              "<html><head><title>T</title></head><body><p>Some <a href=\"x.html\">text"
              "</a>.</p></body></html>");
    const QString programDir = dir.filePath(QStringLiteral("program"));
    WriteFile(programDir + QStringLiteral("/.keep"), {});
    const QString windowScript = dir.filePath(QStringLiteral("window.script"));
    // Choosing this menu item opens a window, which is what brings in the windows' part; the empty
    // script must do without it.
    WriteFile(windowScript, "menu mnuOptions\ninspect frmOptions\n");
    struct Case {
        const char* what;
        QString program;
        QStringList args;
        QString absent;   // libraries that must not be loaded
        QString present;  // and one that must, so that the check sees what it looks for
    };
    // The two patterns back each other up: without a loader trace the list would be empty and the
    // absent check would pass by itself, but the present check would then fail. /dev/null serves
    // as an empty script. missing.pdf is not created, yet the run must load poppler and still end
    // with 0.
    const Case cases[] = {
        {"html command",
         QStringLiteral(LEXIGLIDE_CLI),
         {QStringLiteral("html"), page},
         kDesktopToolkit + u'|' + kOnDemand,
         QStringLiteral("^libQt6Core\\.")},
        {"empty script",
         QStringLiteral(LEXIGLIDE_CLI),
         {QStringLiteral("script"), QStringLiteral("--program-dir"), programDir,
          QStringLiteral("/dev/null")},
         kDesktopToolkit + u'|' + kOnDemand + QStringLiteral("|^lexiglide-windows\\.so"),
         QStringLiteral("^libQt6Core\\.")},
        {"a script that opens a window",
         QStringLiteral(LEXIGLIDE_CLI),
         {QStringLiteral("script"), QStringLiteral("--program-dir"), programDir, windowScript},
         kOnDemand,
         QStringLiteral("^lexiglide-windows\\.so")},
        {"window program's start",
         QStringLiteral(LEXIGLIDE_APP),
         {QStringLiteral("--version")},
         kOnDemand,
         QStringLiteral("^libQt6Widgets\\.")},
        {"a PDF opened by the script",
         QStringLiteral(LEXIGLIDE_CLI),
         {QStringLiteral("script"), QStringLiteral("--program-dir"), programDir,
          QStringLiteral("--args"), dir.filePath(QStringLiteral("missing.pdf")),
          QStringLiteral("/dev/null")},
         QStringLiteral("libcurl|libzip|espeak"),
         QStringLiteral("poppler-qt6")},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const ProgramRun run = RunProgram(c.program, c.args);
        EXPECT_EQ(run.exitCode, 0) << run.errors.toStdString();
        EXPECT_EQ(Matching(run.loaded, c.absent), QStringList());
        EXPECT_NE(Matching(run.loaded, c.present), QStringList())
            << run.loaded.join(u' ').toStdString();
    }
}

// A part whose library cannot be loaded is told of in the program's words, and the program goes
// on without it.
TEST(PartsOnDemand, APartThatCannotBeLoadedIsReportedAndTheProgramGoesOn) {
    QTemporaryDir dir;
    const QString programDir = dir.filePath(QStringLiteral("program"));
    WriteFile(programDir + QStringLiteral("/.keep"), {});
    const QString pdf = dir.filePath(QStringLiteral("paper.pdf"));
    const QString zip = dir.filePath(QStringLiteral("texts.zip"));
    const QString epub = dir.filePath(QStringLiteral("novel.epub"));
    for (const QString& path : {pdf, zip, epub}) {
        WriteFile(path, "not read: the reader is missing");
    }
    const QString missing = QStringLiteral("lexiglide-missing.so");
    // This is the start of the loader's own error text. Whatever follows it is left out, because
    // the messages are compared by their beginning.
    const QString why = missing + QStringLiteral(": cannot open shared object file");
    const QString url = QStringLiteral("http://127.0.0.1:9/page.html");
    struct Case {
        const char* variable;
        QString args;
        QString script;
        QString message;  // the start of the message
    };
    // The zip library appears twice because archives and EPUB books both need it but report in
    // different words: the first message carries the full path, the second just the file name. The
    // download case has no file to pass, so its script goes through the pop-up menu, fills in the
    // URL and presses the button.
    const Case cases[] = {
        {"LEXIGLIDE_PDF_LIBRARY",
         pdf,
         {},
         QStringLiteral("Couldn't Open paper.pdf (the PDF reader could not be loaded: ") + why},
        {"LEXIGLIDE_ZIP_LIBRARY",
         zip,
         {},
         QStringLiteral("Could not unzip ") + zip +
             QStringLiteral(" (the archive reader could not be loaded: ") + why},
        {"LEXIGLIDE_ZIP_LIBRARY",
         epub,
         {},
         QStringLiteral("Couldn't Open novel.epub (the archive reader could not be loaded: ") +
             why},
        {"LEXIGLIDE_CURL_LIBRARY",
         {},
         QStringLiteral("click right 5 5\nmenu mnuOpenUrl\ncontrol frmOpenUrl Text1 ") + Json(url) +
             QStringLiteral("\npress frmOpenUrl btnOpen\n"),
         QStringLiteral("Couldn't download ") + url +
             QStringLiteral(" (the downloader could not be loaded: ") + why},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE((QString::fromLatin1(c.variable) + u' ' + c.args).toStdString());
        QStringList args{QStringLiteral("script"), QStringLiteral("--program-dir"), programDir};
        if (!c.args.isEmpty()) {
            args << QStringLiteral("--args") << c.args;
        }
        // The "-" makes the program take its script from stdin, where RunProgram writes it.
        args << QStringLiteral("-");
        // After the failure the program still reads: a text dropped on its window.
        const ProgramRun run = RunProgram(
            QStringLiteral(LEXIGLIDE_CLI), args, {{QString::fromLatin1(c.variable), missing}},
            (c.script + QStringLiteral("drop-text \"still reading\"\nstate\n")).toUtf8());
        EXPECT_EQ(run.exitCode, 0) << run.errors.toStdString();
        const QStringList messages =
            run.out.split(u'\n').filter(QRegularExpression(QStringLiteral("^\\d+ message ")));
        ASSERT_EQ(messages.size(), 1) << run.out.toStdString();
        // A log line holds the time, the kind and a JSON string. From '0 message "Couldn't Open
        // paper.pdf (' the fields from 2 on begin with the quoted text, hence the quote put before
        // the expected start.
        EXPECT_TRUE(messages[0].section(u' ', 2).startsWith(u'"' + c.message))
            << messages[0].toStdString();
        EXPECT_EQ(Matching(run.loaded, QStringLiteral("^lexiglide-missing")), QStringList());
        EXPECT_TRUE(run.out.contains(QStringLiteral("\"currentText\":\"still reading\"")))
            << run.out.toStdString();
    }
}

// Without the windows' part a script that opens no window runs as ever; one that needs a window
// ends there with the loader's reason.
TEST(PartsOnDemand, TheMissingWindowsPartEndsOnlyAScriptThatNeedsAWindow) {
    QTemporaryDir dir;
    const QString programDir = dir.filePath(QStringLiteral("program"));
    WriteFile(programDir + QStringLiteral("/.keep"), {});
    // The second script shows its text first and then fails at the menu command with exit code 2,
    // so the piece of log looked for comes from before the failure.
    const struct {
        const char* script;
        int exitCode;
        const char* out;    // a piece of the log
        const char* error;  // the error, if any
    } cases[] = {
        {"drop-text \"no window\"\nstate\n", 0, "\"currentText\":\"no window\"", ""},
        {"drop-text \"before\"\nmenu mnuOptions\nstate\n", 2, "show \"before\"",
         "lexiglide-cli: the program's windows could not be loaded: lexiglide-missing.so: cannot "
         "open shared object file"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.script);
        const ProgramRun run = RunProgram(
            QStringLiteral(LEXIGLIDE_CLI),
            {QStringLiteral("script"), QStringLiteral("--program-dir"), programDir,
             QStringLiteral("-")},
            {{QStringLiteral("LEXIGLIDE_WINDOWS_LIBRARY"), QStringLiteral("lexiglide-missing.so")}},
            c.script);
        EXPECT_EQ(run.exitCode, c.exitCode) << run.errors.toStdString();
        EXPECT_TRUE(run.out.contains(QString::fromUtf8(c.out))) << run.out.toStdString();
        // No expected error means that stderr must be empty once RunProgram has taken out the
        // loader's trace; startsWith with an empty string would accept anything.
        if (*c.error == 0) {
            EXPECT_EQ(run.errors, QString());
        } else {
            EXPECT_TRUE(run.errors.startsWith(QString::fromUtf8(c.error)))
                << run.errors.toStdString();
        }
        EXPECT_FALSE(run.out.contains(QStringLiteral("dialog \"frmOptions\"")));
    }
}

// Speech is off, with a line on stderr that says why, when its library cannot be loaded. A
// child of its own, since a process loads each part once.
TEST(PartsOnDemandDeathTest, SpeechIsOffWhenItsLibraryCannotBeLoaded) {
    // The threadsafe style starts the test program afresh for the child instead of just forking,
    // so a speech library already loaded by the parent is not inherited.
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    // The variable is set inside the statement and so just in the child, before Create can look
    // for the library. The exit code carries whether Create returned null, and the text must be
    // found in the child's stderr.
    EXPECT_EXIT(
        {
            setenv("LEXIGLIDE_ESPEAK_LIBRARY", "lexiglide-missing.so", 1);
            const bool off = EspeakEngine::Create(EspeakEngine::Output::Retrieval) == nullptr;
            std::exit(off ? 0 : 1);
        },
        ::testing::ExitedWithCode(0),
        "speech is off: the speech engine could not be loaded: lexiglide-missing.so: cannot open");
}

}  // namespace
