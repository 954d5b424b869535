// SPDX-License-Identifier: GPL-3.0-or-later
#include "Fixtures.h"
#include "TestSupport.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QTemporaryDir>

#include <gtest/gtest.h>

// The commands as the reader meets them, through the headless driver.
namespace {

// Runs command scripts through RunCli and checks what the program reported. A script is
// newline-separated commands; the run gives back lines by kind, such as message, dialog, shell and
// window, and LastState holds the JSON that the state command printed, so a script whose state is
// checked ends with that command. An answer has to stand before the menu command whose dialog
// takes it. The exit code is asserted first, so that a script that failed shows its errors instead
// of a row of misleading mismatches.
TEST(Commands, TypeYourOwnRefusesEveryWayOfBringingInAText) {
    QTemporaryDir dir;
    WriteFile(dir.filePath(QStringLiteral("a.txt")), "text");
    // Json quotes the path, so the script reads it as one argument whatever characters the
    // temporary folder's name holds.
    const QString drops[] = {
        QStringLiteral("menu mnuOpenFile"),
        QStringLiteral("menu mnuOpenFolder"),
        QStringLiteral("menu mnuClipboard"),
        QStringLiteral("drop-files ") + Json(dir.filePath(QStringLiteral("a.txt"))),
        QStringLiteral("drop-text \"dropped\""),
    };
    for (const QString& command : drops) {
        SCOPED_TRACE(command.toStdString());
        // The mode is set before the command under test, and the clipboard is filled so that
        // mnuClipboard has a text to refuse rather than nothing to paste.
        const CliRun run = RunCli(QStringLiteral("set mode 5\nclipboard \"clip\"\n") + command +
                                  QStringLiteral("\nstate\n"));
        ASSERT_EQ(run.exitCode, 0) << run.errors.toStdString();
        // Comparing with a list of one also fails when the refusal is reported twice.
        EXPECT_EQ(run.Of(QStringLiteral("message")),
                  QStringList{Json(QStringLiteral("Please switch to another mode."))});
        // No dialog line means the refusal comes before the open dialog, for which no answer was
        // given.
        EXPECT_TRUE(run.Of(QStringLiteral("dialog")).isEmpty());
        EXPECT_TRUE(run.Of(QStringLiteral("shell")).isEmpty());
        EXPECT_EQ(run.LastState().value(QStringLiteral("currentText")).toString(), QString());
        EXPECT_EQ(run.LastState().value(QStringLiteral("caption")).toString(),
                  QStringLiteral("Lexiglide"));
    }
}

TEST(Commands, TypeYourOwnRefusalTakesTheLanguageFile) {
    QTemporaryDir dir;
    QByteArray language;
    for (int i = 1; i <= 150; ++i) {
        language += "Text " + QByteArray::number(i) + "\r\n";
    }
    WriteFile(dir.filePath(QStringLiteral("language.txt")), language);
    CliOptions options;
    options.programDir = dir.path();
    const CliRun run = RunCli(QStringLiteral("set mode 5\nmenu mnuOpenFile\n"), options);
    ASSERT_EQ(run.exitCode, 0) << run.errors.toStdString();
    EXPECT_EQ(run.Of(QStringLiteral("message")), QStringList{Json(QStringLiteral("Text 79"))});
}

TEST(Commands, OpenFolderShowsTheFolderOfTheLastChosenFile) {
    QTemporaryDir dir;
    // The folder "letters" does not exist, so the choice is made but the opening fails.
    const QString letter = dir.filePath(QStringLiteral("letters/letter.txt"));
    // The folder is asked for once before a file was chosen and once after, which gives the two
    // shell lines; the second one is checked below.
    const CliRun run = RunCli(QStringLiteral("menu mnuOpenFolder\nanswer ") + Json(letter) +
                              QStringLiteral("\nmenu mnuOpenFile\nmenu mnuOpenFolder\nstate\n"));
    ASSERT_EQ(run.exitCode, 0) << run.errors.toStdString();
    const QStringList shell = run.Of(QStringLiteral("shell"));
    // Asserted, because the next check reads index 1 and must not run on a shorter list.
    ASSERT_EQ(shell.size(), 2);
    EXPECT_EQ(shell[1], Json(dir.filePath(QStringLiteral("letters/"))));
    // The missing file was reported and nothing was made.
    EXPECT_EQ(run.Of(QStringLiteral("message")),
              QStringList{Json(QStringLiteral("Couldn't Open letter.txt"))});
    EXPECT_FALSE(QFileInfo::exists(dir.filePath(QStringLiteral("letters"))));
    EXPECT_EQ(run.LastState().value(QStringLiteral("caption")).toString(),
              QStringLiteral("Lexiglide"));
    // The folder is remembered from the choice, not from a successful opening, and keeps its
    // closing slash.
    EXPECT_EQ(run.LastState().value(QStringLiteral("lastFolder")).toString(),
              dir.filePath(QStringLiteral("letters/")));
}

TEST(Commands, CancelledOpenDialogEmptiesThePaths) {
    // Both paths start out filled, so finding them empty afterwards proves that the cancelled
    // dialog cleared them.
    const CliRun run = RunCli(
        QStringLiteral("set currentFilePath \"/old/one.txt\"\nset archivePath \"/old/a.zip\"\n"
                       "answer cancel\nmenu mnuOpenFile\nstate\n"));
    ASSERT_EQ(run.exitCode, 0) << run.errors.toStdString();
    EXPECT_EQ(run.Of(QStringLiteral("dialog")), QStringList{Json(QStringLiteral("open-file"))});
    EXPECT_EQ(run.LastState().value(QStringLiteral("currentFilePath")).toString(), QString());
    EXPECT_EQ(run.LastState().value(QStringLiteral("archivePath")).toString(), QString());
    EXPECT_TRUE(run.Of(QStringLiteral("message")).isEmpty());
}

TEST(Commands, MemberDialogListsTheMembersAndItsButtons) {
    QTemporaryDir dir;
    const QString archive = dir.filePath(QStringLiteral("two.zip"));
    ASSERT_TRUE(
        MakeZip(archive, {{QStringLiteral("a.txt"), "a"}, {QStringLiteral("docs/b.txt"), "b"}}));
    // The answer goes to the file dialog. The member dialog it leads to stays open while the
    // script inspects it, clicks row 1 and closes it.
    const CliRun run = RunCli(QStringLiteral("answer ") + Json(archive) +
                              QStringLiteral("\nmenu mnuOpenFile\ninspect frmUnzip\n"
                                             "control frmUnzip Ziplistbox 1\nclose frmUnzip\n"
                                             "state\n"));
    ASSERT_EQ(run.exitCode, 0) << run.errors.toStdString();
    EXPECT_EQ(run.Of(QStringLiteral("dialog")),
              (QStringList{Json(QStringLiteral("open-file")), Json(QStringLiteral("frmUnzip"))}));
    // value(0) gives an empty string when no window was printed, so the checks below fail instead
    // of reading past the list.
    const QString window = run.Of(QStringLiteral("window")).value(0);
    // The line is the window's name, a space and its JSON. Section 1 runs to the end of the line,
    // so spaces inside the JSON are kept.
    const QJsonObject o =
        QJsonDocument::fromJson(window.section(QLatin1Char(' '), 1).toUtf8()).object();
    EXPECT_EQ(o.value(QStringLiteral("caption")).toString(), QStringLiteral("Unzip"));
    const QJsonObject controls = o.value(QStringLiteral("controls")).toObject();
    // Members are listed in archive order, with their folders as part of the name.
    EXPECT_EQ(
        controls.value(QStringLiteral("Ziplistbox")).toObject().value(QStringLiteral("value")),
        (QJsonArray{QStringLiteral("a.txt"), QStringLiteral("docs/b.txt")}));
    EXPECT_EQ(controls.value(QStringLiteral("btnUnzip")).toObject().value(QStringLiteral("text")),
              QStringLiteral("OK"));
    EXPECT_EQ(controls.value(QStringLiteral("btnCancel")).toObject().value(QStringLiteral("text")),
              QStringLiteral("Cancel"));
    // A row clicked and the frame closed: nothing is opened, nothing is left.
    EXPECT_EQ(run.LastState().value(QStringLiteral("currentText")).toString(), QString());
    EXPECT_EQ(run.LastState().value(QStringLiteral("caption")).toString(),
              QStringLiteral("Lexiglide"));
}

}  // namespace
