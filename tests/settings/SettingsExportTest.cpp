// SPDX-License-Identifier: GPL-3.0-or-later
#include "AppState.h"
#include "Fixtures.h"
#include "HeadlessApp.h"
#include "TestSupport.h"
#include "settings/SettingsExport.h"
#include "sources/SettingsImport.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <sys/stat.h>

namespace {

// Checks that the settings go out as one line of 90 comma-separated items ended by CRLF, and that
// such a line is taken in again. ExportItems takes a line apart and Record builds one; rows count
// from 1, so row n is index n - 1 of the split list, which is cut at every comma, quoted ones
// included. The first tests call ExportSettings and ImportSettings on a HeadlessApp, with the path
// queued as an answer or set as the current file. Later ones run whole scripts with RunCli and
// look at the words shown and the last state.
QStringList ExportItems(const QByteArray& bytes) {
    // EXPECT and not ASSERT, because ASSERT returns without a value and would not compile in a
    // function that returns a list. It does not stop the code below, so callers have to pass at
    // least the two bytes that are chopped off.
    EXPECT_TRUE(bytes.endsWith("\r\n"));
    EXPECT_EQ(bytes.count("\r\n"), 1);
    return QString::fromUtf8(bytes.chopped(2)).split(QLatin1Char(','));
}

// A record of 90 items with the given ones set; the others empty.
QByteArray Record(const QMap<int, QByteArray>& items) {
    QByteArrayList list;
    // A row missing from the map gives an empty array and still takes its place, so each given
    // item lands in its own row.
    for (int row = 1; row <= 90; ++row) {
        list.append(items.value(row));
    }
    return list.join(',') + "\r\n";
}

}  // namespace

// Right after start: texts quoted, numbers bare with a period whatever the locale, booleans
// marked, rows without a field empty.
TEST(SettingsExport, TheDefaultsAreWrittenByType) {
    HeadlessApp h;
    // German writes 1.1 as 1,1. A number written by the locale would add a comma, and the split
    // would give more than 90 items.
    h.app->numberLocale = QLocale(QLocale::German, QLocale::Germany);
    const QStringList items = ExportItems(ExportRecordBytes(*h.app));
    ASSERT_EQ(items.size(), 90);
    // Row 1 is a colour as red + 256 * green + 65536 * blue: the default 0, 128, 192 gives 32768 +
    // 12582912 = 12615680. The pause multipliers begin with entry 1 at row 31, so the 1.1 in row
    // 35 is entry 5.
    const struct {
        int row;
        const char* item;
    } cases[] = {
        {1, "12615680"}, {3, "200"},   {6, "\"Tahoma\""}, {10, "540"},     {13, "8355"},
        {15, ""},        {17, "\"\""}, {18, "0"},         {19, "#FALSE#"}, {22, ""},
        {35, "1.1"},     {53, "3"},    {66, "#FALSE#"},   {75, ""},        {90, ""},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << "case " << (&c - &*std::begin(cases)));
        EXPECT_EQ(items[c.row - 1], QString::fromLatin1(c.item)) << "row " << c.row;
    }
}

