// SPDX-License-Identifier: GPL-3.0-or-later
#include "Fixtures.h"
#include "TestSupport.h"
#include "TestWebServer.h"
#include "bookmarks/BookmarkFile.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace {

// Reads the bytes as UTF-8. The case tables hold their commands as plain `const char*`, and this
// turns them into strings that `arg` and the comparisons can use.
QString U(const char* utf8) {
    return QString::fromUtf8(utf8);
}

// The bookmark manager worked through the headless driver, with its own program folder.
class BookmarkManager : public testing::Test {
protected:
    QString Path(const char* name) const { return dir.filePath(QString::fromUtf8(name)); }
    QString BookmarkPath() const { return Path("Lexiglide.bkm"); }
    void WriteBookmarks(const QVector<BookmarkRecord>& records) {
        WriteFile(BookmarkPath(), FormatBookmarks(records));
    }
    // A file that cannot be opened gives "(none)" and not an empty array, so a missing bookmark
    // file can be told from one that was saved empty.
    QByteArray Saved() const {
        QFile file(BookmarkPath());
        return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray("(none)");
    }
    // Each call is a separate run of the program, but all runs of one test share `dir`, so
    // bookmarks saved by one run are there for the next. Mode 1 is set ahead of the script; a test
    // that needs another mode sets it again in its own first line, and the later command takes
    // effect.
    CliRun Run(const QString& script) {
        CliOptions options;
        options.programDir = dir.path();
        return RunCli(QStringLiteral("set mode 1\n") + script, options);
    }
    // The controls of each `inspect` of a window, in order.
    static QVector<QJsonObject> Windows(const CliRun& run, const char* window = "frmMoreBook") {
        // Each line is the window's name, a space and a JSON object. The result is empty if the
        // window was never inspected, so callers check the size before they index into it.
        QVector<QJsonObject> out;
        // The space belongs to the prefix: without it a window whose name merely starts with the
        // same letters would match too, and `mid` would cut its line in the wrong place.
        const QString prefix = QString::fromLatin1(window) + QLatin1Char(' ');
        for (const QString& line : run.Of(QStringLiteral("window"))) {
            if (line.startsWith(prefix)) {
                out.append(QJsonDocument::fromJson(line.mid(prefix.size()).toUtf8())
                               .object()[QStringLiteral("controls")]
                               .toObject());
            }
        }
        return out;
    }
    static QStringList Entries(const QJsonObject& controls) {
        QStringList out;
        for (const QJsonValue& v :
             controls[QStringLiteral("List1")][QStringLiteral("value")].toArray()) {
            out.append(v.toString());
        }
        return out;
    }
    static int Selected(const QJsonObject& controls) {
        return controls[QStringLiteral("List1")][QStringLiteral("selected")].toInt();
    }
    // Whether the six buttons that need a selection are enabled, all alike.
    static bool SelectionButtons(const QJsonObject& controls, bool enabled) {
        // A mix of enabled and disabled buttons gives false for either value of `enabled`, so
        // asking for false is not the same as negating the answer for true. A button absent from
        // the JSON reads as disabled.
        for (const char* b :
             {"btnMoveUp", "btnMoveDown", "btnIndent", "btnIndentRemove", "btnLoad", "btnRemove"}) {
            if (controls[QString::fromLatin1(b)][QStringLiteral("enabled")].toBool() != enabled) {
                return false;
            }
        }
        return true;
    }
    // The words shown since the last time the manager opened.
    static QStringList ShownAfterManager(const CliRun& run) {
        // The second word of a line names the event and everything from the third on is its
        // content, here the displayed word in JSON quotes. Each opening of the manager empties the
        // list, so only what followed the last opening is left; if it never opened, every word
        // shown in the run is returned.
        QStringList shown;
        for (const QString& line : run.lines) {
            if (line.contains(QLatin1String(" dialog \"frmMoreBook\""))) {
                shown.clear();
            } else if (line.section(QLatin1Char(' '), 1, 1) == QLatin1String("show")) {
                shown.append(line.section(QLatin1Char(' '), 2));
            }
        }
        return shown;
    }

    // Made anew for each test, since the framework builds a new fixture object every time, and
    // deleted with its contents at the end. A test therefore starts without a bookmark file unless
    // it writes one.
    QTemporaryDir dir;
};

