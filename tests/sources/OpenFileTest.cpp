// SPDX-License-Identifier: GPL-3.0-or-later
#include "Fixtures.h"
#include "Harness.h"
#include "TestSupport.h"

#include "sources/Archives.h"
#include "sources/OpenFile.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QTemporaryDir>
#include <QUrl>

#include <gtest/gtest.h>

namespace {

// Each entry becomes one string, its text and its file path joined by "|". A test takes this list
// before an action and again after it, and equal lists mean that no entry was added, dropped or
// changed. Titles are left out, so a difference in caption alone does not show.
QStringList HistoryTexts(const ReadingSession& s) {
    QStringList texts;
    for (const HistoryEntry& e : s.history) {
        texts.append(e.text + QLatin1Char('|') + e.filePath);
    }
    return texts;
}

// googletest builds a new fixture for each test, so harness, session and folder start fresh every
// time. Within one test they are shared by all the cases of its loop, and a case must set again
// whatever state it relies on.
struct OpenFileTest : ::testing::Test {
    Harness h;
    QTemporaryDir files;
    // Both references point into h and are bound in the order of declaration, so h has to stay
    // declared above them.
    AppState& app = *h.app;
    ReadingSession& s = h.app->session;

    QString Path(const QString& name) const { return files.filePath(name); }
    // OpenFile gets no path as an argument: it works on the session's currentFilePath, which
    // therefore has to be set first. The path stays set when opening fails.
    void Open(const QString& path) {
        s.currentFilePath = path;
        OpenFile(app);
    }
};

// The name is also the name of the file on disk, so its ending is part of the case.
struct KindCase {
    const char* name;
    QByteArray bytes;
    QString text;
};

TEST_F(OpenFileTest, ReadsEveryByteOfEveryKindOfFile) {
    // Explicit lengths keep bytes that a C string would lose: 6 + 1 + 5 = 12 for "before", 0x1A
    // and "after", and 4 for the text with two zero bytes. The literal is split after \x1a because
    // the "a" and "f" of "after" would otherwise be taken as further hex digits. Bytes that are
    // not valid UTF-8, such as a lone 0xE9, are expected as Windows-1252, and page.html.bak stays
    // plain text because only its last ending counts.
    const KindCase cases[] = {
        {"empty.txt", QByteArray(), QString()},
        {"eof.txt",
         QByteArray("before\x1a"
                    "after",
                    12),
         QStringLiteral("before\x1a"
                        "after")},
        {"nul.txt", QByteArray("a\0b\0", 4),
         QString(QStringLiteral("a_b_")).replace('_', QChar(0))},
        {"cp1252.txt", QByteArray("caf\xe9 \x93q\x94\r\n"),
         QStringLiteral("caf\u00e9 \u201cq\u201d\r\n")},
        {"utf8.txt", QByteArray("caf\xc3\xa9 \xe2\x80\x9cq\xe2\x80\x9d"),
         QStringLiteral("caf\u00e9 \u201cq\u201d")},
        {"page.html.bak", QByteArray("<p>x</p>"), QStringLiteral("<p>x</p>")},
    };
    for (const KindCase& c : cases) {
        SCOPED_TRACE(c.name);
        const QString path = Path(QString::fromLatin1(c.name));
        WriteFile(path, c.bytes);
        // Set to true beforehand because a conversion clears it, as the next test shows. Only a
        // flag that starts out true can prove that no conversion took place.
        s.htmlFromClipboard = true;
        Open(path);
        EXPECT_EQ(s.currentText, c.text);
        EXPECT_EQ(h.surface.Caption(), QStringLiteral("Lexiglide... ") + path);
        EXPECT_EQ(s.history[s.currentHistoryIndex].text, c.text);
        EXPECT_EQ(s.currentFilePath, path);
        EXPECT_TRUE(s.textHasFile);
        EXPECT_TRUE(s.textFromFile);
        EXPECT_TRUE(s.stopRequested);
        EXPECT_TRUE(s.htmlFromClipboard);  // not converted
    }
    EXPECT_TRUE(h.Of(QStringLiteral("message")).isEmpty());
}

TEST_F(OpenFileTest, ConvertsHtmlByTheEndingInAnyCase) {
    for (const char* name : {"page.HTM", "page.html", "PAGE.Html"}) {
        SCOPED_TRACE(name);
        const QString path = Path(QString::fromLatin1(name));
        WriteFile(path, "<html><body>Hi</body></html>");
        // Starts as true so that the false expected below can only come from opening this page.
        s.htmlFromClipboard = true;
        Open(path);
        EXPECT_FALSE(s.htmlFromClipboard);
        EXPECT_EQ(h.surface.Caption(), QStringLiteral("Lexiglide... ") + path);
    }
}

TEST_F(OpenFileTest, MissingFileIsReportedAndChangesNothingShown) {
    const QString shown = Path(QStringLiteral("shown.txt"));
    WriteFile(shown, "on screen");
    Open(shown);
    const QStringList history = HistoryTexts(s);
    // Set so that the check below can see the failed opening clear it.
    s.keepPosition = true;
    // The folder is missing as well as the file. The message still names only the last part of the
    // path, and the checks at the end make sure that the attempt created neither of them.
    const QString missing = Path(QStringLiteral("gone/letter.txt"));
    Open(missing);
    EXPECT_EQ(h.Of(QStringLiteral("message")),
              QStringList{Json(QStringLiteral("Couldn't Open letter.txt"))});
    // The caption falls back to the bare program name and textHasFile is cleared, although the
    // earlier text and its history stay in place.
    EXPECT_EQ(h.surface.Caption(), QStringLiteral("Lexiglide"));
    EXPECT_EQ(s.currentText, QStringLiteral("on screen"));
    EXPECT_EQ(HistoryTexts(s), history);
    EXPECT_FALSE(s.keepPosition);
    EXPECT_FALSE(s.textHasFile);
    EXPECT_FALSE(QFileInfo::exists(missing));
    EXPECT_FALSE(QFileInfo::exists(Path(QStringLiteral("gone"))));
}

TEST_F(OpenFileTest, FolderCannotBeOpened) {
    QDir().mkpath(Path(QStringLiteral("adir")));
    Open(Path(QStringLiteral("adir")));
    EXPECT_EQ(h.Of(QStringLiteral("message")),
              QStringList{Json(QStringLiteral("Couldn't Open adir"))});
}

TEST_F(OpenFileTest, FileLargerThanTheCapLoadsNothing) {
    const QString path = Path(QStringLiteral("huge.txt"));
    {
        // The inner block closes the file before it is opened for reading.
        QFile big(path);
        ASSERT_TRUE(big.open(QIODevice::WriteOnly));
        ASSERT_TRUE(big.resize(kMaxLoadBytes + 1));  // sparse: costs no disk
    }
    Open(path);
    EXPECT_EQ(h.Of(QStringLiteral("message")),
              QStringList{Json(QStringLiteral("Couldn't Open huge.txt (larger than 512 MB)"))});
    EXPECT_EQ(s.currentText, QString());
    EXPECT_EQ(h.surface.Caption(), QStringLiteral("Lexiglide"));
    EXPECT_FALSE(s.textHasFile);
}

TEST_F(OpenFileTest, FileExactlyAtTheCapIsRead) {
    // A small cap lets both sides of the limit be tested with tiny files: 10 bytes are read, 11
    // are refused and leave the ten-byte text in place. The message gives the cap in bytes here,
    // and in MB for the default cap.
    app.sources.maxLoadBytes = 10;
    WriteFile(Path(QStringLiteral("ten.txt")), "0123456789");
    WriteFile(Path(QStringLiteral("eleven.txt")), "0123456789A");
    Open(Path(QStringLiteral("ten.txt")));
    EXPECT_EQ(s.currentText, QStringLiteral("0123456789"));
    Open(Path(QStringLiteral("eleven.txt")));
    EXPECT_EQ(h.Of(QStringLiteral("message")),
              QStringList{Json(QStringLiteral("Couldn't Open eleven.txt (larger than 10 bytes)"))});
    EXPECT_EQ(s.currentText, QStringLiteral("0123456789"));
}

// gzip files made by the real gzip, decompressed by the real gunzip.
struct GzipCase {
    const char* name;
    QByteArray bytes;
    // When false, the bytes are written as they are, which gives a file with a .gz name whose
    // content is not compressed.
    bool compress;
    QString text;
};

TEST_F(OpenFileTest, GzipFilesAreDecompressedAndLeaveNoTemporaryFile) {
    // The test needs a gunzip on the machine and stops here without one, rather than failing in
    // every case.
    ASSERT_TRUE(app.sources.gunzipAvailable);
    const GzipCase cases[] = {
        {"notes.gz", "packed words", true, QStringLiteral("packed words")},
        {"My Files/a.gz", "blank path", true, QStringLiteral("blank path")},
        {"quiz", "no ending", true, QStringLiteral("no ending")},
        {"-dash.gz", "dash start", true, QStringLiteral("dash start")},
        {"readme.txt.gz", "plain text", false, QStringLiteral("plain text")},
        {"empty.gz", "", true, QString()},
    };
    for (const GzipCase& c : cases) {
        SCOPED_TRACE(c.name);
        const QString path = Path(QString::fromLatin1(c.name));
        if (c.compress) {
            ASSERT_TRUE(Gzip(c.bytes, path));
        } else {
            WriteFile(path, c.bytes);
        }
        Open(path);
        EXPECT_EQ(s.currentText, c.text);
        EXPECT_EQ(h.surface.Caption(), QStringLiteral("Lexiglide... ") + path);
        EXPECT_EQ(s.currentFilePath, path);
        // Checked inside the loop, so that a leftover is reported under the case that caused it.
        EXPECT_EQ(h.Temporaries(), QStringList());
    }
    EXPECT_TRUE(h.Of(QStringLiteral("message")).isEmpty());
}

TEST_F(OpenFileTest, WithoutGunzipAGzipFileIsReadAsItsBytes) {
    const QString path = Path(QStringLiteral("notes.txt.gz"));
    ASSERT_TRUE(Gzip("words", path));
    app.sources.gunzipAvailable = false;
    Open(path);
    // A gzip file starts with the bytes 0x1F 0x8B. Read as Windows-1252, the second one is U+2039,
    // a single left angle quote.
    EXPECT_TRUE(s.currentText.startsWith(QStringLiteral("\x1f\u2039")));
}

TEST_F(OpenFileTest, GzipOutputPastTheCapLoadsNothingAndLeavesNothing) {
    app.sources.maxLoadBytes = 1000;
    const QString path = Path(QStringLiteral("bomb.gz"));
    // 5000 equal bytes pack to far less than the cap of 1000, so the file itself is small enough
    // and only its unpacked output goes past the limit.
    ASSERT_TRUE(Gzip(QByteArray(5000, 'x'), path));
    Open(path);
    EXPECT_EQ(h.Of(QStringLiteral("message")),
              QStringList{Json(QStringLiteral("Couldn't Open bomb.gz (larger than 1000 bytes)"))});
    EXPECT_EQ(s.currentText, QString());
    EXPECT_EQ(s.currentFilePath, path);
    EXPECT_EQ(h.Temporaries(), QStringList());
}

TEST_F(OpenFileTest, TemporaryNameInUseIsSkipped) {
    // "~0" is the name the first extraction folder would take on the virtual clock.
    const QString temp = app.sources.tempFolder.Path();
    ASSERT_TRUE(QDir(temp).mkdir(QStringLiteral("~0")));
    const QString archive = Path(QStringLiteral("n.zip"));
    ASSERT_TRUE(MakeZip(archive, {{QStringLiteral("n.txt"), "zipped"}}));
    // The archive is named through the session as well, so this comes before ZippityDooDah, and
    // OpenFile comes after it to read the extracted member.
    s.currentFilePath = archive;
    ZippityDooDah(app);
    OpenFile(app);
    EXPECT_EQ(s.currentText, QStringLiteral("zipped"));
    EXPECT_EQ(h.Of(QStringLiteral("wait")), QStringList{QStringLiteral("2")});
    // Only the folder made by this test is left: the one in the way was not removed, and the
    // extraction cleaned up its own.
    EXPECT_EQ(h.Temporaries(), QStringList{QStringLiteral("temp/~0")});
}

TEST_F(OpenFileTest, OnlyTheFirstDroppedFileIsOpened) {
    WriteFile(Path(QStringLiteral("one.txt")), "first");
    WriteFile(Path(QStringLiteral("two.txt")), "second");
    // A half-typed number must not outlive a drop, so one is put there for the drop to clear.
    app.control.typedNumber = QStringLiteral("12");
    DropFiles(app, {Path(QStringLiteral("one.txt")), Path(QStringLiteral("two.txt"))});
    EXPECT_EQ(s.currentText, QStringLiteral("first"));
    EXPECT_EQ(s.currentFilePath, Path(QStringLiteral("one.txt")));
    EXPECT_EQ(app.control.typedNumber, QString());
    // The second file must leave no text in the history either.
    EXPECT_EQ(s.history[1].text, QString());
}

struct DropCase {
    QString dropped;
    QString text;  // expected currentText, when no conversion is expected
    bool converted;
};

TEST_F(OpenFileTest, DroppedTextIsReadAtOnce) {
    // The fillers are one character shorter than their names say, so that the tag after them
    // begins at character 150 or 250, counted from 1.
    const QString filler150 = QString(149, QLatin1Char('a'));
    const QString filler250 = QString(249, QLatin1Char('a'));
    // Three characters are padded with four blanks, while four are left alone. An address in
    // capitals and a word that merely begins with "Ftp" are read as text, not fetched. An html tag
    // in any case turns the drop into a page when it begins at character 150, but no longer at
    // 250.
    const DropCase cases[] = {
        {QStringLiteral("abc"), QStringLiteral("abc    "), false},
        {QStringLiteral("abcd"), QStringLiteral("abcd"), false},
        {QStringLiteral("HTTP://x.example/"), QStringLiteral("HTTP://x.example/"), false},
        {QStringLiteral("Ftp is a word"), QStringLiteral("Ftp is a word"), false},
        {filler150 + QStringLiteral("<HTML>x"), QString(), true},
        {filler250 + QStringLiteral("<html>x"), filler250 + QStringLiteral("<html>x"), false},
    };
    for (const DropCase& c : cases) {
        SCOPED_TRACE(c.dropped.left(20).toStdString());
        // Reset for every case, since a converted drop leaves it true. The path set next is a
        // marker: dropped text has no file, yet it must not overwrite the path.
        s.htmlFromClipboard = false;
        s.currentFilePath = QStringLiteral("/kept/path.txt");
        DropText(app, c.dropped);
        // The caption the drop set, as the history recorded it before the text was read, which
        // it is at once: to its end, not paused after the first word.
        EXPECT_EQ(s.history[s.currentHistoryIndex].title, QStringLiteral("... Dropped Text"));
        EXPECT_FALSE(s.textActive);
        EXPECT_FALSE(s.textHasFile);
        EXPECT_EQ(s.htmlFromClipboard, c.converted);
        if (!c.converted) {
            EXPECT_EQ(s.currentText, c.text);
        }
        EXPECT_EQ(s.currentFilePath, QStringLiteral("/kept/path.txt"));
    }
}

TEST_F(OpenFileTest, DroppedAddressIsFetchedNotRead) {
    WriteFile(Path(QStringLiteral("shown.txt")), "on screen");
    Open(Path(QStringLiteral("shown.txt")));
    const QStringList history = HistoryTexts(s);
    // Nothing listens on port 1: the fetch brings nothing, and the drop only resets the caption.
    DropText(app, QStringLiteral("http://127.0.0.1:1/page.html"));
    EXPECT_EQ(h.surface.Caption(), QStringLiteral("Lexiglide ") + s.pageTitle);
    EXPECT_EQ(s.currentText, QStringLiteral("on screen"));
    EXPECT_EQ(HistoryTexts(s), history);
}

}  // namespace

