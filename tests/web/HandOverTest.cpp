// SPDX-License-Identifier: GPL-3.0-or-later
#include "HeadlessApp.h"
#include "TestSupport.h"
#include "web/HandOver.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <sys/stat.h>

namespace {

QString U(const char* utf8) {
    return QString::fromUtf8(utf8);
}

// A whole one-pixel PNG picture.
const QByteArray kPng = QByteArray::fromHex(
    "89504e470d0a1a0a0000000d4948445200000001000000010806000000"
    "1f15c4890000000d49444154789c6360000002000154a24f5d0000000049454e44ae426082");
const QByteArray kLauncher = "[Desktop Entry]\nType=Application\nName=Run\nExec=sh -c true\n";

class HandOverTest : public testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(dir.isValid());
        // Files are expected to be opened under their real path with links resolved. The temporary
        // folder may itself lie behind a link, so the expected addresses must start from its
        // resolved path.
        root = QDir(dir.path()).canonicalPath();
    }
    QString Path(const char* name) const { return root + u'/' + U(name); }
    // Without the last argument the file has no execute bit. The permissions are set explicitly,
    // so the result does not depend on the defaults of the machine.
    QString Make(const char* name, const QByteArray& bytes, bool executable = false) const {
        const QString path = Path(name);
        WriteFile(path, bytes);
        QFileDevice::Permissions p = QFileDevice::ReadOwner | QFileDevice::WriteOwner;
        if (executable) {
            p |= QFileDevice::ExeOwner;
        }
        QFile::setPermissions(path, p);
        return path;
    }
    // The target need not exist, which the dangling link below makes use of. A failed assertion
    // leaves only this helper, not the test that called it.
    void Link(const QString& target, const char* name) const {
        ASSERT_TRUE(QFile::link(target, Path(name))) << name;
    }

    QTemporaryDir dir;
    QString root;
};