// The fields are the label, the archive, the file and the position. An empty archive means that
// the third field is a path or a web address by itself, as in `kA` and `kC`; in `kB` it names a
// member inside the archive.
const BookmarkRecord kA{U("A"), {}, U("/t/a.txt"), U("1")};
const BookmarkRecord kB{U("B"), U("/t/b.zip"), U("b.txt"), U("2")};
const BookmarkRecord kC{U("C"), {}, U("http://c.example/"), U("3")};

TEST_F(BookmarkManager, ButtonsThatNeedAnEntryFollowTheSelection) {
    // The answer is queued before the button that asks for it is pressed, because the prompt takes
    // its reply from the queue. The four inspections catch the list when empty, with an unselected
    // note, with the note selected, and after its removal.
    const CliRun run = Run(QStringLiteral(
        "key B\ninspect frmMoreBook\nanswer \"Heading\"\npress frmMoreBook btnHeader\n"
        "inspect frmMoreBook\ncontrol frmMoreBook List1 0\ninspect frmMoreBook\n"
        "press frmMoreBook btnRemove\ninspect frmMoreBook\n"));
    ASSERT_EQ(run.exitCode, 0) << run.errors.toStdString();
    const QVector<QJsonObject> w = Windows(run);
    ASSERT_EQ(w.size(), 4);
    EXPECT_TRUE(Entries(w[0]).isEmpty());
    EXPECT_TRUE(SelectionButtons(w[0], false));
    EXPECT_EQ(Entries(w[1]), QStringList{U("Heading")});  // a note is not selected
    EXPECT_TRUE(SelectionButtons(w[1], false));
    EXPECT_TRUE(SelectionButtons(w[2], true));
    EXPECT_TRUE(Entries(w[3]).isEmpty());
    EXPECT_TRUE(SelectionButtons(w[3], false));
    // The space at the end is part of the caption the button must show.
    EXPECT_EQ(w[0][QStringLiteral("btnRemove")][QStringLiteral("text")].toString(), U("Remove "));
}

TEST_F(BookmarkManager, EditingMovesIndentsAndRemovesOnlyTheSelectedEntry) {
    WriteBookmarks({kA, kB, kC});
    // One level of indentation is four spaces at the front of the label. Two presses of Indent
    // give eight, and one press of the opposite button brings it back to these four.
    const QString indented = U("    A");
    // The steps build on each other: each starts from the list and selection the one before it
    // left. The first has no command and records the list as opened. Moves at either end change
    // nothing, and removing an indent from B, which has none, leaves it alone. The new heading
    // goes in above the selected B, which pushes the selection from 0 to 1, so the next Remove
    // takes B and not the heading. Removing the last of three entries moves the selection back to
    // 1.
    const struct {
        const char* commands;
        QStringList entries;
        int selected;
    } steps[] = {
        {"", {U("A"), U("B"), U("C")}, 0},
        {"press frmMoreBook btnMoveUp", {U("A"), U("B"), U("C")}, 0},
        {"press frmMoreBook btnMoveDown", {U("B"), U("A"), U("C")}, 1},
        {"press frmMoreBook btnMoveDown", {U("B"), U("C"), U("A")}, 2},
        {"press frmMoreBook btnMoveDown", {U("B"), U("C"), U("A")}, 2},
        {"press frmMoreBook btnIndent\npress frmMoreBook btnIndent",
         {U("B"), U("C"), U("        A")},
         2},
        {"press frmMoreBook btnIndentRemove", {U("B"), U("C"), indented}, 2},
        {"control frmMoreBook List1 0\npress frmMoreBook btnIndentRemove",
         {U("B"), U("C"), indented},
         0},
        {"answer \"New\"\npress frmMoreBook btnHeader", {U("New"), U("B"), U("C"), indented}, 1},
        {"press frmMoreBook btnRemove", {U("New"), U("C"), indented}, 1},
        {"control frmMoreBook List1 2\npress frmMoreBook btnRemove", {U("New"), U("C")}, 1},
    };
    QString script = QStringLiteral("key B\n");
    for (const auto& s : steps) {
        // An inspection follows each step, so window i belongs to step i.
        script += QString::fromLatin1(s.commands) + QStringLiteral("\ninspect frmMoreBook\n");
    }
    script += QStringLiteral("press frmMoreBook btnExitSave\n");
    const CliRun run = Run(script);
    ASSERT_EQ(run.exitCode, 0) << run.errors.toStdString();
    const QVector<QJsonObject> w = Windows(run);
    // Must hold before the loop, which uses one index for both the windows and the steps.
    ASSERT_EQ(w.size(), std::size(steps));
    for (size_t i = 0; i < std::size(steps); ++i) {
        EXPECT_EQ(Entries(w[i]), steps[i].entries) << steps[i].commands;
        EXPECT_EQ(Selected(w[i]), steps[i].selected) << steps[i].commands;
    }
    // The other entries keep their records whole.
    EXPECT_EQ(Saved(), FormatBookmarks({{U("New"), {}, {}, {}}, kC}));
    EXPECT_TRUE(run.Of(QStringLiteral("question")).isEmpty());
}

