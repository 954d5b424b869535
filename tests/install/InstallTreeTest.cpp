// SPDX-License-Identifier: GPL-3.0-or-later
// The installation as a packager or a user makes it: `cmake --install` into a fresh prefix, then
// the desktop's own tools look at what landed there.

#include "TestSupport.h"
#include "commands/Startup.h"
#include "platform/Platform.h"
#include "tools/TextCommands.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QIcon>
#include <QImage>
#include <QProcess>
#include <QSet>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <unistd.h>
#include <memory>

namespace {

// The exit code starts at -1, so a ToolRun that was never filled in, such as install_ before the
// suite's set-up, fails a check for 0.
struct ToolRun {
    int exitCode = -1;
    QString output;  // stdout and stderr together
};

// Blocks until the program ends, with no time limit. The arguments go to the program as a list
// without a shell, so paths with spaces need no quoting.
ToolRun RunTool(const QString& program, const QStringList& args,
                const QProcessEnvironment& environment = QProcessEnvironment::systemEnvironment()) {
    QProcess process;
    process.setProcessEnvironment(environment);
    // With the channels merged, readAll also returns stderr. The tests that expect empty output
    // rely on this to catch warnings, and the last test reads the loader's trace this way.
    process.setProcessChannelMode(QProcess::MergedChannels);
    process.start(program, args);
    process.waitForFinished(-1);
    ToolRun run;
    // After a crash exitCode() has no meaning, so a program killed by a signal is reported as -1
    // and cannot pass for success.
    run.exitCode = process.exitStatus() == QProcess::NormalExit ? process.exitCode() : -1;
    run.output = QString::fromUtf8(process.readAll());
    return run;
}

QString Id() {
    return QLatin1String(kDesktopId);
}

// A file that cannot be opened reads as an empty string, so a missing file shows up as a failed
// content check in the calling test.
QString ReadText(const QString& path) {
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? QString::fromUtf8(file.readAll()) : QString();
}

// One installation serves the whole suite. The prefix and the installer's result are static
// because gtest builds a new fixture object for each test. What a test writes into the prefix, as
// the MIME test does, stays there for the tests after it, so none may count on an untouched tree.
class InstallTree : public ::testing::Test {
protected:
    static void SetUpTestSuite() {
        prefix_ = std::make_unique<QTemporaryDir>();
        install_ = RunTool(QStringLiteral(LEXIGLIDE_CMAKE),
                           {QStringLiteral("--install"), QStringLiteral(LEXIGLIDE_BUILD_DIR),
                            QStringLiteral("--prefix"), prefix_->path()});
    }
    // Destroying the QTemporaryDir deletes the prefix from disk.
    static void TearDownTestSuite() { prefix_.reset(); }
    // A fatal failure here keeps the test body from running, so after a failed installation each
    // test reports the installer's output instead of a string of missing files.
    void SetUp() override { ASSERT_EQ(install_.exitCode, 0) << install_.output.toStdString(); }
    static QString In(const QString& relative) { return prefix_->filePath(relative); }
    static QString Launcher() {
        return In(QStringLiteral("share/applications/") + Id() + QStringLiteral(".desktop"));
    }

