// SPDX-License-Identifier: GPL-3.0-or-later
#include "Fixtures.h"
#include "Harness.h"
#include "TestSupport.h"

#include "sources/Archives.h"
#include "sources/OpenFile.h"

#include <QTemporaryDir>

#include <unistd.h>

#include <gtest/gtest.h>

namespace {

// Opens zip archives built on the spot and checks what is read, shown, reported and left on disk.
// Most tests go through LoadAFile, with the path queued as the dialog's answer and, where members
// must be chosen, a windowAnswer for the list window. Others call ZippityDooDah or
// ExtractBookmarkedMember first and OpenFile afterwards, because the extracted file exists only
// between those steps. The harness records messages and dialogs in h.lines, while the session and
// source state show the outcome.
struct ArchivesTest : ::testing::Test {
    Harness h;
    QTemporaryDir files;
    // These references point into h, so h has to stay declared above them: members are initialized
    // in order of declaration.
    AppState& app = *h.app;
    ReadingSession& s = h.app->session;
    SourceState& src = h.app->sources;

    QString Path(const QString& name) const { return files.filePath(name); }
    // "Load a File..." with the reader picking `path` in the open dialog.
    void LoadAFileAnswering(const QString& path) {
        // The answer must be queued first, since LoadAFile asks for the path while it runs.
        h.answers.Push(path);
        LoadAFile(app);
    }
};

TEST_F(ArchivesTest, OneMemberOpensWithoutAQuestionAndLeavesNothingBehind) {
    const QString archive = Path(QStringLiteral("tales.zip"));
    ASSERT_TRUE(MakeZip(archive, {{QStringLiteral("story.txt"), "Once upon a time"}}));
    LoadAFileAnswering(archive);
    // frmUnzip is the window that lists members; with a single member there is nothing to choose,
    // so it must not appear.
    EXPECT_FALSE(h.Of(QStringLiteral("dialog")).contains(Json(QStringLiteral("frmUnzip"))));
    EXPECT_EQ(s.currentText, QStringLiteral("Once upon a time"));
    EXPECT_EQ(h.surface.Caption(),
              QStringLiteral("Lexiglide... ") + archive + QStringLiteral(">>story.txt"));
    EXPECT_EQ(s.archivePath, archive);
    EXPECT_EQ(s.history[s.currentHistoryIndex].archivePath, archive);
    // The flag is cleared again by the end of the load; it is set while an extracted file waits to
    // be opened.
    EXPECT_FALSE(src.extractedFromArchive);
    EXPECT_EQ(h.Temporaries(), QStringList());
    EXPECT_TRUE(h.Of(QStringLiteral("message")).isEmpty());
}

TEST_F(ArchivesTest, SeveralMembersAreListedAsStoredAndTheChosenOneIsOpened) {
    // With a folder entry, as the zip program writes archives of a folder.
    const QString archive = Path(QStringLiteral("two.zip"));
    ASSERT_TRUE(MakeZip(archive, {{QStringLiteral("a.txt"), "first member"},
                                  {QStringLiteral("docs/"), {}},
                                  {QStringLiteral("docs/b.txt"), "second member"}}));

    QStringList listed;
    QString caption;
    // Called with the list window while LoadAFile is running. It captures listed and caption by
    // reference, so both must live until the load returns.
    h.windowAnswer = [&](ProgramWindow& w) {
        auto* list = qobject_cast<QListWidget*>(w.AnswerControl());
        for (int i = 0; i < list->count(); ++i) {
            listed.append(list->item(i)->text());
        }
        caption = w.windowTitle();
        // Choose returns an answer function, which is called on this window at once, after the
        // rows have been copied.
        Harness::Choose(QStringLiteral("docs/b.txt"))(w);
    };
    LoadAFileAnswering(archive);
    EXPECT_EQ(listed, (QStringList{QStringLiteral("a.txt"), QStringLiteral("docs/b.txt")}));
    EXPECT_EQ(caption, QStringLiteral("Unzip"));
    EXPECT_EQ(src.memberChoice, 1);
    EXPECT_EQ(src.archiveMemberName, QStringLiteral("docs/b.txt"));
    EXPECT_EQ(s.currentText, QStringLiteral("second member"));
    EXPECT_TRUE(h.surface.Caption().endsWith(QStringLiteral(">>docs/b.txt")));
    EXPECT_EQ(h.Temporaries(), QStringList());
}

TEST_F(ArchivesTest, NoChoiceOpensNothingAndTheNextArchiveStillOpens) {
    const QString archive = Path(QStringLiteral("two.zip"));
    ASSERT_TRUE(MakeZip(archive, {{QStringLiteral("a.txt"), "a"}, {QStringLiteral("b.txt"), "b"}}));
    // Four ways to leave the window without a choice. The last one selects a row first, to show
    // that a selected row does not count when the window is cancelled.
    const std::pair<const char*, std::function<void(ProgramWindow&)>> ways[] = {
        {"cancel", [](ProgramWindow& w) { w.CancelButton()->click(); }},
        {"close box", [](ProgramWindow& w) { w.close(); }},
        {"OK with no row", [](ProgramWindow& w) { w.OkButton()->click(); }},
        {"cancel after a click",
         [](ProgramWindow& w) {
             auto* list = qobject_cast<QListWidget*>(w.AnswerControl());
             list->setCurrentRow(0);
             w.CancelButton()->click();
         }},
    };
    for (const auto& [way, answer] : ways) {
        SCOPED_TRACE(way);
        h.windowAnswer = answer;
        LoadAFileAnswering(archive);
        // -1 stands for no member chosen, and is also what failed and empty archives leave behind.
        EXPECT_EQ(src.memberChoice, -1);
        EXPECT_EQ(s.currentText, QString());
        EXPECT_EQ(s.history[0].text, QString());
        EXPECT_EQ(h.Temporaries(), QStringList());
    }
    const QString one = Path(QStringLiteral("one.zip"));
    ASSERT_TRUE(MakeZip(one, {{QStringLiteral("only.txt"), "only"}}));
    // The answer from the last round is still set, but a single member opens without the window,
    // so it cannot cancel this load.
    LoadAFileAnswering(one);
    EXPECT_EQ(s.currentText, QStringLiteral("only"));
}

TEST_F(ArchivesTest, DamagedOrMissingArchivesAreReported) {
    QByteArray damaged;
    {
        const QString good = Path(QStringLiteral("good.zip"));
        ASSERT_TRUE(MakeZip(good, {{QStringLiteral("a.txt"), QByteArray(2000, 'a')}}));
        QFile f(good);
        ASSERT_TRUE(f.open(QIODevice::ReadOnly));
        // The block ends right after this, which closes the file and leaves just the shortened
        // bytes for the cases below.
        damaged = f.readAll().left(60);  // the member's start, no central directory
    }
    const std::pair<const char*, QByteArray> cases[] = {
        {"cut.zip", damaged},
        {"text.zip", "this is not an archive"},
        {"empty-file.zip", QByteArray()},
    };
    for (const auto& [name, bytes] : cases) {
        SCOPED_TRACE(name);
        // Clears the previous round's lines, so the comparison below proves exactly one message
        // for this file.
        h.lines.clear();
        const QString path = Path(QString::fromLatin1(name));
        WriteFile(path, bytes);
        LoadAFileAnswering(path);
        EXPECT_EQ(h.Of(QStringLiteral("message")),
                  QStringList{Json(QStringLiteral("Could not unzip ") + path)});
        EXPECT_EQ(src.memberChoice, -1);
        EXPECT_TRUE(src.memberList.isEmpty());
        EXPECT_EQ(s.currentText, QString());
    }
    h.lines.clear();
    const QString missing = Path(QStringLiteral("missing.zip"));
    // Nothing was written at this path, and the report is the same as for a damaged archive.
    LoadAFileAnswering(missing);
    EXPECT_EQ(h.Of(QStringLiteral("message")),
              QStringList{Json(QStringLiteral("Could not unzip ") + missing)});
}

// A valid archive with no members is not an error: no message appears, no choice is made and no
// text is loaded. This sets it apart from the zero-byte file above, which is reported.
TEST_F(ArchivesTest, ArchiveWithoutMembersOpensNothingSilently) {
    const QString path = Path(QStringLiteral("none.zip"));
    ASSERT_TRUE(MakeZip(path, {}));
    LoadAFileAnswering(path);
    EXPECT_TRUE(h.Of(QStringLiteral("message")).isEmpty());
    EXPECT_EQ(src.memberChoice, -1);
    EXPECT_EQ(s.history[0].text, QString());
}

// The refused names are either absolute or end in "." or "..", which leaves no usable file name.
// Relative folder parts before a proper name are treated differently: they are dropped, as the
// next test shows.
TEST_F(ArchivesTest, MemberNamesThatWouldLeaveTheFolderAreRefused) {
    for (const char* name : {"..", ".", "/etc/evil.txt", "docs/..", "docs/."}) {
        SCOPED_TRACE(name);
        h.lines.clear();
        const QString archive = Path(QStringLiteral("hostile.zip"));
        ASSERT_TRUE(MakeZip(archive, {{QString::fromLatin1(name), "owned"}}));
        LoadAFileAnswering(archive);
        EXPECT_EQ(h.Of(QStringLiteral("message")),
                  QStringList{Json(QStringLiteral("Could not unzip ") + archive)});
        EXPECT_EQ(src.memberChoice, -1);
        EXPECT_EQ(s.currentText, QString());
        EXPECT_EQ(h.Temporaries(), QStringList());
        // Holds only on a machine that has no such file to begin with.
        EXPECT_FALSE(QFileInfo::exists(QStringLiteral("/etc/evil.txt")));
    }
}

TEST_F(ArchivesTest, FolderPartOfAMemberNameIsDropped) {
    const QString archive = Path(QStringLiteral("up.zip"));
    ASSERT_TRUE(MakeZip(archive, {{QStringLiteral("../../up.txt"), "stays inside"}}));
    s.currentFilePath = archive;
    // Takes the archive from currentFilePath and replaces it with the path of the extracted
    // member. Calling it directly stops the work before OpenFile, while the temporary file can
    // still be examined.
    ZippityDooDah(app);
    ASSERT_TRUE(src.extractedFromArchive);
    EXPECT_EQ(s.currentFilePath, src.archiveTempFolder + QStringLiteral("/up.txt"));
    // Had the "../../" been followed, the file would have landed outside the temporary folder. The
    // two checks look beside the archive and beside the program folder.
    EXPECT_FALSE(QFileInfo::exists(Path(QStringLiteral("up.txt"))));
    EXPECT_FALSE(QFileInfo::exists(QFileInfo(h.programDir.path()).dir().filePath("up.txt")));
    // OpenFile reads the extracted file and also removes it with its folder, which the empty list
    // of temporaries confirms.
    OpenFile(app);
    EXPECT_EQ(s.currentText, QStringLiteral("stays inside"));
    EXPECT_EQ(h.Temporaries(), QStringList());
}

TEST_F(ArchivesTest, ExtractionGoesIntoAFreshFolderForTheOwnerAlone) {
    const QString archive = Path(QStringLiteral("tales.zip"));
    ASSERT_TRUE(MakeZip(archive, {{QStringLiteral("story.txt"), "text"}}));
    s.currentFilePath = archive;
    ZippityDooDah(app);
    ASSERT_TRUE(src.extractedFromArchive);
    const QFileInfo folder(src.archiveTempFolder);
    // The extraction folder "~0" lies inside a folder named after the process id, so two running
    // programs do not share one.
    EXPECT_EQ(folder.fileName(), QStringLiteral("~0"));
    // Inside the program's own folder under the system's temporary folder, never beside the
    // program, whose folder may be read-only.
    const QFileInfo own(folder.absolutePath());
    EXPECT_EQ(own.absolutePath(), QFileInfo(QDir::tempPath()).absoluteFilePath());
    EXPECT_TRUE(own.fileName().startsWith(QStringLiteral("lexiglide-%1.").arg(getpid())));
    const auto owner = QFileDevice::ReadOwner | QFileDevice::WriteOwner;
    // Group and others together. Masking with this must leave nothing for either folder.
    const auto everyone = QFileDevice::ReadGroup | QFileDevice::WriteGroup | QFileDevice::ExeGroup |
                          QFileDevice::ReadOther | QFileDevice::WriteOther | QFileDevice::ExeOther;
    EXPECT_EQ(own.permissions() & everyone, QFileDevice::Permissions());
    EXPECT_EQ(folder.permissions() & everyone, QFileDevice::Permissions());
    // The mask removes the flags Qt reports for the current user, which would otherwise spoil the
    // comparison. What remains must be read and write for the owner and nothing for anyone else;
    // the owner's execute bit is outside the mask and is not checked.
    EXPECT_EQ(QFileInfo(s.currentFilePath).permissions() & (owner | everyone), owner);
    OpenFile(app);
    EXPECT_EQ(h.Temporaries(), QStringList());
}

TEST_F(ArchivesTest, MemberPastTheCapLoadsNothing) {
    // Lowered from its usual value so that a small test file can go past it.
    src.maxLoadBytes = 1000;
    const QString archive = Path(QStringLiteral("bomb.zip"));
    ASSERT_TRUE(MakeZip(archive, {{QStringLiteral("zeros.txt"), QByteArray(100000, '\0')}}));
    // 100000 zero bytes compress to less than the cap. This makes sure that the unpacked size is
    // what stops the load, not the size of the archive.
    ASSERT_LT(QFileInfo(archive).size(), 1000);
    LoadAFileAnswering(archive);
    EXPECT_EQ(h.Of(QStringLiteral("message")),
              QStringList{Json(QStringLiteral("Could not unzip ") + archive +
                               QStringLiteral(" (larger than 1000 bytes)"))});
    EXPECT_EQ(src.memberChoice, -1);
    EXPECT_EQ(s.currentText, QString());
    EXPECT_EQ(h.Temporaries(), QStringList());
}

// Two layers are undone in one load: the member is taken out of the zip, then its gzip content is
// unpacked. The caption still names inner.gz, and neither step may leave a temporary file.
TEST_F(ArchivesTest, GzipMemberOfAnArchiveIsDecompressedToo) {
    const QString gz = Path(QStringLiteral("inner.gz"));
    ASSERT_TRUE(Gzip("deep text", gz));
    QFile f(gz);
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    const QString archive = Path(QStringLiteral("outer.zip"));
    ASSERT_TRUE(MakeZip(archive, {{QStringLiteral("inner.gz"), f.readAll()}}));
    LoadAFileAnswering(archive);
    EXPECT_EQ(s.currentText, QStringLiteral("deep text"));
    EXPECT_EQ(h.surface.Caption(),
              QStringLiteral("Lexiglide... ") + archive + QStringLiteral(">>inner.gz"));
    EXPECT_EQ(h.Temporaries(), QStringList());
}

TEST_F(ArchivesTest, BookmarkedMemberIsExtractedAgain) {
    const QString archive = Path(QStringLiteral("shelf.zip"));
    ASSERT_TRUE(MakeZip(
        archive, {{QStringLiteral("a.txt"), "a"}, {QStringLiteral("docs/b.txt"), "marked text"}}));
    // A bookmark into an archive keeps two parts: archivePath holds the zip, and currentFilePath
    // holds the member's name with its folder, not a path on disk.
    s.archivePath = archive;
    s.currentFilePath = QStringLiteral("docs/b.txt");
    ASSERT_TRUE(ExtractBookmarkedMember(app));
    EXPECT_TRUE(src.extractedFromArchive);
    // After extraction currentFilePath is a real path, and the member's docs/ folder is not
    // recreated under the temporary folder.
    EXPECT_EQ(s.currentFilePath, src.archiveTempFolder + QStringLiteral("/b.txt"));
    // Set by hand because this route passes no list window; in a normal load the name comes from
    // the member chosen.
    src.archiveMemberName = QStringLiteral("docs/b.txt");
    OpenFile(app);
    EXPECT_EQ(s.currentText, QStringLiteral("marked text"));
    EXPECT_EQ(h.Temporaries(), QStringList());
}

TEST_F(ArchivesTest, BookmarkedMemberThatIsGoneIsReported) {
    const QString archive = Path(QStringLiteral("shelf.zip"));
    ASSERT_TRUE(MakeZip(archive, {{QStringLiteral("a.txt"), "a"}}));
    s.archivePath = archive;
    s.currentFilePath = QStringLiteral("docs/gone.txt");
    // True although the member is missing: the result says that the archive was found, not that
    // anything was extracted. The caller goes on to OpenFile, which adds the second message, with
    // the bare file name.
    EXPECT_TRUE(ExtractBookmarkedMember(app));
    OpenFile(app);
    EXPECT_EQ(h.Of(QStringLiteral("message")),
              (QStringList{Json(QStringLiteral("Could not unzip docs/gone.txt")),
                           Json(QStringLiteral("Couldn't Open gone.txt"))}));
    EXPECT_EQ(h.Temporaries(), QStringList());

    h.lines.clear();
    s.archivePath = Path(QStringLiteral("moved.zip"));
    s.currentFilePath = QStringLiteral("a.txt");
    // With the archive itself gone the result is false, and currentFilePath keeps the member's
    // name, so the bookmark's data is unchanged.
    EXPECT_FALSE(ExtractBookmarkedMember(app));
    EXPECT_EQ(h.Of(QStringLiteral("message")),
              QStringList{Json(Path(QStringLiteral("moved.zip")) + QStringLiteral(" not found"))});
    EXPECT_EQ(s.currentFilePath, QStringLiteral("a.txt"));
}

}  // namespace