TEST_F(BookmarkManager, ClosingAsksToSaveOnlyAfterAChange) {
    // Written unquoted, so that any save shows in the bytes.
    const QByteArray original = "A,,/t/a.txt,1\r\nB,,/t/b.txt,2\r\n";
    // The same two records in the same order as `original`. Only the quoting differs, which is
    // enough to show that a save took place even when no entry moved.
    const QByteArray rewritten =
        FormatBookmarks({{U("A"), {}, U("/t/a.txt"), U("1")}, {U("B"), {}, U("/t/b.txt"), U("2")}});
    // The first entry is selected on opening, so moving it up leaves the order as it was, yet the
    // press still counts as a change and closing asks. Without such a press, even the saving
    // button leaves the file's bytes alone.
    const struct {
        const char* commands;
        bool asked;
        bool saved;
    } cases[] = {
        {"press frmMoreBook btnMoveUp\nanswer yes\nclose frmMoreBook", true, true},
        {"press frmMoreBook btnMoveUp\nanswer no\nclose frmMoreBook", true, false},
        {"press frmMoreBook btnMoveUp\npress frmMoreBook btnExitSave", false, true},
        {"press frmMoreBook btnMoveUp\npress frmMoreBook btnExitNoSave", false, false},
        {"press frmMoreBook btnExitSave", false, false},
        {"close frmMoreBook", false, false},
    };
    for (const auto& c : cases) {
        // The index comes from the distance of `c` to the start of the array, so a failure can be
        // matched to its row in the table.
        SCOPED_TRACE(testing::Message() << "case " << (&c - &*std::begin(cases)));
        // Put back for every case, because an earlier one may have rewritten it.
        WriteFile(BookmarkPath(), original);
        const CliRun run = Run(QStringLiteral("key B\n%1\nstate\n").arg(U(c.commands)));
        ASSERT_EQ(run.exitCode, 0) << c.commands << run.errors.toStdString();
        // Compares the whole list of questions, so a second prompt or one with other words fails
        // as well.
        EXPECT_EQ(run.Of(QStringLiteral("question")),
                  c.asked ? QStringList{Json(U("Do you want to save changes?"))} : QStringList())
            << c.commands;
        EXPECT_EQ(Saved(), c.saved ? rewritten : original) << c.commands;
    }
}

