#include "TestSupport.h"
#include "bookmarks/BookmarkFile.h"

#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace {

QString U(const char* utf8) {
    return QString::fromUtf8(utf8);
}

QByteArray ReadAll(const QString& path) {
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray("(unreadable)");
}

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
    const QByteArray bytes = FormatBookmarks(records);
    EXPECT_TRUE(bytes.startsWith("\"He said \"\"stop\"\", then \"\"go\"\"\",\"\",\"/t/q\"\"uote"));
    EXPECT_EQ(ParseBookmarks(bytes), records);
    EXPECT_EQ(FormatBookmarks(ParseBookmarks(bytes)), bytes);
    // A line break would split the record: it is kept as a blank.
    const QByteArray broken = FormatBookmarks({{U("two\r\nlines"), {}, U("/t/a\nb.txt"), U("1")}});
    EXPECT_EQ(broken, QByteArray("\"two  lines\",\"\",\"/t/a b.txt\",\"1\"\r\n"));
}

TEST(BookmarkFile, DamagedLinesArePassedOverAndTheRestIsRead) {
    const BookmarkRecord good{U("Good"), {}, U("/t/g.txt"), U("1")};
    const QByteArray goodLine = "\"Good\",\"\",\"/t/g.txt\",\"1\"\r\n";
    const struct {
        const char* what;
        QByteArray bytes;
        QVector<BookmarkRecord> records;
    } cases[] = {
        {"short line", goodLine + "\"Short\",\"\"\r\n" + goodLine, {good, good}},
        {"extra field", goodLine + "\"a\",\"b\",\"c\",\"d\",\"e\"\r\n", {good}},
        {"unterminated quote", goodLine + "\"Open,\"\",\"/t/x\",\"2\r\n" + goodLine, {good, good}},
        {"unterminated at the end", goodLine + "\"Open", {good}},
        {"text after a closing quote", "\"a\"x,\"b\",\"c\",\"d\"\r\n" + goodLine, {good}},
        {"binary bytes", QByteArray("\x00\xff\xfe\x01\x1a\r\n", 6) + goodLine, {good}},
        {"empty lines and LF endings", "\r\n\n\"Good\",\"\",\"/t/g.txt\",\"1\"\n\n", {good}},
        {"unquoted fields", "Good, ,/t/g.txt , 1\r\n", {good}},
        {"blanks around quoted fields", " \"Good\" , \"\",\"/t/g.txt\" ,\"1\" \r\n", {good}},
        {"no line end at the end", goodLine.chopped(2), {good}},
        {"Windows-1252 bytes",
         "\"Caf\xe9\",\"\",\"/t/c.txt\",\"9\"\r\n",
         {{U("Café"), {}, U("/t/c.txt"), U("9")}}},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(ParseBookmarks(c.bytes), c.records) << c.what;
    }
}

TEST(BookmarkFile, MissingFileOrFolderIsAnEmptyList) {
    QTemporaryDir dir;
    EXPECT_TRUE(ReadBookmarkFile(dir.filePath(QStringLiteral("Lexiglide.bkm"))).isEmpty());
    EXPECT_TRUE(ReadBookmarkFile(dir.path()).isEmpty());
}

TEST(BookmarkFile, FileOverTheCapIsReadToItsLastWholeLineThere) {
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("Lexiglide.bkm"));
    const QByteArray line = "\"Label\",\"\",\"/t/a.txt\",\"123456\"\r\n";  // 34 bytes
    const qsizetype whole = kMaxBookmarkFileBytes / line.size();
    WriteFile(path, line.repeated(whole + 100));
    const QVector<BookmarkRecord> records = ReadBookmarkFile(path);
    ASSERT_EQ(records.size(), whole);
    EXPECT_EQ(records.last(), (BookmarkRecord{U("Label"), {}, U("/t/a.txt"), U("123456")}));
}

TEST(BookmarkFile, WriteReplacesTheFileForItsOwnerOnly) {
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("Lexiglide.bkm"));
    WriteFile(path, "old");
    QFile::setPermissions(path, QFileDevice::ReadOwner | QFileDevice::WriteOwner |
                                    QFileDevice::ReadOther | QFileDevice::WriteOther);
    const QVector<BookmarkRecord> records = {{U("N"), {}, {}, {}}};
    QString failure;
    ASSERT_TRUE(WriteBookmarkFile(path, records, failure)) << failure.toStdString();
    EXPECT_EQ(ReadAll(path), FormatBookmarks(records));
    const QFileDevice::Permissions others = QFileDevice::ReadGroup | QFileDevice::WriteGroup |
                                            QFileDevice::ExeGroup | QFileDevice::ReadOther |
                                            QFileDevice::WriteOther | QFileDevice::ExeOther;
    const QFileDevice::Permissions permissions = QFileInfo(path).permissions();
    EXPECT_EQ(permissions & others, QFileDevice::Permissions());
    EXPECT_TRUE(permissions.testFlags(QFileDevice::ReadOwner | QFileDevice::WriteOwner));
}

TEST(BookmarkFile, FailedWriteKeepsTheOldFileAndSaysWhy) {
    QTemporaryDir dir;
    const QString readOnly = dir.filePath(QStringLiteral("Lexiglide.bkm"));
    WriteFile(readOnly, "old");
    QFile::setPermissions(readOnly, QFileDevice::ReadOwner | QFileDevice::ReadUser);
    const QString inMissingFolder = dir.filePath(QStringLiteral("gone/Lexiglide.bkm"));
    for (const QString& path : {readOnly, inMissingFolder}) {
        QString failure;
        EXPECT_FALSE(WriteBookmarkFile(path, {{U("N"), {}, {}, {}}}, failure))
            << path.toStdString();
        EXPECT_FALSE(failure.isEmpty());
    }
    EXPECT_EQ(ReadAll(readOnly), QByteArray("old"));
    EXPECT_FALSE(QFileInfo::exists(inMissingFolder));
}

}  // namespace
