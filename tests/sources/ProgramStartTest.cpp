// SPDX-License-Identifier: GPL-3.0-or-later
// The program's command line, the first start of a program folder, and the driver's start-up.
#include "Fixtures.h"
#include "TestSupport.h"

#include "sources/ProgramStart.h"

#include <QFileInfo>
#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>
#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace {

// Exercises start-up at three levels: argument parsing and language file seeding are called
// directly, the built executable is run as a process, and RunCli plays scripts whose output lines
// are read back. The language tests depend on language.txt lying beside the executable, so they
// need a complete build. One compares the seeded copy with it byte by byte, the other compares the
// menu captions with and without it. The last test uses the order of the output lines to show that
// the command-line file opens before the script acts.
QString ShippedLanguageFile() {
    // The build puts the English captions beside the program.
    return QFileInfo(QStringLiteral(LEXIGLIDE_APP)).dir().filePath(QStringLiteral("language.txt"));
}

// The first plain argument becomes the path and later ones go to the ignored list. Options do not
// stop the parse: "-h a.txt" yields both help and a path, and an unknown option lands in error
// while a.txt is still taken. After "--" even "--help" is a path.
TEST(ProgramArguments, EachArgumentIsOnePath) {
    const struct {
        QStringList args;
        QString path;
        QStringList ignored;
        bool help;
        bool version;
        QString error;
    } cases[] = {
        {{}, {}, {}, false, false, {}},
        {{QStringLiteral("my story.txt")}, QStringLiteral("my story.txt"), {}, false, false, {}},
        {{QStringLiteral("a.txt"), QStringLiteral("b.txt"), QStringLiteral("c.txt")},
         QStringLiteral("a.txt"),
         {QStringLiteral("b.txt"), QStringLiteral("c.txt")},
         false,
         false,
         {}},
        {{QStringLiteral("--help")}, {}, {}, true, false, {}},
        {{QStringLiteral("-h"), QStringLiteral("a.txt")},
         QStringLiteral("a.txt"),
         {},
         true,
         false,
         {}},
        {{QStringLiteral("--version")}, {}, {}, false, true, {}},
        {{QStringLiteral("--"), QStringLiteral("--help")},
         QStringLiteral("--help"),
         {},
         false,
         false,
         {}},
        {{QStringLiteral("--frobnicate"), QStringLiteral("a.txt")},
         QStringLiteral("a.txt"),
         {},
         false,
         false,
         QStringLiteral("--frobnicate")},
    };
    for (const auto& c : cases) {
        // The case number comes from the element's address, so c has to stay a reference; the
        // address of a copy would have no place in the array.
        SCOPED_TRACE(testing::Message() << "case " << (&c - &*std::begin(cases)));
        const ProgramArguments a = ParseProgramArguments(c.args);
        const std::string name = c.args.join(QLatin1Char(' ')).toStdString();
        EXPECT_EQ(a.path, c.path) << name;
        EXPECT_EQ(a.ignored, c.ignored) << name;
        EXPECT_EQ(a.help, c.help) << name;
        EXPECT_EQ(a.version, c.version) << name;
        EXPECT_EQ(a.error, c.error) << name;
    }
}

TEST(ProgramArguments, HelpAndVersionPrintOnStandardOutputAndEnd) {
    const struct {
        const char* arg;
        const char* printed;
        // Every kind of file the program opens is named.
        QStringList named;
    } cases[] = {{"--help",
                  "Usage: lexiglide [FILE]",
                  {QStringLiteral("text"), QStringLiteral("HTML"), QStringLiteral("EPUB"),
                   QStringLiteral("PDF"), QStringLiteral("zip"), QStringLiteral("gzip"),
                   QStringLiteral("PGP"), QStringLiteral(".set")}},
                 {"--version", "lexiglide 3.3", {}}};
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << "case " << (&c - &*std::begin(cases)));
        QProcess program;
        // No display is needed to answer these.
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.remove(QStringLiteral("DISPLAY"));
        // A test environment may set this to a platform such as offscreen, which would let a
        // windowed start succeed without a display and hide the mistake this test looks for.
        env.remove(QStringLiteral("QT_QPA_PLATFORM"));
        program.setProcessEnvironment(env);
        program.start(QStringLiteral(LEXIGLIDE_APP), {QString::fromUtf8(c.arg)});
        // Also false when the program could not be started. The exit code and the output below
        // mean something only once the process has ended.
        ASSERT_TRUE(program.waitForFinished(60000)) << c.arg;
        EXPECT_EQ(program.exitStatus(), QProcess::NormalExit) << c.arg;
        EXPECT_EQ(program.exitCode(), 0) << c.arg;
        const QString printed = QString::fromLocal8Bit(program.readAllStandardOutput());
        EXPECT_TRUE(printed.startsWith(QLatin1String(c.printed))) << c.arg;
        for (const QString& kind : c.named) {
            EXPECT_TRUE(printed.contains(kind)) << kind.toStdString();
        }
        // Warnings count as well: a Qt message on standard error fails the case even when the
        // printed text is right.
        EXPECT_TRUE(program.readAllStandardError().isEmpty()) << c.arg;
    }
}