// Every type goes out and comes back, also into a program whose numbers use a decimal comma.
TEST(SettingsExport, RoundTripsEveryType) {
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("mine.set"));
    Settings written;
    {
        HeadlessApp h;
        Settings& s = h.app->settings;
        s.backColor = Rgb(1, 2, 3);
        s.textColor = Rgb(250, 251, 252);
        s.displayTime = 1500;
        s.mode = 2;
        s.fontSize = 40;
        s.fontName = QStringLiteral("Serif, \"Bold\" Ünïcode");
        s.groupLength = 33;
        s.windowState = 0;
        // The window's place is given to the surface and not to the settings, which is why the
        // four window fields are filled in by hand further down: left 150, top 300, width 9000.5,
        // height 6000.
        h.surface.SetGeometryTwips(QRectF(150, 300, 9000.5, 6000));
        s.cycleContinuously = 1;
        s.flashCardWrapped = true;
        s.emptyClipboardOnExit = 1;
        s.fillWindowStep = 7;
        s.doNotShowLinks = 1;
        s.teletypeByWord = 1;
        s.voiceIndex = 2;
        s.observeNewLines = 1;
        s.pauseMultipliers.entry[5] = 2.5;
        s.pauseMultipliers.entry[23] = 0.25;
        s.showPauseLength = 1;
        s.lastFolder = QStringLiteral("/books/");
        s.autoScrollTime = 7000;
        s.printFontName = QStringLiteral("Mono");
        s.printFontSize = 30;
        s.textAreaBottom = 450;
        s.textAreaRight = 700;
        s.useTextArea = true;
        s.oneWordPerLineLeft = 1;
        s.flashWords = 1;
        s.blankTime = 333;
        s.searchResultOrder = 4;
        s.searchMatchCase = QStringLiteral("1");
        // The export asks for its path, so the answer has to be queued before the call.
        h.answers.Push(path);
        ExportSettings(*h.app);
        EXPECT_TRUE(h.Of(QStringLiteral("message")).isEmpty());
        written = s;
        // Double quotes enclose a text in the record, so the export writes single ones inside it,
        // and the name does not come back exactly as it was set.
        written.fontName.replace(QLatin1Char('"'), QLatin1Char('\''));
        written.windowTop = 300;
        written.windowLeft = 150;
        written.windowHeight = 6000;
        written.windowWidth = 9000.5;
    }
    const QByteArray bytes = ReadAll(path);
    // C3 9C and C3 AF are Ü and ï in UTF-8. The literal is split after AF because the c of "code"
    // is a hex digit and would be read as part of the escape.
    EXPECT_TRUE(
        bytes.contains("\"Serif, 'Bold' \xC3\x9Cn\xC3\xAF"
                       "code\""));

    HeadlessApp h;
    // The file holds 2.5 with a period; an import that read bare numbers by the German locale
    // would not get 2.5 back.
    h.app->numberLocale = QLocale(QLocale::German, QLocale::Germany);
    h.app->session.currentFilePath = path;
    ImportSettings(*h.app, OpenImportedText);
    EXPECT_TRUE(h.Of(QStringLiteral("message")).isEmpty()) << h.log.join('\n').toStdString();
    // A reference into the app: the fields set through it below are part of what the second export
    // writes, so they must be set before ExportRecordBytes is called.
    Settings& got = h.app->settings;
    // Fields an import does not carry.
    got.slotName = written.slotName;
    got.textFilePath = written.textFilePath;
    got.textPosition = written.textPosition;
    got.textArchivePath = written.textArchivePath;
    got.autoScroll = written.autoScroll;
    got.typingActive = written.typingActive;
    const QStringList a = ExportItems(ExportRecordBytes(*h.app));
    EXPECT_EQ(got.fontName, written.fontName);
    EXPECT_EQ(got.pauseMultipliers, written.pauseMultipliers);
    EXPECT_EQ(got.windowWidth, written.windowWidth);
    EXPECT_EQ(got.lastFolder, written.lastFolder);
    EXPECT_EQ(got.searchMatchCase, written.searchMatchCase);
    // The import has to move the window itself, not only fill in the settings.
    EXPECT_EQ(h.surface.GeometryTwips(), QRectF(150, 300, 9000.5, 6000));
    for (int row = 1; row <= 90; ++row) {
        if (row != 17 && row != 18 && row != 21) {
            EXPECT_EQ(a[row - 1], ExportItems(bytes)[row - 1]) << "row " << row;
        }
    }
}

