// SPDX-License-Identifier: GPL-3.0-or-later
#include "Fixtures.h"
#include "Harness.h"
#include "TestSupport.h"

#include "sources/Epub.h"
#include "sources/OpenFile.h"

#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace {

using Members = QList<QPair<QString, QByteArray>>;

// Builds small books in memory, packs them into real archives and opens them as the reader would.
// Book gives an intact set of members; a test changes its copy by index, PackEpub writes it, and
// the fixture's Open puts the path into the session and calls OpenFile. Results are read from the
// session's text and from the captions and messages the Harness recorded. The last test calls the
// two package parsers directly, without an archive.
const QByteArray kContainer = R"(<?xml version="1.0"?>
<container version="1.0" xmlns="urn:oasis:names:tc:opendocument:xmlns:container">
  <rootfiles><rootfile full-path="OEBPS/content.opf"
    media-type="application/oebps-package+xml"/></rootfiles>
</container>)";

// The spine orders the chapters unlike the manifest; one href is %-escaped with a fragment.
const QByteArray kPackage = R"(<?xml version="1.0"?>
<package xmlns="http://www.idpf.org/2007/opf" version="3.0">
  <metadata xmlns:dc="http://purl.org/dc/elements/1.1/">
    <dc:title> The  Tiny
      Book </dc:title>
  </metadata>
  <manifest>
    <item id="c2" href="text/chapter%202.xhtml#start" media-type="application/xhtml+xml"/>
    <item id="c1" href="text/one.xhtml" media-type="application/xhtml+xml"/>
    <item id="css" href="style.css" media-type="text/css"/>
    <item id="up" href="../../outside.xhtml" media-type="application/xhtml+xml"/>
  </manifest>
  <spine><itemref idref="c1"/><itemref idref="css"/><itemref idref="up"/>
    <itemref idref="c2"/><itemref idref="gone"/></spine>
</package>)";

// The title goes into the head alone, so a test can tell whether it leaks into the text that is
// read.
QByteArray Page(const char* title, const char* body) {
    // The first piece is made a QByteArray because two plain character pointers cannot be joined
    // with a plus.
    return QByteArray(
               "<?xml version=\"1.0\"?><html xmlns=\"http://www.w3.org/1999/xhtml\">"
               "<head><title>") +
           title + "</title></head><body>" + body + "</body></html>";
}

// The tests reach into this list by position: 1 is the container, 2 the package and 3 the first
// chapter, so new members belong at the end. The second chapter's name has a real space, which its
// href writes as %20.
Members Book() {
    return {{QStringLiteral("mimetype"), "application/epub+zip"},
            {QStringLiteral("META-INF/container.xml"), kContainer},
            {QStringLiteral("OEBPS/content.opf"), kPackage},
            {QStringLiteral("OEBPS/text/one.xhtml"),
             Page("One", "<h1>One</h1><p>Call me <a href=\"chapter%202.xhtml\">Ishmael</a>.</p>")},
            {QStringLiteral("OEBPS/text/chapter 2.xhtml"),
             Page("Two", "<h2>Two</h2><p>It was <frame src=\"http://127.0.0.1:9/x\"> cold.</p>")}};
}

// Packs the members uncompressed, the mimetype first as books have it.
bool PackEpub(const QString& path, const Members& members) {
    return MakeZip(path, members, ZipMethod::Store);
}

// The session reference is taken from the Harness, so h has to be declared before s.
struct EpubTest : ::testing::Test {
    Harness h;
    QTemporaryDir files;
    ReadingSession& s = h.app->session;

    // OpenFile takes no path; it reads the one set in the session just before.
    void Open(const QString& path) {
        s.currentFilePath = path;
        OpenFile(*h.app);
    }
};

TEST_F(EpubTest, ReadsTheSpineInOrderAsPlainTextUnderTheBooksTitle) {
    const QString path = files.filePath(QStringLiteral("tiny.epub"));
    ASSERT_TRUE(PackEpub(path, Book()));
    Open(path);
    // Each page reads as the converter makes it, without its <title>, which repeats the
    // chapter's heading; the frame fetched nothing.
    EXPECT_EQ(s.currentText, QStringLiteral("One\n\nCall me Ishmael.\n\nTwo\n\nIt was  cold."));
    // The line break and repeated spaces inside the package's title are folded to single spaces.
    EXPECT_EQ(h.Of(QStringLiteral("caption")).last(),
              QStringLiteral("\"Lexiglide... The Tiny Book\""));
    EXPECT_EQ(h.app->links.nextLinkNumber, 1) << "a book's links get no numbers";
    EXPECT_TRUE(h.Of(QStringLiteral("message")).isEmpty());
    EXPECT_TRUE(s.textHasFile);
}