TEST_F(BookmarkManager, EachKindOfTextIsBookmarkedAndResumedWhereItWas) {
    TestWebServer server;
    ASSERT_GT(server.Port(), 0) << server.Errors().toStdString();
    WriteFile(Path("a.txt"), "One two three four five six.");
    WriteFile(Path("other.txt"), "Something else entirely.");
    WriteFile(Path("two\nlines.txt"), "One two three four five six.");
    ASSERT_TRUE(MakeZip(Path("books.zip"), {{U("b.txt"), "Red green blue cyan magenta."}}));
    const QString page = server.Base() + U("/words.html");
    // Positions count characters from 0. In "One two three four five six." the first three words
    // and their spaces take 4 + 4 + 6 = 14, so the fourth word starts at 14; in the archive's text
    // "Red green blue " takes 4 + 6 + 5 = 15, where "cyan" starts. The proposed label joins the
    // short name and that position, while the record keeps the full path. `Json` quotes each path,
    // so a line break in a name does not end the script's line.
    const struct {
        const char* what;
        QString open;
        QString proposed;
        BookmarkRecord record;
        QString caption;
    } cases[] = {
        {"file",
         U("drop-files %1").arg(Json(Path("a.txt"))),
         U("a.txt at 14"),
         {U("a.txt at 14"), {}, Path("a.txt"), U("14")},
         U("Lexiglide... ") + Path("a.txt")},
        {"file whose name holds a line break",
         U("drop-files %1").arg(Json(Path("two\nlines.txt"))),
         U("two\nlines.txt at 14"),
         {U("two\nlines.txt at 14"), {}, Path("two\nlines.txt"), U("14")},
         U("Lexiglide... ") + Path("two\nlines.txt")},
        {"archive member",
         U("drop-files %1").arg(Json(Path("books.zip"))),
         U("books.zip>>b.txt at 15"),
         {U("books.zip>>b.txt at 15"), Path("books.zip"), U("b.txt"), U("15")},
         U("Lexiglide... ") + Path("books.zip") + U(">>b.txt")},
        {"web page",
         U("key U\ncontrol frmOpenUrl Text1 %1\npress frmOpenUrl btnOpen").arg(Json(page)),
         U("words.html at 19"),
         {U("words.html at 19"), {}, page, U("19")},
         U("Lexiglide ") + page},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << "case " << (&c - &*std::begin(cases)));
        // Add appends to whatever the file already holds, and the check below expects exactly one
        // record.
        QFile::remove(BookmarkPath());
        // Three more units, a bookmark there, another text, and the bookmark again. A download
        // lets due input through, so what follows it waits for its end.
        const CliRun run = Run(
            c.open + U("\nat 1 key Space\nkey Space\nkey Space\nkey B\npress frmMoreBook btnAdd\n"
                       "inspect frmBookmarkName\npress frmBookmarkName btnOK\n"
                       "press frmMoreBook btnExitSave\ndrop-files %1\nkey B\n"
                       "press frmMoreBook btnLoad\nat 2 state\n")
                         .arg(Json(Path("other.txt"))));
        ASSERT_EQ(run.exitCode, 0) << c.what << run.errors.toStdString();
        const QVector<QJsonObject> name = Windows(run, "frmBookmarkName");
        // The prompt was inspected before OK was pressed, so this is the label as the program
        // proposed it.
        ASSERT_EQ(name.size(), 1) << c.what;
        EXPECT_EQ(name[0][QStringLiteral("Text1")][QStringLiteral("text")].toString().toStdString(),
                  c.proposed.toStdString())
            << c.what;
        // Parsed and not compared as bytes, so the check covers the fields, including a path that
        // has a line break inside its quotes.
        EXPECT_EQ(ParseBookmarks(Saved()), QVector<BookmarkRecord>{c.record}) << c.what;
        // The word on display when the bookmark was made is shown again, paused.
        QStringList before = run.Of(QStringLiteral("show"));
        // The script opens the manager twice, and only what came after the second opening counts
        // here. One word and no more means that loading displays the place and does not read on
        // from it.
        const QStringList after = ShownAfterManager(run);
        ASSERT_EQ(after.size(), 1) << c.what << run.All().toStdString();
        // Index 3 is the fourth word shown in the run: the first of the text and then one for each
        // of the three key presses.
        EXPECT_EQ(after[0], before[3]) << c.what;
        const QJsonObject state = run.LastState();
        EXPECT_EQ(state[QStringLiteral("caption")].toString(), c.caption) << c.what;
        EXPECT_TRUE(state[QStringLiteral("stopRequested")].toBool()) << c.what;
        EXPECT_TRUE(run.Of(QStringLiteral("message")).isEmpty()) << c.what;
    }
}

TEST_F(BookmarkManager, MemberInAFolderOfTheArchiveIsFoundByItsName) {
    // The other member comes first in the archive, so taking the first one found would show the
    // wrong text.
    ASSERT_TRUE(MakeZip(Path("deep.zip"), {{U("docs/other.txt"), "Not this one."},
                                           {U("docs/c.txt"), "Alpha beta gamma."}}));
    // The bookmark names the member without its folder, though the archive stores it as
    // docs/c.txt. "Alpha " takes six characters, so position 6 is the start of "beta".
    WriteBookmarks({{U("deep"), Path("deep.zip"), U("c.txt"), U("6")}});
    const CliRun run = Run(QStringLiteral("key B\npress frmMoreBook btnLoad\nstate\n"));
    ASSERT_EQ(run.exitCode, 0) << run.errors.toStdString();
    EXPECT_EQ(ShownAfterManager(run), QStringList{Json(U("beta"))});
    // The caption gives the member's full name in the archive, folder included, and not the
    // shorter one from the bookmark.
    EXPECT_EQ(run.LastState()[QStringLiteral("caption")].toString(),
              U("Lexiglide... ") + Path("deep.zip") + U(">>docs/c.txt"));
    // The extracted copy is gone again.
    EXPECT_EQ(QDir(dir.path()).entryList({QStringLiteral("~*")}, QDir::AllEntries), QStringList());
}