    static std::unique_ptr<QTemporaryDir> prefix_;
    static ToolRun install_;
};
std::unique_ptr<QTemporaryDir> InstallTree::prefix_;
ToolRun InstallTree::install_;

TEST_F(InstallTree, EveryFileLandsWhereTheDesktopLooksForIt) {
    const struct {
        QString path;
        bool executable;
    } cases[] = {
        {QStringLiteral("bin/lexiglide"), true},
        {QStringLiteral("bin/lexiglide-cli"), true},
        {QStringLiteral("share/applications/") + Id() + QStringLiteral(".desktop"), false},
        {QStringLiteral("share/icons/hicolor/scalable/apps/") + Id() + QStringLiteral(".svg"),
         false},
        {QStringLiteral("share/metainfo/") + Id() + QStringLiteral(".metainfo.xml"), false},
        {QStringLiteral("share/mime/packages/") + Id() + QStringLiteral(".xml"), false},
        {QStringLiteral("share/doc/lexiglide/welcome.txt"), false},
        {QStringLiteral("share/lexiglide/language.txt"), false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.path.toStdString());
        const QFileInfo info(In(c.path));
        EXPECT_TRUE(info.isFile());
        // Checked both ways: a program without the executable bit fails, and so does a data file
        // that has it.
        EXPECT_EQ(info.isExecutable(), c.executable);
    }
    // The help pages go to the documentation folder, each under its own name.
    const QDir help(QStringLiteral(LEXIGLIDE_SOURCE_DIR "/data/help"));
    // The names come from the source folder, so a page added there is expected in the installation
    // without a change to this test.
    for (const QString& name : help.entryList(QDir::Files)) {
        SCOPED_TRACE(name.toStdString());
        EXPECT_TRUE(QFileInfo(In(QStringLiteral("share/doc/lexiglide/") + name)).isFile());
    }
}

TEST_F(InstallTree, LauncherIsValidAndOpensTheFileTypesTheProgramReads) {
    const ToolRun check = RunTool(QStringLiteral("desktop-file-validate"), {Launcher()});
    EXPECT_EQ(check.exitCode, 0);
    // Not even a hint.
    EXPECT_EQ(check.output, QString());

    QHash<QString, QString> entry;
    for (const QString& line : ReadText(Launcher()).split(QLatin1Char('\n'))) {
        // Splits at the first equals sign, so a value may hold more of them. "Exec=lexiglide %f"
        // gives 4, hence the key "Exec" and the value from position 5. Group headers give -1 and
        // are skipped. Groups are not told apart: of a repeated key the last value stays.
        const qsizetype equals = line.indexOf(QLatin1Char('='));
        if (equals > 0) {
            entry.insert(line.left(equals), line.mid(equals + 1));
        }
    }
    EXPECT_EQ(entry.value(QStringLiteral("Exec")), QStringLiteral("lexiglide %f"));
    EXPECT_EQ(entry.value(QStringLiteral("Icon")), Id());
    const QStringList types =
        entry.value(QStringLiteral("MimeType")).split(QLatin1Char(';'), Qt::SkipEmptyParts);
    // Compared as sets, so order doesn't matter, but a type too many fails just as a missing one
    // does.
    const QSet<QString> listed(types.begin(), types.end());
    const QSet<QString> read{QStringLiteral("text/plain"),
                             QStringLiteral("text/html"),
                             QStringLiteral("application/zip"),
                             QStringLiteral("application/gzip"),
                             QStringLiteral("application/pgp-encrypted"),
                             QStringLiteral("application/epub+zip"),
                             QStringLiteral("application/pdf"),
                             QStringLiteral("application/x-lexiglide-settings")};
    EXPECT_EQ(listed, read);
}

TEST_F(InstallTree, StoreEntryIsValidAndNamesTheLauncher) {
    const QString metainfo =
        In(QStringLiteral("share/metainfo/") + Id() + QStringLiteral(".metainfo.xml"));
    // Without the network the result doesn't depend on outside servers, and without colour codes
    // the severity letter stays at the very start of its line, where the loop below looks for it.
    const ToolRun check = RunTool(QStringLiteral("appstreamcli"),
                                  {QStringLiteral("validate"), QStringLiteral("--no-net"),
                                   QStringLiteral("--no-color"), metainfo});
    EXPECT_EQ(check.exitCode, 0) << check.output.toStdString();
    // Warnings and errors are looked for in the text as well, so the check doesn't rest on the
    // exit code alone. Lines of other severities pass.
    for (const QString& line : check.output.split(QLatin1Char('\n'))) {
        EXPECT_FALSE(line.startsWith(QLatin1String("W:")) || line.startsWith(QLatin1String("E:")))
            << line.toStdString();
    }
    EXPECT_TRUE(ReadText(metainfo).contains(QStringLiteral("<launchable type=\"desktop-id\">") +
                                            Id() + QStringLiteral(".desktop</launchable>")));
}

TEST_F(InstallTree, SettingsFilesGetTheirOwnType) {
    // What a package's trigger runs after installing into the prefix.
    const QString mime = In(QStringLiteral("share/mime"));
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    // The prefix has to be in the search path, or update-mime-database prints a note that it isn't
    // and the check for empty output fails.
    environment.insert(QStringLiteral("XDG_DATA_DIRS"),
                       In(QStringLiteral("share")) + QStringLiteral(":/usr/share"));
    const ToolRun update = RunTool(QStringLiteral("update-mime-database"), {mime}, environment);
    EXPECT_EQ(update.exitCode, 0);
    EXPECT_EQ(update.output, QString());
    // A globs2 line reads weight:type:pattern, for example
    // "50:application/x-lexiglide-settings:*.set". Starting at the colon leaves the weight open,
    // and the newline makes sure the pattern ends at ".set".
    EXPECT_TRUE(ReadText(mime + QStringLiteral("/globs2"))
                    .contains(QStringLiteral(":application/x-lexiglide-settings:*.set\n")));
    const QString type = ReadText(mime + QStringLiteral("/application/x-lexiglide-settings.xml"));
    EXPECT_TRUE(type.contains(QStringLiteral("<sub-class-of type=\"text/plain\"/>")));
}

TEST_F(InstallTree, IconLoadsByItsNameFromTheIconTheme) {
    // The installed icon under the system's own hicolor theme, as a desktop looks it up.
    QIcon::setThemeSearchPaths(
        {In(QStringLiteral("share/icons")), QStringLiteral("/usr/share/icons")});
    QIcon::setThemeName(QStringLiteral("hicolor"));
    const QIcon icon = QIcon::fromTheme(Id());
    ASSERT_FALSE(icon.isNull());
    // ARGB32 is not premultiplied, so the pixels can be compared with plain colour values.
    const QImage image = icon.pixmap(128, 128).toImage().convertToFormat(QImage::Format_ARGB32);
    ASSERT_EQ(image.size(), QSize(128, 128));
    // A corner outside the rounded square is clear; inside it is the program's blue, and the
    // word on display is bright.
    EXPECT_EQ(qAlpha(image.pixel(1, 1)), 0);
    // The match is exact, so both colour points must lie in flat areas, away from smoothed edges.
    // A redrawn icon may need new points.
    EXPECT_EQ(image.pixelColor(64, 16), QColor(0, 128, 192));
    EXPECT_EQ(image.pixelColor(50, 64), QColor(0xf4, 0xf4, 0xf4));
}

TEST_F(InstallTree, InstalledProgramFindsItsHelpFromItsOwnFolder) {
    Platform platform;
    platform.executableDir = In(QStringLiteral("bin"));
    // Compares paths as text, so the expected one is cleaned first. From bin the program must
    // reach ../share/doc/lexiglide/lexiglide.html.
    EXPECT_EQ(HelpDocumentPath(platform),
              QDir::cleanPath(In(QStringLiteral("share/doc/lexiglide/lexiglide.html"))));
}

// Where the program keeps its files, for the folders it may be started from.
TEST_F(InstallTree, InstalledProgramKeepsItsFilesInTheUsersFolder) {
    QTemporaryDir home;
    // Neither "data" nor "Lexiglide" exists yet; the check after the loop expects ChooseProgramDir
    // to have made them.
    const QString user = home.filePath(QStringLiteral("data/Lexiglide"));
    QTemporaryDir build;
    QTemporaryDir readOnly;
    // The owner may list and enter the folder but not write into it.
    QFile::setPermissions(readOnly.path(), QFile::ReadOwner | QFile::ExeOwner);
    struct Case {
        const char* name;
        QString executableDir;
        QString expected;
    };
    // The prefix's bin is as writable as the build folder, yet the user's folder is expected for
    // it, so being writable must not be enough to be chosen.
    QList<Case> cases = {
        {"installed", In(QStringLiteral("bin")), user},
        {"build folder", build.path(), build.path()},
        {"missing folder", build.filePath(QStringLiteral("gone")), user},
    };
    // The superuser writes into any folder, whatever its permissions say.
    if (geteuid() != 0) {
        cases.append({"read-only folder", readOnly.path(), user});
    }
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(ChooseProgramDir(c.executableDir, user), c.expected);
    }
    EXPECT_TRUE(QFileInfo(user).isDir());
    // Write permission is restored before readOnly's destructor removes the folder.
    QFile::setPermissions(readOnly.path(), QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
}

}  // namespace

