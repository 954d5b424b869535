// SPDX-License-Identifier: GPL-3.0-or-later
#include "AppState.h"
#include "HeadlessApp.h"
#include "TestSupport.h"
#include "commands/PopupMenu.h"
#include "engine/ReadingRun.h"
#include "sources/OpenFile.h"
#include "tools/TextCommands.h"

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>
#include <QJsonDocument>
#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace {

// The menu is printed as a `window` line as well: a name, then JSON whose `controls` object holds
// the items by name. The name is cut off before parsing.
QJsonObject MenuItems(const CliRun& run) {
    const QString menu = run.Of(QStringLiteral("window")).value(0).section(QLatin1Char(' '), 1);
    return QJsonDocument::fromJson(menu.toUtf8()).object()[QStringLiteral("controls")].toObject();
}

// Writes a menu as one line, so that a single comparison covers order, nesting and separators. A
// separator is "-", and a submenu follows its parent in brackets, as in "mnuSaveSettingz
// [mnuSaveDefault mnuSaveTwo]". Submenus go through the same function, so the depth does not
// matter.
QString Flat(const QVector<MenuItem>& items) {
    QStringList names;
    for (const MenuItem& item : items) {
        names.append(item.IsSeparator() ? QStringLiteral("-") : item.name);
        if (!item.children.isEmpty()) {
            names.append(QLatin1Char('[') + Flat(item.children) + QLatin1Char(']'));
        }
    }
    return names.join(QLatin1Char(' '));
}

}  // namespace

TEST(PopupMenu, ItemsInOrderWithTheirSeparators) {
    HeadlessApp h;
    // The built-in texts are stored first here, as in the other tests that work on an AppState
    // directly; the runs through RunCli do not do this themselves.
    h.app->uiText.StoreBuiltInTexts();
    const QVector<MenuItem> items = BuildPopupMenu(*h.app);
    EXPECT_EQ(Flat(items),
              QStringLiteral(
                  "mnuClipboard mnuOpenFile mnuBookmarks mnuOpenFolder mnuOpenUrl mnuCopyText "
                  "mnuSaveText mnuPrint - mnuSaveSettingz [mnuSaveDefault mnuSaveTwo mnuSaveThree "
                  "mnuSaveFour mnuSaveFive mnuExportSettings] - mnuOptions mnuStatistics - "
                  "mnuLoadSettingz "
                  "[mnuLoadDefault mnuLoadTwo mnuLoadThree mnuLoadFour mnuLoadFive "
                  "mnuImportSettings] - mnuFullScreen mnuPrevious250 mnuSearch mnuEditEdit mnuCopy "
                  "mnuAppend mnuStop - mnuHelp mnuAbout mnuCloseMenu mnuExit"));
}

// Compares the menu of a program that has just started with that of one reading a text in full
// screen. Each run is its own process, so nothing carries over from the first to the second.
TEST(PopupMenu, OpeningTheMenuSetsWhatIsOfferedAndChecked) {
    const CliRun idle = RunCli(QStringLiteral("inspect menu\n"));
    const CliRun reading =
        RunCli(QStringLiteral("set mode 1\nclipboard \"Read me now\"\nmenu mnuClipboard\n"
                              "key F11\ninspect menu\n"));
    ASSERT_EQ(idle.exitCode, 0) << idle.errors.toStdString();
    ASSERT_EQ(reading.exitCode, 0) << reading.errors.toStdString();
    const QJsonObject before = MenuItems(idle);
    const QJsonObject after = MenuItems(reading);
    // A missing item or field reads as false, so each check for true also proves that the item is
    // in the menu.
    const auto field = [](const QJsonObject& items, const char* name, const char* what) {
        return items[QLatin1String(name)].toObject()[QLatin1String(what)].toBool();
    };
    for (const char* name : {"mnuCopyText", "mnuPrint", "mnuFullScreen", "mnuPrevious250",
                             "mnuEditEdit", "mnuHelp", "mnuAbout"}) {
        EXPECT_TRUE(field(before, name, "enabled")) << name;
        EXPECT_TRUE(field(before, name, "visible")) << name;
    }
    // Copy and Append are both disabled and hidden while nothing has been read.
    for (const char* name : {"mnuCopy", "mnuAppend"}) {
        EXPECT_FALSE(field(before, name, "enabled")) << name;
        EXPECT_FALSE(field(before, name, "visible")) << name;
    }
    EXPECT_FALSE(field(before, "mnuFullScreen", "checked"));
    EXPECT_TRUE(field(after, "mnuFullScreen", "checked"));
    // The item's name says 250 but its text says 350, and 350 characters is also the length the
    // excerpt test expects. The name is what scripts and RunMenuCommand use, so it has to stay as
    // it is.
    EXPECT_EQ(after[QStringLiteral("mnuPrevious250")].toObject()[QStringLiteral("text")],
              QStringLiteral("S&how Previous 350..."));
}