TEST_F(BookmarkManager, TextWithoutAFileIsSavedFirstEveryTime) {
    // The script answers the save dialog with "kept", without an extension; the file written and
    // bookmarked is kept.txt.
    const QString saved = Path("kept.txt");
    const CliRun run =
        Run(QStringLiteral("clipboard \"Words from the clipboard\"\nkey V ctrl\nkey B\n"
                           "answer cancel\npress frmMoreBook btnAdd\ninspect frmMoreBook\n"
                           "answer %1\nanswer \"Kept\"\npress frmMoreBook btnAdd\n"
                           "answer cancel\npress frmMoreBook btnAdd\ninspect frmMoreBook\n"
                           "press frmMoreBook btnExitSave\n")
                .arg(Json(Path("kept"))));
    ASSERT_EQ(run.exitCode, 0) << run.errors.toStdString();
    // One dialog for each of the three presses of Add. The third comes after the text was already
    // saved once, and it is asked for again all the same; cancelling it adds no second entry.
    EXPECT_EQ(run.Of(QStringLiteral("dialog")).count(Json(U("save-file"))), 3);
    const QVector<QJsonObject> w = Windows(run);
    ASSERT_EQ(w.size(), 2);
    EXPECT_TRUE(Entries(w[0]).isEmpty());  // cancelled: nothing added
    EXPECT_EQ(Entries(w[1]), QStringList{U("Kept")});
    // The position is 0 because no key moved the text on from its first word.
    EXPECT_EQ(ParseBookmarks(Saved()), (QVector<BookmarkRecord>{{U("Kept"), {}, saved, U("0")}}));
    QFile file(saved);
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    // The written file ends in a line break that the clipboard text did not have.
    EXPECT_EQ(file.readAll(), QByteArray("Words from the clipboard\r\n"));
}

TEST_F(BookmarkManager, NameWithQuotesAndCommasIsKept) {
    WriteFile(Path("a.txt"), "Some text.");
    const QString name = U("He said \"go\", so \"\" we went");
    // The form of `arg` with two strings fills both places in one pass, so a percent sign and
    // digit inside the path would not be taken for a place to fill with the name.
    const CliRun run =
        Run(QStringLiteral("drop-files %1\nkey B\nanswer %2\npress frmMoreBook btnAdd\n"
                           "press frmMoreBook btnExitSave\nkey B\ninspect frmMoreBook\n")
                .arg(Json(Path("a.txt")), Json(name)));
    ASSERT_EQ(run.exitCode, 0) << run.errors.toStdString();
    const QVector<QJsonObject> w = Windows(run);
    ASSERT_EQ(w.size(), 1);
    // This list comes from the second opening, so the name has been through both writing and
    // reading.
    EXPECT_EQ(Entries(w[0]), QStringList{name});
    // A quote inside a field is written as two: "go" gets doubled quotes on each side, and the
    // empty pair becomes four in a row. The comma needs nothing more than the quotes around the
    // field.
    EXPECT_TRUE(Saved().startsWith("\"He said \"\"go\"\", so \"\"\"\" we went\","));
}