// The parts loaded on first use lie in the program's own library folder, and the installed
// programs, which have no search path of the build tree, load them from there.
TEST_F(InstallTree, InstalledProgramsLoadTheirPartsFromTheirOwnLibraryFolder) {
    // The macro must hold a path relative to the prefix, as QTemporaryDir::filePath refuses
    // absolute ones.
    const QString parts = In(QStringLiteral(LEXIGLIDE_PLUGIN_INSTALL_DIR));
    for (const char* part : {"pdf", "curl", "zip", "espeak", "windows"}) {
        SCOPED_TRACE(part);
        const QFileInfo info(parts + QStringLiteral("/lexiglide-%1.so").arg(QLatin1String(part)));
        EXPECT_TRUE(info.isFile());
    }
    QTemporaryDir work;
    const QString program = work.filePath(QStringLiteral("program"));
    ASSERT_TRUE(QDir().mkpath(program));
    QFile pdf(work.filePath(QStringLiteral("paper.pdf")));
    ASSERT_TRUE(pdf.open(QIODevice::WriteOnly));
    // Any bytes that are no PDF will do: the reader still has to be loaded to turn them down, and
    // that gives the message checked at the end.
    pdf.write("not a document");
    pdf.close();
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
    // Makes the dynamic loader report on stderr each library it searches for and initialises.
    env.insert(QStringLiteral("LD_DEBUG"), QStringLiteral("libs"));
    // The program's windows are a part of their own, here needed for the drawing area; the PDF
    // reader comes with the first PDF.
    const ToolRun run =
        RunTool(In(QStringLiteral("bin/lexiglide-cli")),
                {QStringLiteral("script"), QStringLiteral("--program-dir"), program,
                 QStringLiteral("--surface"), QStringLiteral("window"), QStringLiteral("--args"),
                 pdf.fileName(), QStringLiteral("/dev/null")},
                env);
    EXPECT_EQ(run.exitCode, 0) << run.output.toStdString();
    // Just the two parts this run needs; for the others only the file's presence is checked above.
    for (const char* part : {"windows", "pdf"}) {
        SCOPED_TRACE(part);
        // The loader's line carries the full path, which shows that the copy in the prefix was
        // loaded and not one from the build tree.
        EXPECT_TRUE(
            run.output.contains(QStringLiteral("calling init: ") + QDir::cleanPath(parts) +
                                QStringLiteral("/lexiglide-%1.so").arg(QLatin1String(part))))
            << run.output.toStdString();
    }
    EXPECT_TRUE(run.output.contains(QStringLiteral("message \"Couldn't Open paper.pdf\"")))
        << run.output.toStdString();
}