// Each script runs in a fresh process and has to leave one log line of the given kind with exactly
// the given argument. The second case sets both a typed text and another current text, and in mode
// 5 the typed one must be copied. Copy and Append are chosen with no text loaded, so the driver
// reports them as disabled.
TEST(PopupMenu, EveryCommandThroughTheDriver) {
    const struct {
        const char* script;
        const char* kind;
        QString arg;
    } cases[] = {
        {"set currentText \"The whole text\"\nmenu mnuCopyText\n", "clipboard",
         Json(QStringLiteral("The whole text"))},
        {"set mode 5\nset typingActive true\ntype \"typed\"\nset currentText \"other\"\n"
         "menu mnuCopyText\n",
         "clipboard", Json(QStringLiteral("typed"))},
        {"menu mnuCopy\n", "disabled", Json(QStringLiteral("mnuCopy"))},
        {"menu mnuAppend\n", "disabled", Json(QStringLiteral("mnuAppend"))},
        {"set currentText \"Print me\"\nanswer no\nmenu mnuPrint\n", "print-page",
         Json(QStringLiteral("Print me"))},
        {"menu mnuPrevious250\n", "dialog", Json(QStringLiteral("ShowPrev"))},
        {"menu mnuEditEdit\n", "dialog", Json(QStringLiteral("frmEdit"))},
        {"menu mnuAbout\n", "dialog", Json(QStringLiteral("Form2"))},
        {"menu mnuHelp\n", "shell",
         Json(QDir::cleanPath(QFileInfo(QStringLiteral(LEXIGLIDE_CLI)).absolutePath() +
                              QStringLiteral("/lexiglide.html")))},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << "case " << (&c - &*std::begin(cases)));
        const CliRun run = RunCli(QString::fromLatin1(c.script));
        ASSERT_EQ(run.exitCode, 0) << c.script << run.errors.toStdString();
        // Looks for the argument among all lines of the kind, so a command may log further lines
        // of that kind without failing the case.
        EXPECT_TRUE(run.Of(QString::fromLatin1(c.kind)).contains(c.arg))
            << c.script << run.All().toStdString();
    }
}

// The first append after a clipboard text was loaded must replace that text, or the clipboard
// would end up as "Alpha beta gamma Alpha". Append puts a space before what it adds, also when it
// starts afresh, so the result is " Alpha" and then " Alpha beta". The two steps differ through
// `firstCopyPending`, which the first append has to clear.
TEST(CopyAndAppend, AppendAfterAClipboardTextStartsAfresh) {
    HeadlessApp h;
    h.app->uiText.StoreBuiltInTexts();
    h.app->settings.mode = 1;
    h.desktop.Put(QStringLiteral("Alpha beta gamma"));
    LoadClipboardText(*h.app);
    // Stops the test unless the first word is on display, because that word is what the append
    // below takes.
    ASSERT_EQ(h.app->session.visibleText, QStringLiteral("Alpha"));
    ASSERT_TRUE(RunMenuCommand(*h.app, QStringLiteral("mnuAppend")));
    EXPECT_EQ(h.desktop.Text(), QStringLiteral(" Alpha"));
    EXPECT_FALSE(h.app->session.firstCopyPending);
    // Set by hand in place of reading on to the next word.
    h.app->session.visibleText = QStringLiteral("beta");
    RunMenuCommand(*h.app, QStringLiteral("mnuAppend"));
    EXPECT_EQ(h.desktop.Text(), QStringLiteral(" Alpha beta"));
    // Copy replaces whatever the clipboard held; an empty clipboard is appended to from nothing.
    RunMenuCommand(*h.app, QStringLiteral("mnuCopy"));
    EXPECT_EQ(h.desktop.Text(), QStringLiteral("beta"));
    // Appending to an empty clipboard gives " beta", with the leading space, unlike the plain
    // "beta" that Copy has just put there.
    h.desktop.Empty();
    RunMenuCommand(*h.app, QStringLiteral("mnuAppend"));
    EXPECT_EQ(h.desktop.Text(), QStringLiteral(" beta"));
    // In Page mode the page on display is what is copied.
    h.app->settings.mode = 4;
    // `visibleText` still holds "beta", so a copy that took the wrong one of the two in mode 4
    // would show.
    h.app->session.visibleGroup = QStringLiteral("the page");
    RunMenuCommand(*h.app, QStringLiteral("mnuCopy"));
    EXPECT_EQ(h.desktop.Text(), QStringLiteral("the page"));
}