TEST_F(BookmarkManager, BookmarksThatCannotBeLoadedSaySoAndChangeNothing) {
    TestWebServer server;
    ASSERT_GT(server.Port(), 0) << server.Errors().toStdString();
    WriteFile(Path("current.txt"), "Current words here.");
    WriteFile(Path("short.txt"), "Tiny text.");
    ASSERT_TRUE(MakeZip(Path("books.zip"), {{U("b.txt"), "Red green."}}));
    // Each record has one thing wrong with it, and the files it otherwise needs are there:
    // short.txt exists, so "12a" and "-4" fail for the position alone. For the damaged archive a
    // plain text file stands in the archive's field. `staysOpen` is true where the failure leaves
    // the manager on screen, and false for a missing file or page, which is reported with the
    // manager already closed.
    const struct {
        const char* what;
        BookmarkRecord record;
        QString message;  // empty: none
        bool staysOpen;
    } cases[] = {
        {"note",
         {U("Heading"), {}, {}, {}},
         U("This is a header. Nothing is bookmarked here."),
         true},
        {"position not a number",
         {U("x"), {}, Path("short.txt"), U("12a")},
         U("Problem with bookmark. Lexiglide.bkm is probably corrupt."),
         true},
        {"negative position",
         {U("x"), {}, Path("short.txt"), U("-4")},
         U("Problem with bookmark. Lexiglide.bkm is probably corrupt."),
         true},
        {"archive gone",
         {U("x"), Path("gone.zip"), U("b.txt"), U("1")},
         Path("gone.zip") + U(" not found"),
         true},
        {"member gone",
         {U("x"), Path("books.zip"), U("c.txt"), U("1")},
         Path("books.zip") + U(" holds no c.txt"),
         true},
        {"archive damaged",
         {U("x"), Path("short.txt"), U("c.txt"), U("1")},
         U("Could not unzip ") + Path("short.txt"),
         true},
        {"file gone", {U("x"), {}, Path("gone.txt"), U("1")}, U("Couldn't Open gone.txt"), false},
        {"address fails",
         {U("x"), {}, server.Base() + U("/missing.html"), U("1")},
         U("Couldn't download ") + server.Base() + U("/missing.html."),
         false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << "case " << (&c - &*std::begin(cases)));
        WriteBookmarks({c.record});
        const CliRun run =
            Run(QStringLiteral("drop-files %1\nstate\nkey B\npress frmMoreBook btnLoad\n"
                               "at 1 state\ninspect frmMoreBook\n")
                    .arg(Json(Path("current.txt"))));
        // Exactly one message: a failed load must not be reported a second time by a later step.
        EXPECT_EQ(run.Of(QStringLiteral("message")), QStringList{Json(c.message)}) << c.what;
        // The state taken after the attempt. The first one in the script was taken before the
        // manager opened and serves as the comparison below.
        const QJsonObject state = run.LastState();
        EXPECT_EQ(state[QStringLiteral("currentText")].toString(), U("Current words here."))
            << c.what;
        EXPECT_FALSE(state[QStringLiteral("keepPosition")].toBool()) << c.what;
        // The text still on screen keeps its file, its place and whether it has a file.
        const QJsonObject before =
            QJsonDocument::fromJson(run.Of(QStringLiteral("state")).value(0).toUtf8()).object();
        for (const char* field :
             {"currentFilePath", "archivePath", "readingPosition", "textHasFile"}) {
            // Compared with the earlier state and not with fixed values, so the check holds for
            // both kinds of failure. A load that set the path or position before it knew the text
            // could be opened would fail here.
            EXPECT_EQ(state[QLatin1String(field)], before[QLatin1String(field)])
                << c.what << " " << field;
        }
        if (c.staysOpen) {
            ASSERT_EQ(run.exitCode, 0) << c.what << run.errors.toStdString();
            EXPECT_EQ(state[QStringLiteral("currentFilePath")].toString(), Path("current.txt"))
                << c.what;
            EXPECT_EQ(state[QStringLiteral("archivePath")].toString(), QString()) << c.what;
            const QVector<QJsonObject> w = Windows(run);
            ASSERT_EQ(w.size(), 1) << c.what;
            // The entry is still selected, so another load can be tried at once.
            EXPECT_TRUE(w[0][QStringLiteral("btnLoad")][QStringLiteral("enabled")].toBool());
        } else {
            // The script ends with an inspection of the manager, and that command fails when the
            // window is gone. The exit code and the error text together show that it closed, and
            // that the run did not stop for some other reason.
            EXPECT_EQ(run.exitCode, 2) << c.what;  // the manager closed: nothing to inspect
            EXPECT_TRUE(run.errors.contains(U("is not open"))) << c.what;
        }
        // Loading only reads the list; the record stays in the file even when it leads nowhere.
        EXPECT_EQ(ParseBookmarks(Saved()), QVector<BookmarkRecord>{c.record}) << c.what;
    }
}

TEST_F(BookmarkManager, PositionPastTheEndOfTheTextEndsItInPeace) {
    WriteFile(Path("short.txt"), "Tiny text.");
    // The text has 10 characters, so 5000 lies far outside it.
    WriteBookmarks({{U("x"), {}, Path("short.txt"), U("5000")}});
    for (const char* mode : {"1", "2", "3", "4"}) {
        // The mode set here comes after the one `Run` puts first, so it is the one in force. The
        // key press after loading asks for more text from a place where there is none, in each of
        // the four modes.
        const CliRun run =
            Run(QStringLiteral("set mode %1\nkey B\npress frmMoreBook btnLoad\nkey Space\nstate\n")
                    .arg(QString::fromLatin1(mode)));
        ASSERT_EQ(run.exitCode, 0) << mode << run.errors.toStdString();
        const QJsonObject state = run.LastState();
        EXPECT_EQ(state[QStringLiteral("currentText")].toString(), U("Tiny text.")) << mode;
        EXPECT_TRUE(run.Of(QStringLiteral("message")).isEmpty()) << mode;
    }
}