// Files that hold no export: nothing is applied but the multipliers read before the fault.
TEST(SettingsExport, DamagedFilesSayNoSettingsFound) {
    // In textFirst row 1 is a text where a colour is due, yet rows 31 and 35 still arrive as
    // entries 1 and 5; the quoted "2,5" is read as 2.5 under the German locale. In badMode rows 1
    // to 3 are usable and row 4, the mode, is at fault.
    QMap<int, QByteArray> textFirst{{1, "\"blue\""}, {31, "4"}, {35, "\"2,5\""}};
    QMap<int, QByteArray> badMode{{1, "255"}, {2, "65280"}, {3, "5000"}, {4, "\"many\""}};
    // The expected values show how far each import got. With a bad mode, the colour 255 and the
    // display time are already applied when row 4 stops it, the 5000 limited to 2000. The other
    // cases keep the colour 0, 128, 192 and the time 200.
    const struct {
        const char* name;
        QByteArray bytes;
        int backColor;
        double entry1;
        double entry5;
        int displayTime;
    } cases[] = {
        {"a plain text", "Dear diary, today I read\r\nand read.\r\n", Rgb(0, 128, 192), 1, 1.1,
         200},
        {"a text first", Record(textFirst), Rgb(0, 128, 192), 4, 2.5, 200},
        {"an empty first item", Record({{31, "7"}}), Rgb(0, 128, 192), 7, 1.1, 200},
        {"a text for the mode", Record(badMode), 255, 1, 1.1, 2000},
        {"nothing", "", Rgb(0, 128, 192), 1, 1.1, 200},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << "case " << (&c - &*std::begin(cases)));
        QTemporaryDir dir;
        const QString path = dir.filePath(QStringLiteral("diary.set"));
        WriteFile(path, c.bytes);
        HeadlessApp h;
        h.app->numberLocale = QLocale(QLocale::German, QLocale::Germany);
        h.app->session.currentFilePath = path;
        ImportSettings(*h.app, OpenImportedText);
        EXPECT_EQ(h.Of(QStringLiteral("message")),
                  QStringList{Json(QStringLiteral("No Settings Found"))})
            << c.name;
        const Settings& s = h.app->settings;
        EXPECT_EQ(s.backColor, c.backColor) << c.name;
        EXPECT_EQ(s.pauseMultipliers.entry[1], c.entry1) << c.name;
        EXPECT_EQ(s.pauseMultipliers.entry[5], c.entry5) << c.name;
        EXPECT_EQ(s.displayTime, c.displayTime) << c.name;
        EXPECT_EQ(s.mode, 4) << c.name;
    }
}

TEST(SettingsExport, WindowsCodePageFilesAreRead) {
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("old.set"));
    // The byte C4 followed by a plain r is not valid UTF-8; in Windows-1252 it is Ä. The many rows
    // left empty must not stop the import.
    WriteFile(path, Record({{1, "255"},
                            {2, "0"},
                            {3, "300"},
                            {4, "1"},
                            {5, "20"},
                            {6, "\"\xC4rial\""},
                            {7, "2"},
                            {8, "20"},
                            {9, "2"},
                            {19, "#TRUE#"}}));
    HeadlessApp h;
    h.app->session.currentFilePath = path;
    ImportSettings(*h.app, OpenImportedText);
    EXPECT_TRUE(h.Of(QStringLiteral("message")).isEmpty());
    EXPECT_EQ(h.app->settings.fontName, QStringLiteral("Ärial"));
    EXPECT_TRUE(h.app->settings.flashCardWrapped);
    EXPECT_EQ(h.app->settings.fillWindowStep, 3);  // an empty step gives 3
}

TEST(SettingsExport, AFailedWriteIsReported) {
    QTemporaryDir dir;
    HeadlessApp h;
    h.answers.Push(dir.filePath(QStringLiteral("no/such/folder/x.set")));
    ExportSettings(*h.app);
    const QStringList messages = h.Of(QStringLiteral("message"));
    ASSERT_EQ(messages.size(), 1);
    EXPECT_TRUE(messages[0].contains(QLatin1String("could not be exported")))
        << messages[0].toStdString();
}

