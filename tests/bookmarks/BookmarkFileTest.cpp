// SPDX-License-Identifier: GPL-3.0-or-later
#include "TestSupport.h"
#include "bookmarks/BookmarkFile.h"

#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <sys/stat.h>

namespace {

// Decodes the literals as UTF-8, so that "Café" is compared as four characters and not as its five
// bytes.
QString U(const char* utf8) {
    return QString::fromUtf8(utf8);
}

// An empty field is still written, as a pair of quotes, so that the count of fields never varies;
// the blanks that lead a label are part of it and must survive.
TEST(BookmarkFile, LinesAreFourQuotedFieldsEndingInCrLf) {
    const QVector<BookmarkRecord> records = {
        {U("a.txt at 1520"), {}, U("/home/r/a.txt"), U("1520")},
        {U("Note"), {}, {}, {}},
        {U("    books.zip>>b.txt at 3"), U("/home/r/books.zip"), U("b.txt"), U("3")},
    };
    EXPECT_EQ(
        FormatBookmarks(records),
        QByteArray("\"a.txt at 1520\",\"\",\"/home/r/a.txt\",\"1520\"\r\n"
                   "\"Note\",\"\",\"\",\"\"\r\n"
                   "\"    books.zip>>b.txt at 3\",\"/home/r/books.zip\",\"b.txt\",\"3\"\r\n"));
    EXPECT_EQ(ParseBookmarks(FormatBookmarks(records)), records);
    // Input without a byte gives no records, not one record of empty fields.
    EXPECT_TRUE(ParseBookmarks({}).isEmpty());
}

TEST(BookmarkFile, EveryFieldReadsBackAsItWasWritten) {
    // Quotes are written twice; commas and any other character stand as they are.
    const QVector<BookmarkRecord> records = {
        {U("He said \"stop\", then \"go\""), {}, U("/t/q\"uote.txt"), U("7")},
        {U("\""), U("\"\""), U(",\",\","), U("\"1\"")},
        {U("Café, 日本 — tab\there"), {}, U("http://h.example/a?b=1,2&c=\"x\""), U("0")},
        {U("  leading and trailing  "), {}, U(" /t/space.txt "), U("5")},
    };
    // The second record is the hard one: its fields are made of quotes and commas, and one holds
    // the sequence "," that would pass for a field boundary if its quotes were not doubled.
    const QByteArray bytes = FormatBookmarks(records);
    // The three quotes after "go" are a doubled one from the text and the one that closes the
    // field.
    EXPECT_TRUE(bytes.startsWith("\"He said \"\"stop\"\", then \"\"go\"\"\",\"\",\"/t/q\"\"uote"));
    EXPECT_EQ(ParseBookmarks(bytes), records);
    // Reading and writing again must change no byte, or a file would drift with each save.
    EXPECT_EQ(FormatBookmarks(ParseBookmarks(bytes)), bytes);
}

// A line break inside a field leaves the quotes as #13 or #10, so that the record stays one line;
// files without one read as they always did (the cases above and below).
TEST(BookmarkFile, LineBreaksInAFieldStayInOneLineAndReadBack) {
    // Each break closes the quotes, stands as its code and opens them again. CR and LF are coded
    // one by one, which leaves the empty pair of quotes between #13 and #10.
    EXPECT_EQ(FormatBookmarks({{U("two\r\nlines"), {}, U("/t/a\nb.txt"), U("1")}}),
              QByteArray("\"two\"#13\"\"#10\"lines\",\"\",\"/t/a\"#10\"b.txt\",\"1\"\r\n"));
    const QVector<BookmarkRecord> records = {
        {U("a\nb"), U("/z/\rx.zip"), U("m\r\n.txt"), U("7")},
        {U("\n"), U("\r"), U("\n\n"), U("\r\r\n")},
        {U("\n\"quoted\"\n"), U("\"\n\""), U("\"\""), U("x\n")},
        {U("Note\n"), {}, {}, {}},
    };
    const QByteArray bytes = FormatBookmarks(records);
    // The fields hold CR LF pairs of their own, so a break written raw would raise this count
    // above the number of records.
    EXPECT_EQ(bytes.count("\r\n"), records.size());  // one line each
    EXPECT_EQ(ParseBookmarks(bytes), records);
    // Outside the quotes only these two codes join pieces; anything else stays a damaged line.
    for (const char* damaged : {"\"a\"#9\"b\",\"\",\"\",\"\"", "\"a\" #10\"b\",\"\",\"\",\"\"",
                                "\"a\"#10 \"b\",\"\",\"\",\"\"", "\"a\"#10\"b,\"\",\"\",\"\""}) {
        // Receives the damaged lines that no record follows; here that is the one line, whole,
        // with no piece of it taken for a field.
        QStringList kept;
        EXPECT_TRUE(ParseBookmarks(damaged, &kept).isEmpty()) << damaged;
        EXPECT_EQ(kept, QStringList{QString::fromLatin1(damaged)});
    }
}

// What the program cannot read it does not drop: a damaged line is written back as it stood,
// above the record that followed it, or at the end.
TEST(BookmarkFile, DamagedLinesAreKeptInTheirPlace) {
    const BookmarkRecord good{U("Good"), {}, U("/t/g.txt"), U("1")};
    const QByteArray goodLine = "\"Good\",\"\",\"/t/g.txt\",\"1\"\r\n";
    // Builds the good record as it is expected when damaged lines stood directly above it: they
    // travel with the record that follows them.
    const auto after = [&good](const QStringList& kept) {
        BookmarkRecord r = good;
        r.keptLines = kept;
        return r;
    };
    // Each case gives the bytes of a file, the records expected from them and the damaged lines
    // left over after the last record. An open quote ends with its line, so the record below it is
    // still read. The binary case passes its length because it starts with a zero byte; its six
    // bytes stop after the CR, so that line is expected to end at a CR alone.
    const struct {
        const char* what;
        QByteArray bytes;
        QVector<BookmarkRecord> records;
        QStringList atEnd;
    } cases[] = {
        {"short line",
         goodLine + "\"Short\",\"\"\r\n" + goodLine,
         {good, after({U("\"Short\",\"\"")})},
         {}},
        {"extra field",
         goodLine + "\"a\",\"b\",\"c\",\"d\",\"e\"\r\n",
         {good},
         {U("\"a\",\"b\",\"c\",\"d\",\"e\"")}},
        {"unterminated quote",
         goodLine + "\"Open,\"\",\"/t/x\",\"2\r\n" + goodLine,
         {good, after({U("\"Open,\"\",\"/t/x\",\"2")})},
         {}},
        {"unterminated at the end", goodLine + "\"Open", {good}, {U("\"Open")}},
        {"text after a closing quote",
         "\"a\"x,\"b\",\"c\",\"d\"\r\n" + goodLine,
         {after({U("\"a\"x,\"b\",\"c\",\"d\"")})},
         {}},
        {"binary bytes",
         QByteArray("\x00\xff\xfe\x01\x1a\r\n", 6) + goodLine,
         {after({QString(QChar(0)) + QChar(0xff) + QChar(0xfe) + QChar(1) + QChar(0x1a)})},
         {}},
        {"two damaged lines", "x\r\ny\r\n" + goodLine + "z", {after({U("x"), U("y")})}, {U("z")}},
        {"empty and blank lines go",
         "\r\n\n \t\r\n\"Good\",\"\",\"/t/g.txt\",\"1\"\n\n",
         {good},
         {}},
        {"unquoted fields", "Good, ,/t/g.txt , 1\r\n", {good}, {}},
        {"blanks around quoted fields", " \"Good\" , \"\",\"/t/g.txt\" ,\"1\" \r\n", {good}, {}},
        {"no line end at the end", goodLine.chopped(2), {good}, {}},
        {"Windows-1252 bytes",
         "\"Caf\xe9\",\"\",\"/t/c.txt\",\"9\"\r\n",
         {{U("Café"), {}, U("/t/c.txt"), U("9")}},
         {}},
        // A byte-order mark after the start is a character of the line; written back it comes
        // first, where a reader would drop it.
        {"a line of a byte-order mark", "\n\xef\xbb\xbf", {}, {QString(QChar(0xFEFF))}},
        {"a line that starts with one",
         "\n\n\xef\xbb\xbfx\r\n" + goodLine,
         {after({QChar(0xFEFF) + U("x")})},
         {}},
    };
    // The trace names the case in a failure, as the checks are shared by all of them.
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        QStringList atEnd;
        const QVector<BookmarkRecord> records = ParseBookmarks(c.bytes, &atEnd);
        EXPECT_EQ(records, c.records);
        EXPECT_EQ(atEnd, c.atEnd);
        // Written back, every line reads again as it was read.
        const QByteArray written = FormatBookmarks(records, atEnd);
        QStringList atEndAgain;
        // The second reading is compared, not the bytes: blank lines and unquoted fields do not
        // come back in the form they had.
        EXPECT_EQ(ParseBookmarks(written, &atEndAgain), records);
        EXPECT_EQ(atEndAgain, atEnd);
    }
    // Checks the order in bytes: the kept line above its record, the leftover last, each closed by
    // CR LF.
    EXPECT_EQ(FormatBookmarks({after({U("x")})}, {U("z")}), "x\r\n" + goodLine + "z\r\n");
}