TEST(LanguageFileSeed, OnlyAFolderThatHasNeitherFileGetsTheShippedOne) {
    const QByteArray shipped = [] {
        QFile file(ShippedLanguageFile());
        return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
    }();
    // A failed read gives an empty array too. With nothing to compare against, the new folder case
    // would pass its content check without a copy having been made.
    ASSERT_FALSE(shipped.isEmpty());
    const struct {
        const char* name;
        const char* present;  // a file already in the folder, or nullptr
        bool seeded;
    } cases[] = {{"new folder", nullptr, true},
                 {"settings kept, language file deleted", "Lexiglide.ini", false},
                 {"own language file", "language.txt", false}};
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << "case " << (&c - &*std::begin(cases)));
        QTemporaryDir dir;
        const QString target = dir.filePath(QStringLiteral("language.txt"));
        if (c.present != nullptr) {
            WriteFile(dir.filePath(QString::fromUtf8(c.present)), "mine\r\n");
        }
        // The first candidate never exists, so the new folder is seeded only if the search goes on
        // to the second one.
        EXPECT_EQ(SeedLanguageFile(dir.path(), {dir.filePath(QStringLiteral("missing.txt")),
                                                ShippedLanguageFile()}),
                  c.seeded)
            << c.name;
        QFile file(target);
        const QByteArray now = file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
        if (c.seeded) {
            EXPECT_EQ(now, shipped) << c.name;
            // QFile::copy carries the permissions over, so a read-only shipped file could
            // otherwise leave the user a copy that cannot be edited.
            EXPECT_TRUE(QFileInfo(target).isWritable()) << c.name;
        } else {
            // With only the settings file present the target does not exist and now is empty; with
            // an own language file it must still not be the shipped text.
            EXPECT_NE(now, shipped) << c.name;
        }
    }
}