// An export chosen onto a FIFO, or a link to one, is refused and the FIFO stays.
TEST(SettingsExport, AnExportOntoWhatIsNoRegularFileIsRefused) {
    QTemporaryDir dir;
    const QString pipe = dir.filePath(QStringLiteral("pipe.set"));
    // Nobody reads from this FIFO, so an export that simply opened it for writing would normally
    // block and never report.
    ASSERT_EQ(::mkfifo(QFile::encodeName(pipe).constData(), 0600), 0);
    const QString link = dir.filePath(QStringLiteral("link.set"));
    ASSERT_TRUE(QFile::link(pipe, link));
    // The link has to be followed to learn that it leads to a FIFO, while the message names the
    // path that was chosen and not its target.
    for (const QString& path : {pipe, link}) {
        HeadlessApp h;
        h.answers.Push(path);
        ExportSettings(*h.app);
        EXPECT_EQ(h.Of(QStringLiteral("message")),
                  QStringList{Json(QStringLiteral("The settings could not be exported to ") + path +
                                   QStringLiteral(".\nIt is not a regular file."))});
    }
    struct stat info;
    ASSERT_EQ(::stat(QFile::encodeName(pipe).constData(), &info), 0);
    EXPECT_TRUE(S_ISFIFO(info.st_mode));
    // A save that renamed a new file over the chosen path would have replaced the link and left
    // the FIFO untouched, so the link is checked by itself.
    EXPECT_TRUE(QFileInfo(link).isSymLink());
}

// An export made while a file was read, imported in a new run, opens the file at the place.
TEST(SettingsExport, ImportContinuesTheTextWhereTheExportWas) {
    QTemporaryDir dir;
    const QString book = dir.filePath(QStringLiteral("book.txt"));
    const QString set = dir.filePath(QStringLiteral("place.set"));
    WriteFile(book, "alpha beta gamma delta");
    // Position 11 counts from 0: alpha takes 0 to 4, beta 6 to 9, and gamma begins at 11. The
    // answer comes before the menu command that uses it.
    const CliRun first = RunCli(QStringLiteral("set mode 1\ndrop-files ") + Json(book) +
                                QStringLiteral("\nset wordStartPosition 11\nanswer ") + Json(set) +
                                QStringLiteral("\nmenu mnuExportSettings\n"));
    ASSERT_EQ(first.exitCode, 0) << first.errors.toStdString();
    ASSERT_TRUE(QFile::exists(set)) << first.All().toStdString();

    CliOptions options;
    // The argument is the export and not the book; the book's path and the position have to come
    // out of it.
    options.args = set;
    const CliRun second = RunCli(QStringLiteral("state\n"), options);
    ASSERT_EQ(second.exitCode, 0) << second.errors.toStdString();
    EXPECT_EQ(second.Of(QStringLiteral("show")).value(0), Json(QStringLiteral("gamma")))
        << second.All().toStdString();
    EXPECT_EQ(second.LastState()[QStringLiteral("currentFilePath")].toString(), book);
    EXPECT_EQ(second.LastState()[QStringLiteral("mode")].toInt(), 1);

    // From the menu and by a drop the same file does the same.
    for (const QString& script :
         {QStringLiteral("answer ") + Json(set) + QStringLiteral("\nmenu mnuImportSettings\n"),
          QStringLiteral("drop-files ") + Json(set) + QLatin1Char('\n')}) {
        const CliRun run = RunCli(script);
        ASSERT_EQ(run.exitCode, 0) << run.errors.toStdString();
        EXPECT_EQ(run.Of(QStringLiteral("show")).value(0), Json(QStringLiteral("gamma")))
            << script.toStdString();
    }
}