TEST(BookmarkFile, MissingFileIsAnEmptyListAFolderIsNotWrittenOver) {
    QTemporaryDir dir;
    // A missing file counts as read whole, so the empty reason leaves the way free to create it.
    const BookmarkFileContent missing =
        ReadBookmarkFile(dir.filePath(QStringLiteral("Lexiglide.bkm")));
    EXPECT_TRUE(missing.records.isEmpty());
    EXPECT_TRUE(missing.notReadWhole.isEmpty());
    // A folder gives no records either; only the reason tells it from a missing file, so callers
    // must look at that and not at the empty list.
    const BookmarkFileContent folder = ReadBookmarkFile(dir.path());
    EXPECT_TRUE(folder.records.isEmpty());
    EXPECT_EQ(folder.notReadWhole, QStringLiteral("It is not a regular file."));
}

// The records up to the last whole line at the cap are read, and the file is marked as one that
// must not be written anew from them.
TEST(BookmarkFile, FileOverTheCapIsReadToItsLastWholeLineThereAndMarked) {
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("Lexiglide.bkm"));
    const QByteArray line = "\"Label\",\"\",\"/t/a.txt\",\"123456\"\r\n";  // 34 bytes
    // The division rounds down to the lines that fit whole under the cap, and the 100 more take
    // the file past it. Working from line.size() keeps the expectation right if the sample line
    // changes.
    const qsizetype whole = kMaxBookmarkFileBytes / line.size();
    WriteFile(path, line.repeated(whole + 100));
    const BookmarkFileContent read = ReadBookmarkFile(path);
    // Ends the test on a mismatch, because last() below needs a list that is not empty.
    ASSERT_EQ(read.records.size(), whole);
    EXPECT_EQ(read.records.last(), (BookmarkRecord{U("Label"), {}, U("/t/a.txt"), U("123456")}));
    EXPECT_TRUE(read.keptAtEnd.isEmpty());  // the line cut at the cap is not taken for damaged
    EXPECT_EQ(read.notReadWhole,
              QStringLiteral("It holds more than 16 MiB and only its first 16 MiB were read: "
                             "writing it anew would lose the bookmarks after them."));
}