// Unlike mnuAppend, the first N puts the word on the clipboard without a leading space. By the
// second press the word on display is "beta", and the line logged holds the whole clipboard,
// "Alpha beta", not just the added part.
TEST(CopyAndAppend, TheNKeyCopiesFirstThenAppends) {
    const CliRun run = RunCli(QStringLiteral(
        "set mode 1\nclipboard \"Alpha beta gamma\"\nmenu mnuClipboard\nkey N\nkey N\n"));
    ASSERT_EQ(run.exitCode, 0) << run.errors.toStdString();
    const QStringList clipboard = run.Of(QStringLiteral("clipboard"));
    ASSERT_EQ(clipboard.size(), 2) << run.All().toStdString();
    EXPECT_EQ(clipboard[0], Json(QStringLiteral("Alpha")));
    EXPECT_EQ(clipboard[1], Json(QStringLiteral("Alpha beta")));
}

// Two paths fail for different reasons: one lies in a folder that does not exist, the other is
// itself a folder. Each gets a program of its own, so exactly one message is expected per path.
TEST(SaveText, AFileThatCannotBeWrittenIsNamedWithTheReason) {
    QTemporaryDir dir;
    const QString missing = dir.filePath(QStringLiteral("no/such/folder/text.txt"));
    const QString folder = dir.filePath(QStringLiteral("taken.txt"));
    QDir().mkpath(folder);
    for (const QString& path : {missing, folder}) {
        HeadlessApp h;
        h.app->uiText.StoreBuiltInTexts();
        h.app->settings.typingActive = true;
        h.app->settings.mode = 5;
        h.app->typing.typedText = QStringLiteral("typed\r\n\r\n");
        h.app->typing.typingPosition = 6;
        // The queued path is what the file dialog returns when SaveText asks for a name.
        h.answers.Push(path);
        SaveText(*h.app);
        const QStringList messages = h.Of(QStringLiteral("message"));
        ASSERT_EQ(messages.size(), 1) << path.toStdString();
        // The expected start is encoded as JSON so that it is escaped like the log, and its
        // closing quote is cut off because the reason follows in the same string.
        EXPECT_TRUE(
            messages[0].startsWith(Json(QStringLiteral("Couldn't save ") + path + ": ").chopped(1)))
            << messages[0].toStdString();
        // Both sides carry two quotes, so a longer message means that at least one character of
        // reason stands after the colon.
        EXPECT_GT(messages[0].size(), Json(QStringLiteral("Couldn't save ") + path + ": ").size());
        EXPECT_FALSE(h.app->typing.typedTextSaved);
        // After the failed save the typed text must still count as unsaved.
        EXPECT_TRUE(TypedTextUnsaved(*h.app));
    }
}