TEST_F(BookmarkManager, RightButtonOnLoadOpensAnotherMemberOfTheArchiveFromItsStart) {
    // Both members have different first words, so the word shown tells which one was opened and
    // where.
    ASSERT_TRUE(MakeZip(Path("two.zip"), {{U("one.txt"), "First member words."},
                                          {U("two.txt"), "Second member words."}}));
    WriteFile(Path("plain.txt"), "Plain.");
    // Position 7 in the second member is the start of "member". Showing "Second" instead proves
    // that the old position is not carried over to the newly chosen text.
    WriteBookmarks({{U("one"), Path("two.zip"), U("one.txt"), U("7")},
                    {U("plain"), {}, Path("plain.txt"), U("1")}});
    const CliRun run =
        Run(QStringLiteral("key B\ncontrol frmMoreBook List1 1\npress frmMoreBook btnLoad right\n"
                           "inspect frmMoreBook\ncontrol frmMoreBook List1 0\nanswer \"two.txt\"\n"
                           "press frmMoreBook btnLoad right\nstate\n"));
    ASSERT_EQ(run.exitCode, 0) << run.errors.toStdString();
    // The inspection comes between the two presses, so it also shows that the first press left the
    // manager open.
    EXPECT_EQ(Windows(run).size(), 1);  // the plain file's bookmark has no other member
    // Two presses with the right button but one choice of member: the plain file's bookmark did
    // not ask.
    EXPECT_EQ(run.Of(QStringLiteral("dialog")).count(Json(U("frmUnzip"))), 1);
    EXPECT_EQ(ShownAfterManager(run), QStringList{Json(U("Second"))});
    EXPECT_EQ(run.LastState()[QStringLiteral("currentText")].toString(), U("Second member words."));
}

TEST_F(BookmarkManager, DamagedFileShowsWhatCouldBeReadAndKeepsTheRestInItsPlace) {
    // The length 13 is given because the garbage starts with a zero byte, which would otherwise
    // end the string at once. It is 3 odd bytes, 8 for " garbage" and 2 for the line end. The last
    // line has an open quote and no line end.
    WriteFile(BookmarkPath(),
              "\"A\",\"\",\"/t/a.txt\",\"1\"\r\n"
              "\"broken\",\"\r\n" +
                  QByteArray("\x00\x01\xff garbage\r\n", 13) +
                  "\"B\",\"/t/b.zip\",\"b.txt\",\"2\"\r\n"
                  "\"unterminated,\"\",\"");
    const CliRun run =
        Run(QStringLiteral("key B\ninspect frmMoreBook\npress frmMoreBook btnMoveDown\npress "
                           "frmMoreBook btnExitSave\n"));
    ASSERT_EQ(run.exitCode, 0) << run.errors.toStdString();
    const QVector<QJsonObject> w = Windows(run);
    ASSERT_EQ(w.size(), 1);
    // A is selected on opening and moves below B. In the saved file the broken lines therefore
    // come first, since they go with B, then B and A, and the unterminated line stays last and
    // gains a line end. Byte FF becomes the two bytes C3 BF in UTF-8, which is why 13 bytes turn
    // into 14.
    EXPECT_EQ(Entries(w[0]), (QStringList{U("A"), U("B")}));
    // The damaged lines stay above the entry that followed them; the text was read as
    // Windows-1252 and is written as UTF-8.
    EXPECT_EQ(Saved(), "\"broken\",\"\r\n" + QByteArray("\x00\x01\xc3\xbf garbage\r\n", 14) +
                           FormatBookmarks({kB, kA}) + "\"unterminated,\"\",\"\r\n");
}

// A file larger than the read cap is never written anew from its first part: saving is refused
// with the reason, the window and its edits stay, and the file is as it was.
TEST_F(BookmarkManager, FileReadOnlyInPartIsNeverWrittenOver) {
    // Long labels, so that the list stays short.
    const QByteArray line = FormatBookmarks({{QString(4000, u'L'), {}, U("/t/a.txt"), U("1")}});
    // The division rounds down by less than one line, so the ten extra lines put the file at least
    // nine whole lines past the cap.
    WriteFile(BookmarkPath(), line.repeated(kMaxBookmarkFileBytes / line.size() + 10));
    const QByteArray original = Saved();
    const CliRun run =
        Run(QStringLiteral("key B\npress frmMoreBook btnMoveDown\npress frmMoreBook btnExitSave\n"
                           "inspect frmMoreBook\nanswer no\nclose frmMoreBook\n"));
    ASSERT_EQ(run.exitCode, 0) << run.errors.toStdString();
    EXPECT_EQ(run.Of(QStringLiteral("message")),
              QStringList{Json(QStringLiteral("Error Saving: ") + BookmarkPath() +
                               U("\nIt holds more than 16 MiB and only its first 16 MiB were "
                                 "read: writing it anew would lose the bookmarks after them."))});
    EXPECT_EQ(Windows(run).size(), 1);  // still open after Save and Exit
    // The question comes from the closing at the end: the refused save did not mark the edits as
    // saved.
    EXPECT_EQ(run.Of(QStringLiteral("question")).size(), 1);
    EXPECT_EQ(Saved(), original);
}