TEST(BookmarkFile, WriteReplacesTheFileForItsOwnerOnly) {
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("Lexiglide.bkm"));
    WriteFile(path, "old");
    // Starts with the file open to others, so that the check below proves the write took those
    // rights away and did not merely find them absent.
    QFile::setPermissions(path, QFileDevice::ReadOwner | QFileDevice::WriteOwner |
                                    QFileDevice::ReadOther | QFileDevice::WriteOther);
    const QVector<BookmarkRecord> records = {{U("N"), {}, {}, {}}};
    const Outcome written = WriteBookmarkFile(path, records);
    ASSERT_TRUE(written) << written.Reason().toStdString();
    EXPECT_EQ(ReadAll(path), FormatBookmarks(records));
    const QFileDevice::Permissions others = QFileDevice::ReadGroup | QFileDevice::WriteGroup |
                                            QFileDevice::ExeGroup | QFileDevice::ReadOther |
                                            QFileDevice::WriteOther | QFileDevice::ExeOther;
    const QFileDevice::Permissions permissions = QFileInfo(path).permissions();
    // The mask keeps the bits of group and others alone; none of the six may be left.
    EXPECT_EQ(permissions & others, QFileDevice::Permissions());
    EXPECT_TRUE(permissions.testFlags(QFileDevice::ReadOwner | QFileDevice::WriteOwner));
}