// A clipboard text names no file: the settings come, no text is opened.
TEST(SettingsExport, AClipboardExportOpensNoText) {
    QTemporaryDir dir;
    const QString set = dir.filePath(QStringLiteral("clip.set"));
    const CliRun first =
        RunCli(QStringLiteral("set mode 2\nclipboard \"words words\"\nmenu mnuClipboard\n"
                              "answer ") +
               Json(set) + QStringLiteral("\nmenu mnuExportSettings\n"));
    ASSERT_EQ(first.exitCode, 0) << first.errors.toStdString();
    // Index 16 is row 17, the text's path. It is a quoted empty text, the same as in the defaults,
    // where no text was read.
    EXPECT_EQ(ExportItems(ReadAll(set)).value(16), QStringLiteral("\"\""));
    const CliRun run = RunCli(QStringLiteral("answer ") + Json(set) +
                              QStringLiteral("\nmenu mnuImportSettings\nstate\n"));
    ASSERT_EQ(run.exitCode, 0) << run.errors.toStdString();
    EXPECT_TRUE(run.Of(QStringLiteral("show")).isEmpty());
    EXPECT_EQ(run.LastState()[QStringLiteral("mode")].toInt(), 2);
    EXPECT_EQ(run.LastState()[QStringLiteral("currentFilePath")].toString(), QString());
}

// While a text is being read, the import changes the look and the pace at once, but neither
// reopens a text nor applies the rest.
TEST(SettingsExport, ImportWhileATextIsActiveStopsAfterThePace) {
    QTemporaryDir dir;
    const QString set = dir.filePath(QStringLiteral("other.set"));
    const QString other = dir.filePath(QStringLiteral("other.txt"));
    WriteFile(other, "never opened");
    // Row 17 names a text that exists and row 18 a place in it, so the import would have something
    // to open if it went that far.
    WriteFile(set, Record({{1, "255"},
                           {2, "0"},
                           {3, "450"},
                           {4, "2"},
                           {5, "20"},
                           {6, "\"Serif\""},
                           {7, "2"},
                           {8, "20"},
                           {9, "2"},
                           {14, "0"},
                           {17, "\"" + other.toUtf8() + "\""},
                           {18, "3"},
                           {19, "#FALSE#"},
                           {20, "0"},
                           {23, "8"},
                           {25, "1"},
                           {54, "1"}}));
    // The answer and the import come at 250, while the six words are still running. The state is
    // asked for before Esc, so it shows the run as the import left it.
    const CliRun run =
        RunCli(QStringLiteral("set mode 1\ndrop-text \"one two three four five six\"\n"
                              "at 250 answer ") +
               Json(set) +
               QStringLiteral("\nat 250 menu mnuImportSettings\nat 260 state\nat 260 key Esc\n"));
    ASSERT_EQ(run.exitCode, 0) << run.errors.toStdString();
    const QJsonObject s = run.LastState();
    EXPECT_EQ(s[QStringLiteral("backColor")].toInt(), 255);
    EXPECT_EQ(s[QStringLiteral("displayTime")].toInt(), 450);
    EXPECT_EQ(s[QStringLiteral("mode")].toInt(), 2);
    EXPECT_EQ(s[QStringLiteral("fontName")].toString(), QStringLiteral("Serif"));
    // Rows 1, 3, 4 and 6 have come through above; from here on the fields must not show what the
    // file's later rows hold.
    EXPECT_EQ(s[QStringLiteral("fillWindowStep")].toInt(), 1);
    EXPECT_EQ(s[QStringLiteral("doNotShowLinks")].toInt(), 0);
    EXPECT_EQ(s[QStringLiteral("showPauseLength")].toInt(), 0);
    EXPECT_FALSE(run.All().contains(QLatin1String("never opened")));
    EXPECT_TRUE(run.Of(QStringLiteral("message")).isEmpty());
}