TEST_F(HandOverTest, EachTargetIsJudgedByWhatItIs) {
    // A real program of the system. Its bytes are written below as tool.dat without an execute
    // bit, so only the content can give it away.
    QFile program(QStringLiteral("/bin/true"));
    ASSERT_TRUE(program.open(QIODevice::ReadOnly));
    const QByteArray elf = program.readAll();

    const QString doc = Make("doc.pdf", "%PDF-1.4\n%\xe2\xe3\xcf\xd3\n1 0 obj\n<<>>\nendobj\n");
    Make("notes.txt", "Just some notes.\n");
    const QString script = Make("prog.sh", "#!/bin/sh\necho run\n", true);
    const QString launcher = Make("x.desktop", kLauncher);
    Make("readme.txt", kLauncher);
    // Forty lines of 44 bytes put the launcher group 1,760 bytes into the file, so looking at the
    // first few lines would not find it.
    Make("padded.conf",
         QByteArray("# a comment line that pushes the group down\n").repeated(40) + kLauncher);
    // The same bytes with the same execute bit under two names: as .png the picture is handed
    // over, as .sh it is refused. The bit alone does not decide for a real picture.
    Make("photo.png", kPng, true);
    Make("photo.sh", kPng, true);
    Make("setup.exe", "MZ\x90\x00\x03\x00\x00\x00\x04\x00\x00\x00\xff\xff", false);
    // Plain text without an execute bit, refused for its ending alone.
    Make("notes.exe", "Only text.\n");
    Make("tool.dat", elf);
    Make("game.jar", "PK\x03\x04 not much of an archive");
    Make("plain.txt", "Text with an execute bit.\n", true);
    Link(launcher, "picture.png");
    Link(script, "alias.jpg");
    Link(doc, "report.pdf");
    Link(Path("gone.txt"), "dangling.png");
    ASSERT_TRUE(QDir(root).mkdir(QStringLiteral("folder")));
    // Opening a pipe for reading waits until somebody writes to it. The kind of file must
    // therefore be found out before its content is looked at, or this case would hang.
    ASSERT_EQ(mkfifo(Path("pipe.png").toLocal8Bit().constData(), 0600), 0);

    const QString file = QStringLiteral("file://");
    const QString launcherText = U(" is a launcher, which would start a program.");
    const QString programText = U(" is a program.");
    const QString elsewhere = U(" is neither a web address nor a file on this computer.");
    const struct {
        QString target;
        QString refusal;  // empty: handed to the shell
        QString opened;   // for a handed target: what the shell is given, when not the target
    } cases[] = {
        // Launchers, whatever the name or the part of the address that names no file.
        {file + launcher, launcherText, {}},
        {file + launcher + U("#y.png"), launcherText, {}},
        {file + Path("picture.png"), launcherText, {}},
        {Path("picture.png"), launcherText, {}},
        {Path("readme.txt"), launcherText, {}},
        {Path("padded.conf"), launcherText, {}},
        // Programs: an execute bit, or a kind that its program runs.
        {script, programText, {}},
        {file + script + U("?.jpg"), programText, {}},
        {file + Path("alias.jpg"), programText, {}},
        {Path("photo.sh"), programText, {}},
        {Path("plain.txt"), programText, {}},
        {Path("setup.exe"), programText, {}},
        {Path("notes.exe"), programText, {}},
        {Path("tool.dat"), programText, {}},
        {Path("game.jar"), programText, {}},
        // Neither a file nor a folder, or not on this computer.
        {Path("pipe.png"), U(" is neither a file nor a folder."), {}},
        {Path("dangling.png"), U(" is a link that leads nowhere."), {}},
        {U("smb://host/share/doc.pdf"), elsewhere, {}},
        {U("file://host/share/doc.pdf"), elsewhere, {}},
        {U("file:doc.pdf"), elsewhere, {}},
        {U("doc.pdf"), elsewhere, {}},
        {U("javascript:alert(1)"), elsewhere, {}},
        {U("mailto:a@lexiglide.invalid?attach=/etc/passwd"), elsewhere, {}},
        // Documents, folders and web addresses go.
        {doc, {}, file + doc},
        {file + doc + U("#page=2"), {}, file + doc},
        {Path("report.pdf"), {}, file + doc},
        {Path("notes.txt"), {}, file + Path("notes.txt")},
        {Path("photo.png"), {}, file + Path("photo.png")},
        {Path("folder"), {}, file + Path("folder")},
        {file + U("localhost") + doc, {}, file + doc},
        // A missing file is the shell's to report; exactly this name is what it looks for.
        {file + launcher + U(" "), {}, file + launcher + U("%20")},
        {Path("missing/"), {}, file + Path("missing/")},
        {U("https://x.example/setup.exe"), {}, U("https://x.example/setup.exe")},
        {U("http://x.example/a.png"), {}, U("http://x.example/a.png")},
        {U("ftp://x.example/f.zip"), {}, U("ftp://x.example/f.zip")},
        {U("mailto:a@lexiglide.invalid"), {}, U("mailto:a@lexiglide.invalid")},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.target.toStdString());
        const Result<CheckedTarget> checked = CheckHandOver(c.target);
        if (c.refusal.isEmpty()) {
            // This must stop the test on failure, because the lines below reach into the result,
            // which holds a target only when the check passed.
            ASSERT_TRUE(checked.Ok()) << checked.Reason().toStdString();
            // The address to open may differ from the one asked for: links are resolved, the
            // fragment of a local file is dropped and a space at the end becomes %20. Asked()
            // keeps the original wording, as the log of the shell does below.
            EXPECT_EQ(checked->Url().toString(QUrl::FullyEncoded), c.opened);
            EXPECT_EQ(checked->Asked(), c.target);
        } else {
            EXPECT_FALSE(checked.Ok());
            EXPECT_EQ(checked.Reason(), U("Not opened: ") + c.target + c.refusal);
        }

        // Through the one door, the reader learns why.
        HeadlessApp h;
        // The app is new for each target, so its log holds the entries of this one alone. A target
        // must leave either a shell entry or a message, never both, and the message must give the
        // same reason as the direct check above.
        EXPECT_EQ(OpenWithShell(*h.app, c.target).Ok(), c.refusal.isEmpty());
        EXPECT_EQ(h.Of(QStringLiteral("shell")),
                  c.refusal.isEmpty() ? QStringList{Json(c.target)} : QStringList());
        EXPECT_EQ(h.Of(QStringLiteral("message")),
                  c.refusal.isEmpty()
                      ? QStringList()
                      : QStringList{Json(U("Not opened: ") + c.target + c.refusal)});
    }
}

}  // namespace