TEST(BookmarkFile, FailedWriteKeepsTheOldFileAndSaysWhy) {
    QTemporaryDir dir;
    const QString readOnly = dir.filePath(QStringLiteral("Lexiglide.bkm"));
    WriteFile(readOnly, "old");
    // Only the file is read-only, its folder is not. A new file renamed over it would succeed, as
    // renaming asks for rights on the folder, so the write has to respect the file's own
    // permissions.
    QFile::setPermissions(readOnly, QFileDevice::ReadOwner | QFileDevice::ReadUser);
    const QString inMissingFolder = dir.filePath(QStringLiteral("gone/Lexiglide.bkm"));
    // Two ways to fail: a target that may not be written, and one whose folder does not exist.
    for (const QString& path : {readOnly, inMissingFolder}) {
        const Outcome written = WriteBookmarkFile(path, {{U("N"), {}, {}, {}}});
        EXPECT_FALSE(written) << path.toStdString();
        EXPECT_FALSE(written.Reason().isEmpty());
    }
    // A failed write must not have emptied or shortened the old file first.
    EXPECT_EQ(ReadAll(readOnly), QByteArray("old"));
    EXPECT_FALSE(QFileInfo::exists(inMissingFolder));
}

// A FIFO under the bookmark file's name, or a link to one, is refused and stays; a link to a
// regular file is written through.
TEST(BookmarkFile, WritesOnlyARegularFileOrThroughALinkToOne) {
    QTemporaryDir dir;
    const QString pipe = dir.filePath(QStringLiteral("pipe"));
    // Opening a FIFO for writing normally waits for a reader, and there is none here: a writer
    // that opened it before looking at its type could hang this test instead of failing it.
    ASSERT_EQ(::mkfifo(QFile::encodeName(pipe).constData(), 0600), 0);
    const QString link = dir.filePath(QStringLiteral("Lexiglide.bkm"));
    ASSERT_TRUE(QFile::link(pipe, link));
    for (const QString& path : {pipe, link}) {
        const Outcome written = WriteBookmarkFile(path, {{U("N"), {}, {}, {}}});
        EXPECT_FALSE(written) << path.toStdString();
        EXPECT_EQ(written.Reason(), QStringLiteral("It is not a regular file."));
    }
    struct stat info;
    // stat follows the link, so this shows that the FIFO is still what it leads to; the check for
    // a symbolic link after it shows that the link itself was not replaced.
    ASSERT_EQ(::stat(QFile::encodeName(link).constData(), &info), 0);
    EXPECT_TRUE(S_ISFIFO(info.st_mode));
    EXPECT_TRUE(QFileInfo(link).isSymLink());

    const QString real = dir.filePath(QStringLiteral("real.bkm"));
    // The file starts empty, so any content found at the end must have come through the link.
    WriteFile(real, "");
    const QString toReal = dir.filePath(QStringLiteral("to-real.bkm"));
    ASSERT_TRUE(QFile::link(real, toReal));
    const Outcome written = WriteBookmarkFile(toReal, {{U("N"), {}, {}, {}}});
    EXPECT_TRUE(written) << written.Reason().toStdString();
    // A file renamed onto the link's name would take the link's place and leave the real file
    // empty; this check and the next rule out both.
    EXPECT_TRUE(QFileInfo(toReal).isSymLink());
    EXPECT_FALSE(ReadAll(real).isEmpty());
}

}  // namespace