namespace {

TEST_F(OpenFileTest, AfterAZipMemberTheOpenDialogIsTitledWithTheArchive) {
    const QString zip = Path(QStringLiteral("book.zip"));
    ASSERT_TRUE(MakeZip(zip, {{QStringLiteral("chapter.txt"), "In the beginning"}}));
    // Only one answer is queued, so the second LoadAFile has none. That is enough, because the
    // test then looks only at the title the dialog was given.
    h.answers.Push(zip);
    LoadAFile(app);
    ASSERT_EQ(s.currentText, QStringLiteral("In the beginning"));
    // The extracted copy is gone; the next dialog names what the reader opened.
    LoadAFile(app);
    EXPECT_EQ(h.desktop.openTitle, zip);
}

}  // namespace

// A page opened in the program reads exactly as the html command converts the same file: the
// program takes UTF-8 pages from their bytes as the command does, and other pages (Windows-1252,
// or one whose result only the decoded text gives) from their decoded text.
TEST(OpenFilePage, ReadsAsTheHtmlCommandConvertsIt) {
    const struct {
        const char* name;
        const char* phrase;  // a piece of the text, so that an empty result cannot pass
    } cases[] = {
        {"article.html", "Ελληνικά"},
        {"marked.html", "naïve café"},
        {"cp1252.htm", "“quoted” words, café, 5€"},
        {"split.html", "a link"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const QString path = TestData(QStringLiteral("web/pages/") + QLatin1String(c.name));
        // A new harness for each page keeps the links and the title of one page out of the next
        // comparison.
        Harness h;
        AppState& app = *h.app;
        app.session.currentFilePath = path;
        OpenFile(app);
        // The command gets the page's own file address, so that both sides work from the same one.
        const QString address = QUrl::fromLocalFile(path).toString(QUrl::FullyEncoded);
        const CliRun run =
            RunCliArgs({QStringLiteral("html"), QStringLiteral("--url"), address, path});
        ASSERT_EQ(run.exitCode, 0) << run.errors.toStdString();
        ASSERT_EQ(run.lines.size(), 1);
        const QJsonObject o = QJsonDocument::fromJson(run.lines[0].toUtf8()).object();
        EXPECT_EQ(app.session.currentText, o.value(QLatin1String("text")).toString());
        EXPECT_TRUE(app.session.currentText.contains(QString::fromUtf8(c.phrase)));
        EXPECT_EQ(app.session.pageTitle, o.value(QLatin1String("title")).toString());
        QJsonArray links;
        // Link numbers start at 1 and nextLinkNumber is the first unused one: at 3, the pairs [1,
        // address] and [2, address] are built. A page without links gives an empty array, which
        // also equals a missing "links" value.
        for (int n = 1; n < app.links.nextLinkNumber; ++n) {
            links.append(QJsonArray{n, app.links.At(n)});
        }
        EXPECT_EQ(links, o.value(QLatin1String("links")).toArray());
    }
}