TEST_F(BookmarkManager, FileThatCannotBeWrittenKeepsTheWindowOpen) {
    WriteBookmarks({kA, kB});
    const QByteArray original = Saved();
    // Leaves only the right to read, so the list can be loaded but the save is turned away.
    QFile::setPermissions(BookmarkPath(), QFileDevice::ReadOwner | QFileDevice::ReadUser);
    const CliRun run =
        Run(QStringLiteral("key B\npress frmMoreBook btnMoveDown\npress frmMoreBook btnExitSave\n"
                           "inspect frmMoreBook\nanswer no\nclose frmMoreBook\n"));
    ASSERT_EQ(run.exitCode, 0) << run.errors.toStdString();
    // The reason is given on a second line of the same message, and the first names the file
    // without its folder.
    EXPECT_EQ(run.Of(QStringLiteral("message")),
              QStringList{Json(U("Error Saving: Lexiglide.bkm may be read-only\n"
                                 "The file is read-only."))});
    const QVector<QJsonObject> w = Windows(run);
    ASSERT_EQ(w.size(), 1);
    EXPECT_EQ(Entries(w[0]), (QStringList{U("B"), U("A")}));  // the edits are still there
    // Closing again asks again, and No leaves without saving.
    EXPECT_EQ(run.Of(QStringLiteral("question")).size(), 1);
    EXPECT_EQ(Saved(), original);
}

TEST_F(BookmarkManager, QueuedAnswerLoadsTheBookmarkOfThatName) {
    WriteFile(Path("a.txt"), "First file.");
    WriteFile(Path("b.txt"), "Second file here.");
    WriteBookmarks({{U("A"), {}, Path("a.txt"), U("0")}, {U("B"), {}, Path("b.txt"), U("7")}});
    // Each answer is queued before the key that opens the manager. The first picks the entry with
    // the label "B" and loads it; the second closes the manager without a choice.
    const CliRun run = Run(QStringLiteral("answer \"B\"\nkey B\nstate\nanswer cancel\nkey B\n"));
    ASSERT_EQ(run.exitCode, 0) << run.errors.toStdString();
    EXPECT_EQ(ShownAfterManager(run), QStringList());  // the second opening loads nothing
    // Over both openings just one word was shown. "Second " takes seven characters, so position 7
    // gives "file".
    EXPECT_EQ(run.Of(QStringLiteral("show")), QStringList{Json(U("file"))});
    EXPECT_EQ(run.LastState()[QStringLiteral("currentText")].toString(), U("Second file here."));
}

TEST_F(BookmarkManager, MenuRefusesWhileTypingButTheKeyOpensInAnyMode) {
    // The menu belongs to the right click, so the click must come before the choice from it.
    const CliRun menu = Run(QStringLiteral("set mode 5\nclick right 5 5\nmenu mnuBookmarks\n"));
    ASSERT_EQ(menu.exitCode, 0) << menu.errors.toStdString();
    EXPECT_EQ(menu.Of(QStringLiteral("message")),
              QStringList{Json(U("Please switch to another mode."))});
    EXPECT_FALSE(menu.Of(QStringLiteral("dialog")).contains(Json(U("frmMoreBook"))));
    // The same mode as above, so the only difference between the two runs is the way the manager
    // is asked for.
    const CliRun key = Run(QStringLiteral("set mode 5\nkey B\n"));
    EXPECT_TRUE(key.Of(QStringLiteral("dialog")).contains(Json(U("frmMoreBook"))));
    // This run stays in mode 1, where the menu does open the manager. No text was loaded, so Add
    // has nothing to point at and says so.
    const CliRun nothing =
        Run(QStringLiteral("click right 5 5\nmenu mnuBookmarks\n"
                           "press frmMoreBook btnAdd\n"));
    EXPECT_EQ(nothing.Of(QStringLiteral("message")), QStringList{Json(U("Nothing to bookmark"))});
}

}  // namespace