TEST_F(EpubTest, ABookWithoutATitleIsShownByItsFileName) {
    Members members = Book();
    // The text must match the package exactly, the line break and six spaces included; otherwise
    // nothing is replaced and the title stays.
    members[2].second.replace("<dc:title> The  Tiny\n      Book </dc:title>", "");
    const QString path = files.filePath(QStringLiteral("untitled.epub"));
    ASSERT_TRUE(PackEpub(path, members));
    Open(path);
    EXPECT_EQ(h.Of(QStringLiteral("caption")).last(),
              QStringLiteral("\"Lexiglide... untitled.epub\""));
}

TEST_F(EpubTest, ADamagedBookLoadsNothingAndSaysSo) {
    struct Case {
        const char* name;
        std::function<void(Members&)> damage;
    };
    // Each entry spoils one step on the way from the container through the package to the
    // chapters.
    const Case cases[] = {
        {"no container", [](Members& m) { m.removeAt(1); }},
        {"container without a root file",
         [](Members& m) { m[1].second = "<container><rootfiles/></container>"; }},
        {"package missing", [](Members& m) { m.removeAt(2); }},
        {"package not XML", [](Members& m) { m[2].second = "\x01\x02 not xml at all"; }},
        {"empty spine",
         [](Members& m) {
             // Without c1 and c2 the spine still names a style sheet, a path outside the book and
             // an id missing from the manifest, none of which can be read as a chapter.
             m[2].second.replace("<itemref idref=\"c1\"/>", "")
                 .replace("<itemref idref=\"c2\"/>", "");
         }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Members members = Book();
        c.damage(members);
        const QString path = files.filePath(QString::fromLatin1(c.name) + QStringLiteral(".epub"));
        ASSERT_TRUE(PackEpub(path, members));
        // The text and the recorded lines are set afresh, so neither a loaded text nor a message
        // of the case before can hide a failure.
        s.currentText = QStringLiteral("kept");
        h.lines.clear();
        Open(path);
        EXPECT_EQ(s.currentText, QStringLiteral("kept"));
        ASSERT_EQ(h.Of(QStringLiteral("message")).size(), 1);
        EXPECT_TRUE(h.Of(QStringLiteral("message"))[0].contains(QLatin1String("Couldn't Open")));
    }

    // The name promises a book but the bytes are no archive at all.
    const QString notZip = files.filePath(QStringLiteral("plain.epub"));
    WriteFile(notZip, "just some text");
    h.lines.clear();
    Open(notZip);
    EXPECT_EQ(h.Of(QStringLiteral("message")).size(), 1);
}

TEST_F(EpubTest, WhatABookUnpacksStaysUnderTheSizeCap) {
    Members members = Book();
    // The body alone is 5000 bytes, above the cap of 4000 set below, so this chapter by itself is
    // too much.
    members[3].second = Page("Big", QByteArray(5000, 'x').constData());
    const QString path = files.filePath(QStringLiteral("big.epub"));
    ASSERT_TRUE(PackEpub(path, members));
    h.app->sources.maxLoadBytes = 4000;
    s.currentText = QStringLiteral("kept");
    Open(path);
    EXPECT_EQ(s.currentText, QStringLiteral("kept"));
    ASSERT_EQ(h.Of(QStringLiteral("message")).size(), 1);
    EXPECT_TRUE(h.Of(QStringLiteral("message"))[0].contains(QLatin1String("larger than")));
}

TEST(EpubPackage, ResolvesHrefsAgainstThePackageFolderAndKeepsInsideTheBook) {
    // From the folder OEBPS, "../../outside.xhtml" climbs above the book's root and is dropped.
    // "text/chapter%202.xhtml#start" loses its fragment and is unescaped to "chapter 2.xhtml".
    const EpubPackage p = ParseEpubPackage(kPackage, QStringLiteral("OEBPS/content.opf"));
    EXPECT_EQ(p.title, QStringLiteral("The Tiny Book"));
    EXPECT_EQ(p.documents, (QStringList{QStringLiteral("OEBPS/text/one.xhtml"),
                                        QStringLiteral("OEBPS/text/chapter 2.xhtml")}));
    EXPECT_EQ(EpubPackagePath(kContainer), QStringLiteral("OEBPS/content.opf"));
    // A root file entry without a full-path gives an empty path.
    EXPECT_EQ(EpubPackagePath("<container><rootfile/></container>"), QString());
}

}  // namespace