// The page is looked for beside the program first and then in share/doc/lexiglide next to the bin
// folder. With both files present only the one beside the program may open; with neither, nothing
// reaches the shell and the message names both folders.
TEST(Help, TheDocumentBesideTheProgramOrInstalledOpensAndAMissingOneIsNamed) {
    QTemporaryDir dir;
    const QString bin = dir.filePath(QStringLiteral("bin"));
    QDir().mkpath(bin);
    const QString installed = dir.filePath(QStringLiteral("share/doc/lexiglide/lexiglide.html"));
    const QString beside = dir.filePath(QStringLiteral("bin/lexiglide.html"));
    const struct {
        const char* name;
        QStringList files;
        QString opened;
    } cases[] = {
        {"none", {}, {}},
        {"installed", {installed}, installed},
        {"beside the program first", {installed, beside}, beside},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << "case " << (&c - &*std::begin(cases)));
        // The cases share one folder, so files written by the case before are removed first.
        QFile::remove(installed);
        QFile::remove(beside);
        for (const QString& f : c.files) {
            WriteFile(f, "<html></html>");
        }
        HeadlessApp h;
        h.platform.executableDir = bin;
        // Cleared so that the check below shows the help command stopping the reading, which it
        // must do even when no page is found.
        h.app->session.stopRequested = false;
        ASSERT_TRUE(RunMenuCommand(*h.app, QStringLiteral("mnuHelp")));
        EXPECT_TRUE(h.app->session.stopRequested) << c.name;
        EXPECT_EQ(h.Of(QStringLiteral("shell")),
                  c.opened.isEmpty() ? QStringList() : QStringList{Json(c.opened)})
            << c.name;
        // A missing document is named with the two folders looked in; a failing shell says why.
        const QStringList expected =
            c.opened.isEmpty()
                ? QStringList{Json(
                      QStringLiteral("Could not open the help page: lexiglide.html "
                                     "is neither in %1 nor in %2.")
                          .arg(bin, dir.filePath(QStringLiteral("share/doc/lexiglide"))))}
                : QStringList();
        EXPECT_EQ(h.Of(QStringLiteral("message")), expected) << c.name;
        if (!c.opened.isEmpty()) {
            // The first call logged no message in this case, so the one expected now comes from
            // the second call. The shell's reason is put into the message, followed by a full
            // stop.
            h.desktop.shellFailure = QStringLiteral("no program on this desktop opens it");
            RunMenuCommand(*h.app, QStringLiteral("mnuHelp"));
            EXPECT_EQ(h.Of(QStringLiteral("message")),
                      QStringList{Json(QStringLiteral("Could not open the help page %1: no program "
                                                      "on this desktop opens it.")
                                           .arg(c.opened))})
                << c.name;
        }
    }
}

// The excerpt ends at the reading position and is at most 350 characters long. Position 1000 gives
// characters 650 to 999; positions up to 350 give everything from the start, and 0 gives nothing.
// A position of 5000 lies beyond the 1200 characters and counts as the end of the text.
TEST(ShowPrevious350, TheLastCharactersUpToTheReadingPosition) {
    QString text;
    for (int i = 0; i < 120; ++i) {
        // The number is padded to three digits, so every word takes five characters with its space
        // and 120 of them make the 600 checked below.
        text += QStringLiteral("w%1 ").arg(i, 3, 10, QLatin1Char('0'));
    }
    ASSERT_EQ(text.size(), 600);
    text += text;
    const struct {
        int position;
        QString expected;
    } cases[] = {
        {0, QString()},          {1, text.left(1)},
        {350, text.left(350)},   {1000, text.mid(650, 350)},
        {5000, text.right(350)},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << "case " << (&c - &*std::begin(cases)));
        const CliRun run =
            RunCli(QStringLiteral("set mode 1\nset currentText %1\nset readingPosition %2\n"
                                  "menu mnuPrevious250\nstate\n")
                       .arg(Json(text))
                       .arg(c.position));
        ASSERT_EQ(run.exitCode, 0) << run.errors.toStdString();
        EXPECT_EQ(run.LastState()[QStringLiteral("previousText")].toString(), c.expected)
            << c.position;
        EXPECT_TRUE(run.Of(QStringLiteral("dialog")).contains(Json(QStringLiteral("ShowPrev"))));
    }
    // In mode 5 the command answers with a message and must not open the window.
    const CliRun typing = RunCli(QStringLiteral("set mode 5\nmenu mnuPrevious250\n"));
    EXPECT_EQ(typing.Of(QStringLiteral("message")),
              QStringList{Json(QStringLiteral("Please switch to another mode."))});
    EXPECT_TRUE(typing.Of(QStringLiteral("dialog")).isEmpty());
}