// An export made while a member of a zip archive was read names the member and the archive; the
// import extracts the member again and leaves no copy behind.
TEST(SettingsExport, ArchiveMembersAreExtractedAgain) {
    QTemporaryDir dir;
    QTemporaryDir programDir;
    const QString archive = dir.filePath(QStringLiteral("books.zip"));
    ASSERT_TRUE(MakeZip(archive, {{QStringLiteral("inner/story.txt"), "once upon a time"}}));
    const QString set = dir.filePath(QStringLiteral("zip.set"));
    CliOptions options;
    options.programDir = programDir.path();
    // In "once upon a time" the word upon begins at 5, counted from 0, so the later import has to
    // show upon first.
    const CliRun first = RunCli(QStringLiteral("set mode 1\ndrop-files ") + Json(archive) +
                                    QStringLiteral("\nset wordStartPosition 5\nanswer ") +
                                    Json(set) + QStringLiteral("\nmenu mnuExportSettings\n"),
                                options);
    ASSERT_EQ(first.exitCode, 0) << first.errors.toStdString();
    const QStringList items = ExportItems(ReadAll(set));
    // Row 17 holds the member's name inside the archive and row 21 the archive's path; the name
    // alone would not tell which archive to extract from.
    EXPECT_EQ(items[16], QStringLiteral("\"inner/story.txt\""));
    EXPECT_EQ(items[20], QLatin1Char('"') + archive + QLatin1Char('"'));

    // Listed after the first run, so whatever that run left in the folder is already counted, and
    // a copy left by the import would make the difference.
    const QStringList before =
        QDir(programDir.path()).entryList(QDir::AllEntries | QDir::NoDotAndDotDot);
    const CliRun run = RunCli(
        QStringLiteral("answer ") + Json(set) + QStringLiteral("\nmenu mnuImportSettings\nstate\n"),
        options);
    ASSERT_EQ(run.exitCode, 0) << run.errors.toStdString();
    EXPECT_EQ(run.Of(QStringLiteral("show")).value(0), Json(QStringLiteral("upon")))
        << run.All().toStdString();
    EXPECT_EQ(run.LastState()[QStringLiteral("archivePath")].toString(), archive);
    EXPECT_EQ(QDir(programDir.path()).entryList(QDir::AllEntries | QDir::NoDotAndDotDot), before);
}

// An export packed in a zip archive is imported from the member, dropped or named on the
// command line, and the extracted copy is removed again.
TEST(SettingsExport, ExportsInsideArchivesAreImported) {
    QTemporaryDir dir;
    QTemporaryDir programDir;
    const QString archive = dir.filePath(QStringLiteral("packed.zip"));
    ASSERT_TRUE(MakeZip(archive, {{QStringLiteral("look.set"), Record({{1, "255"},
                                                                       {2, "0"},
                                                                       {3, "300"},
                                                                       {4, "3"},
                                                                       {5, "20"},
                                                                       {6, "\"Serif\""},
                                                                       {7, "2"},
                                                                       {8, "20"},
                                                                       {9, "2"},
                                                                       {19, "#FALSE#"}})}}));
    CliOptions options;
    options.programDir = programDir.path();
    // The folder is new and this list empty, so the comparison at the end asks that the two runs
    // leave nothing in it. The archive lies in another folder and does not disturb the listing.
    const QStringList before =
        QDir(programDir.path()).entryList(QDir::AllEntries | QDir::NoDotAndDotDot);
    const CliRun dropped = RunCli(
        QStringLiteral("drop-files ") + Json(archive) + QStringLiteral("\nstate\n"), options);
    options.args = archive;
    const CliRun named = RunCli(QStringLiteral("state\n"), options);
    for (const CliRun* run : {&dropped, &named}) {
        ASSERT_EQ(run->exitCode, 0) << run->errors.toStdString();
        // Mode 3 and Serif stand in rows 4 and 6 of the packed record, so they show that the
        // member was taken as settings and not opened as a text to read.
        EXPECT_EQ(run->LastState()[QStringLiteral("mode")].toInt(), 3) << run->All().toStdString();
        EXPECT_EQ(run->LastState()[QStringLiteral("fontName")].toString(), QStringLiteral("Serif"));
        EXPECT_TRUE(run->Of(QStringLiteral("message")).isEmpty());
    }
    EXPECT_EQ(QDir(programDir.path()).entryList(QDir::AllEntries | QDir::NoDotAndDotDot), before);
}