TEST(LanguageFileSeed, TheShippedFileKeepsTheCaptionsAndNamesTheSlotMenus) {
    const QString inspect = QStringLiteral(
        "answer \"Evening\"\nmenu mnuSaveTwo\nmenu mnuLoadTwo\nclick right 5 5\n"
        "inspect menu\n");
    QTemporaryDir bare;
    QTemporaryDir shipped;
    ASSERT_TRUE(
        QFile::copy(ShippedLanguageFile(), shipped.filePath(QStringLiteral("language.txt"))));
    CliOptions withoutFile;
    withoutFile.programDir = bare.path();
    CliOptions withFile;
    withFile.programDir = shipped.path();
    const auto menu = [&](const CliOptions& options) {
        const CliRun run = RunCli(inspect, options);
        EXPECT_EQ(run.exitCode, 0) << run.errors.toStdString();
        // The last window line is the one read. Cutting after its first space keeps later spaces,
        // such as those inside captions, in the JSON. Without such a line the result is an empty
        // object, which the assertion on own reports.
        const QStringList lines = run.Of(QStringLiteral("window"));
        const QString json =
            lines.isEmpty() ? QString() : lines.last().section(QLatin1Char(' '), 1);
        return QJsonDocument::fromJson(json.toUtf8())
            .object()[QStringLiteral("controls")]
            .toObject();
    };
    const QJsonObject own = menu(withoutFile);
    const QJsonObject loaded = menu(withFile);
    ASSERT_FALSE(own.isEmpty());
    // Equal key sets let the loop below look up each name in both objects. A control missing from
    // one would otherwise read as an empty caption, not as missing.
    ASSERT_EQ(own.keys(), loaded.keys());
    const auto text = [](const QJsonObject& controls, const char* name) {
        return controls[QString::fromUtf8(name)].toObject()[QStringLiteral("text")].toString();
    };
    EXPECT_EQ(text(own, "mnuSaveTwo"), QStringLiteral(" Evening..."));
    EXPECT_EQ(text(loaded, "mnuSaveTwo"), QStringLiteral("Save Evening..."));
    EXPECT_EQ(text(loaded, "mnuLoadTwo"), QStringLiteral("Load Evening"));
    // Entries that also title a window carry no mnemonic marker, which a title would show.
    EXPECT_EQ(text(loaded, "mnuPrevious250"), QStringLiteral("Show Previous 350..."));
    EXPECT_EQ(text(loaded, "mnuSearch"), QStringLiteral("Find..."));
    // Every other item reads as without the file.
    for (const QString& key : own.keys()) {
        // The prefixes alone reach too far: mnuSaveTwo is a slot item whose caption may differ,
        // but mnuSaveText only shares the prefix and must read the same in both runs.
        const bool slot = (key.startsWith(QLatin1String("mnuSave")) ||
                           key.startsWith(QLatin1String("mnuLoad"))) &&
                          key != QLatin1String("mnuSaveSettingz") &&
                          key != QLatin1String("mnuLoadSettingz") &&
                          key != QLatin1String("mnuSaveText");
        const bool titles =
            key == QLatin1String("mnuPrevious250") || key == QLatin1String("mnuSearch");
        if (!slot && !titles) {
            EXPECT_EQ(text(loaded, key.toUtf8().constData()), text(own, key.toUtf8().constData()))
                << key.toStdString();
        }
    }
}

// A large gzip file on the command line keeps gunzip busy for a while at start-up; the script's
// first commands come after the file is open.
TEST(DriverStartUp, TheScriptStartsAfterTheCommandLineFileIsOpen) {
    QTemporaryDir dir;
    QByteArray text;
    text.reserve(20 << 20);
    // Stops at the first whole piece that reaches 20 MiB, so the size may lie a few bytes above
    // it. The running number makes the opening words recognisable later.
    for (int i = 0; text.size() < (20 << 20); ++i) {
        text += "word" + QByteArray::number(i) + " reading on ";
    }
    const QString gz = dir.filePath(QStringLiteral("big.txt.gz"));
    ASSERT_TRUE(Gzip(text, gz));
    CliOptions options;
    options.programDir = dir.path();
    options.args = gz;
    const CliRun run = RunCli(QStringLiteral("set mode 1\nstate\n"), options);
    ASSERT_EQ(run.exitCode, 0) << run.errors.toStdString();
    const QStringList shows = run.Of(QStringLiteral("show"));
    ASSERT_FALSE(shows.isEmpty());
    // Opened in Page mode, the mode of start-up: a page of words, not one word.
    EXPECT_TRUE(shows.first().startsWith(QStringLiteral("\"word0 reading on word1")));
    int shown = -1;
    int state = -1;
    // Takes the first show line and the last state line, by the second word of each line. If no
    // state line exists, state stays at -1 and the comparison fails, because shown is never below
    // -1.
    for (int i = 0; i < run.lines.size(); ++i) {
        if (shown < 0 && run.lines[i].section(QLatin1Char(' '), 1, 1) == QLatin1String("show")) {
            shown = i;
        }
        if (run.lines[i].section(QLatin1Char(' '), 1, 1) == QLatin1String("state")) {
            state = i;
        }
    }
    EXPECT_LT(shown, state);
    const QJsonObject s = run.LastState();
    // The script's mode change must survive the opening of the file, which itself happened in the
    // start-up mode.
    EXPECT_EQ(s[QStringLiteral("mode")].toInt(), 1);
    EXPECT_EQ(s[QStringLiteral("currentFilePath")].toString(), gz);
    // The text is plain ASCII, so its byte count equals its character count; a partly unpacked
    // file would come out shorter.
    EXPECT_EQ(s[QStringLiteral("textLength")].toInt(), text.size());
}

}  // namespace