TEST(FullScreen, InAndOutAndBeforeASlotIsLoaded) {
    HeadlessApp h;
    h.app->uiText.StoreBuiltInTexts();
    // Leaving full screen restores this client size at 15 twips to the pixel, so 557 by 213 is
    // expected as 8355 by 3195, placed at 0, 0.
    h.app->sources.initialClientWidth = 557;
    h.app->sources.initialClientHeight = 213;
    // A window state other than 0 is needed to see it being kept: it becomes 0 in full screen and
    // has to be 2 again afterwards.
    h.surface.SetWindowState(2);
    h.app->session.titleBase = QStringLiteral("Lexiglide");
    ASSERT_TRUE(RunMenuCommand(*h.app, QStringLiteral("mnuFullScreen")));
    EXPECT_TRUE(h.app->session.fullScreen);
    EXPECT_TRUE(h.surface.IsFullScreen());
    EXPECT_EQ(h.surface.WindowState(), 0);
    // The flag must be down again once the command has returned.
    EXPECT_FALSE(h.app->sources.switchingFullScreen);
    EXPECT_TRUE(FindMenuItem(BuildPopupMenu(*h.app), QStringLiteral("mnuFullScreen"))->checked);
    // A caption set in full screen is held back: the window shows the bare title base, and the new
    // caption appears only when full screen is left.
    SetCaption(*h.app, QStringLiteral("Lexiglide... something"));
    EXPECT_EQ(h.surface.Caption(), QStringLiteral("Lexiglide"));

    RunMenuCommand(*h.app, QStringLiteral("mnuFullScreen"));
    EXPECT_FALSE(h.app->session.fullScreen);
    EXPECT_FALSE(h.surface.IsFullScreen());
    EXPECT_EQ(h.surface.Caption(), QStringLiteral("Lexiglide... something"));
    EXPECT_EQ(h.surface.GeometryTwips(), QRectF(0, 0, 557 * 15, 213 * 15));
    EXPECT_EQ(h.surface.WindowState(), 2);

    // Loading a slot leaves full screen into the normal state; outside it nothing changes.
    RunMenuCommand(*h.app, QStringLiteral("mnuFullScreen"));
    // The window was in state 2 before it went to full screen, yet it ends in state 0, where the
    // menu command would have brought the 2 back.
    RunMenuCommand(*h.app, QStringLiteral("mnuLoadTwo"));
    EXPECT_FALSE(h.app->session.fullScreen);
    EXPECT_FALSE(h.surface.IsFullScreen());
    EXPECT_EQ(h.surface.WindowState(), 0);
    // Outside full screen the same command has to leave the window state alone, so the 2 set here
    // must survive it.
    h.surface.SetWindowState(2);
    RunMenuCommand(*h.app, QStringLiteral("mnuLoadTwo"));
    EXPECT_EQ(h.surface.WindowState(), 2);
}

// The expected list is exact: "One" twice, since the word is drawn again for the new window size,
// and then "two" after Space. The second F11 adds no further `show` line.
TEST(FullScreen, F11RedrawsAtTheNewSizeAndKeepsTheCaption) {
    const CliRun run =
        RunCli(QStringLiteral("set mode 1\nclipboard \"One two\"\nmenu mnuClipboard\nkey F11\n"
                              "key Space\nkey F11\nstate\n"));
    ASSERT_EQ(run.exitCode, 0) << run.errors.toStdString();
    EXPECT_EQ(run.Of(QStringLiteral("show")),
              QStringList({Json(QStringLiteral("One")), Json(QStringLiteral("One")),
                           Json(QStringLiteral("two"))}));
    // In full screen no caption changes; leaving it keeps the caption of the text being read.
    EXPECT_EQ(run.Of(QStringLiteral("caption")),
              QStringList{Json(QStringLiteral("Lexiglide... Clipboard Text"))});
    EXPECT_EQ(run.LastState()[QStringLiteral("caption")].toString(),
              QStringLiteral("Lexiglide... Clipboard Text"));
    EXPECT_FALSE(run.LastState()[QStringLiteral("fullScreen")].toBool());
}

TEST(FullScreen, LeavingItKeepsTheFileNameInTheCaption) {
    QTemporaryDir dir;
    const QString a = dir.filePath(QStringLiteral("first.txt"));
    const QString b = dir.filePath(QStringLiteral("second.txt"));
    WriteFile(a, "One two three");
    WriteFile(b, "Four five six");
    // Full screen and back over a file being read; then a file opened in full screen.
    const CliRun run = RunCli(QStringLiteral("set mode 1\ndrop-files %1\nkey F11\nkey F11\nstate\n"
                                             "key F11\ndrop-files %2\nkey F11\nstate\n")
                                  .arg(Json(a), Json(b)));
    ASSERT_EQ(run.exitCode, 0) << run.errors.toStdString();
    QStringList captions;
    // LastState() would give only the second of the two states, so each state line is parsed here.
    // The first is printed after going in and out over the first file, the second after the other
    // file was opened in full screen and full screen was left.
    for (const QString& state : run.Of(QStringLiteral("state"))) {
        captions.append(
            QJsonDocument::fromJson(state.toUtf8())[QLatin1String("caption")].toString());
    }
    EXPECT_EQ(captions, QStringList({QStringLiteral("Lexiglide... ") + a,
                                     QStringLiteral("Lexiglide... ") + b}))
        << run.All().toStdString();
}

// The first run shows that the window stays open without a click, so the failure in the second
// comes from the press. Inspecting a window that is not open ends the script with exit code 2 and
// an error, which is the outcome wanted here.
TEST(ShowPrevious350, AClickOnTheWindowClosesIt) {
    const CliRun open = RunCli(QStringLiteral("menu mnuPrevious250\ninspect ShowPrev\n"));
    ASSERT_EQ(open.exitCode, 0) << open.errors.toStdString();
    EXPECT_TRUE(open.Of(QStringLiteral("window")).value(0).startsWith(QLatin1String("ShowPrev ")));
    const CliRun closed =
        RunCli(QStringLiteral("menu mnuPrevious250\npress ShowPrev ShowPrev\ninspect ShowPrev\n"));
    EXPECT_EQ(closed.exitCode, 2);
    EXPECT_TRUE(closed.errors.contains(QLatin1String("'ShowPrev' is not open")))
        << closed.errors.toStdString();
}

// A Ctrl+click on a word of the excerpt closes the window and reads on from that whole word.
TEST(ShowPrevious350, ACtrlClickOnAWordReadsOnFromIt) {
    QString text;
    // The 200 words take five characters each with their space, 999 in all once trimmed. The
    // reading position of 995 set below is therefore the start of the last word, w299.
    for (int i = 100; i < 300; ++i) {
        text += QStringLiteral("w%1 ").arg(i);
    }
    const CliRun run =
        RunCli(QStringLiteral("set mode 1\nset displayTime 50\nclipboard ") + Json(text.trimmed()) +
               QStringLiteral("\nmenu mnuClipboard\nset readingPosition 995\n"
                              "menu mnuPrevious250\npress ShowPrev ShowPrev ctrl\n"));
    ASSERT_EQ(run.exitCode, 0) << run.errors.toStdString();
    const QStringList shown = run.Of(QStringLiteral("show"));
    // The first word, then at least two more: the clicked word must not be the last one, so that
    // reading on from it can be seen.
    ASSERT_GE(shown.size(), 3) << run.All().toStdString();
    // The first word is the one shown paused; then a whole word of the last 350 characters
    // (words 230 to 299) and the ones after it in order, to the end.
    const int first = shown[1].mid(2, 3).toInt();
    EXPECT_GE(first, 230);
    EXPECT_LT(first, 299);
    // With a first number of 250, entry 1 must be w250, entry 2 w251 and so on, so a skipped or
    // repeated word fails at its own place.
    for (int i = 1; i < shown.size(); ++i) {
        EXPECT_EQ(shown[i], Json(QStringLiteral("w%1").arg(first + i - 1)));
    }
    // Ending on w299 shows that the run went on to the end of the text instead of pausing at the
    // clicked word.
    EXPECT_EQ(shown.last(), Json(QStringLiteral("w299")));
}
