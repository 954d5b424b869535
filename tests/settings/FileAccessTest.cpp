// SPDX-License-Identifier: GPL-3.0-or-later
// The one way the program reads files, and the clearing up of what its saves leave behind.

#include "HeadlessApp.h"
#include "TestSupport.h"

#include "base/FileAccess.h"
#include "commands/Startup.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <gtest/gtest.h>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

// The head of a file: whole when it fits the cap, else the first `cap` bytes and TooLarge; what
// is no regular file is not read, and nothing waits.
TEST(FileAccess, TheHeadOfARegularFileUpToTheCap) {
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("f"));
    const struct {
        int size;
        FileReadStatus status;
        int read;
    } cases[] = {
        {0, FileReadStatus::Read, 0},           {9, FileReadStatus::Read, 9},
        {10, FileReadStatus::Read, 10},         {11, FileReadStatus::TooLarge, 10},
        {100000, FileReadStatus::TooLarge, 10},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << "case " << (&c - &*std::begin(cases)));
        QByteArray bytes(c.size, 'x');
        for (int i = 0; i < c.size; ++i) {
            bytes[i] = char('a' + i % 26);
        }
        WriteFile(path, bytes);
        const FileBytes head = ReadRegularFileHead(path, 10);
        EXPECT_EQ(head.status, c.status) << c.size;
        EXPECT_EQ(head.bytes, bytes.left(c.read)) << c.size;
    }
    const QString fifo = dir.filePath(QStringLiteral("fifo"));
    ASSERT_EQ(::mkfifo(QFile::encodeName(fifo).constData(), 0600), 0);
    EXPECT_EQ(ReadRegularFileHead(fifo, 10).status, FileReadStatus::NotRegular);
    EXPECT_EQ(ReadRegularFileHead(dir.path(), 10).status, FileReadStatus::NotRegular);
    EXPECT_EQ(ReadRegularFileHead(dir.filePath(QStringLiteral("none")), 10).status,
              FileReadStatus::Missing);
}

void SetModified(const QString& path, time_t seconds) {
    const timespec times[2] = {{seconds, 0}, {seconds, 0}};
    ASSERT_EQ(
        ::utimensat(AT_FDCWD, QFile::encodeName(path).constData(), times, AT_SYMLINK_NOFOLLOW), 0)
        << path.toStdString();
}

// What a save that was killed left: a file under the save's temporary name, from before.
void Leftover(const QString& path, time_t modified) {
    WriteFile(path, "half a save");
    SetModified(path, modified);
}

// The names in a folder, sorted, as one text for readable failures.
std::string Names(const QString& folder) {
    QStringList names = QDir(folder).entryList(QDir::AllEntries | QDir::NoDotAndDotDot |
                                               QDir::System | QDir::Hidden);
    names.sort();
    return names.join(QLatin1Char(' ')).toStdString();
}

// At start the temporaries that saves of the program's own files left are removed; nothing else
// goes: not a person's backup, not another program's file, not a link, a folder, a FIFO, another
// user's file, or a save of a program that is running now.
TEST(StaleSaveTemporaries, GoAtStartAndNothingElseDoes) {
    QTemporaryDir dir;
    const time_t hourAgo = ::time(nullptr) - 3600;
    const QStringList gone = {
        QStringLiteral("Lexiglide.bkm.AbCdEf"),
        QStringLiteral("Lexiglide.ini.qXyZwV"),
        QStringLiteral("Lexiglide-extras.ini.KlMnOp"),
        QStringLiteral("Lexiglide-resume.json.ZzzZzz"),
        QStringLiteral("~1234.HgFeDc"),
    };
    for (const QString& name : gone) {
        Leftover(dir.filePath(name), hourAgo);
    }
    QStringList kept = {
        QStringLiteral("Lexiglide.bkm"),         // the file itself
        QStringLiteral("Lexiglide.bkm.backup"),  // a person's names
        QStringLiteral("Lexiglide.ini.BEFORE"),
        QStringLiteral("Lexiglide.bkm.AbCdE"),  // not the pattern
        QStringLiteral("Lexiglide.bkm.AbCdEfG"),
        QStringLiteral("Lexiglide.bkm.AbC1Ef"),
        QStringLiteral("Lexiglide.bkm.AbCdEf.x"),
        QStringLiteral("Lexiglide.bkmAbCdEfg"),
        QStringLiteral("notes.txt.AbCdEf"),  // not the program's file
        QStringLiteral("lexiglide.bkm.AbCdEf"),
        QStringLiteral("~12a.AbCdEf"),
        QStringLiteral("~.AbCdEf"),
    };
    for (const QString& name : kept) {
        Leftover(dir.filePath(name), hourAgo);
    }
    // A save in progress of a program that is running: newer than this start.
    Leftover(dir.filePath(QStringLiteral("Lexiglide.ini.NoWwWw")), ::time(nullptr) + 3600);
    kept << QStringLiteral("Lexiglide.ini.NoWwWw");
    // A link under such a name, and what it leads to; a folder; a FIFO; a second name of a file.
    QTemporaryDir elsewhere;
    const QString target = elsewhere.filePath(QStringLiteral("mine.txt"));
    Leftover(target, hourAgo);
    ASSERT_TRUE(QFile::link(target, dir.filePath(QStringLiteral("Lexiglide.bkm.LiNkEd"))));
    SetModified(dir.filePath(QStringLiteral("Lexiglide.bkm.LiNkEd")), hourAgo);
    ASSERT_TRUE(QDir(dir.path()).mkdir(QStringLiteral("Lexiglide.bkm.FoLdEr")));
    SetModified(dir.filePath(QStringLiteral("Lexiglide.bkm.FoLdEr")), hourAgo);
    ASSERT_EQ(
        ::mkfifo(
            QFile::encodeName(dir.filePath(QStringLiteral("Lexiglide.ini.FiFoOo"))).constData(),
            0600),
        0);
    SetModified(dir.filePath(QStringLiteral("Lexiglide.ini.FiFoOo")), hourAgo);
    const QString linked = elsewhere.filePath(QStringLiteral("linked.txt"));
    Leftover(linked, hourAgo);
    ASSERT_EQ(
        ::link(QFile::encodeName(linked).constData(),
               QFile::encodeName(dir.filePath(QStringLiteral("Lexiglide.ini.HaRdLk"))).constData()),
        0);
    kept << QStringLiteral("Lexiglide.bkm.LiNkEd") << QStringLiteral("Lexiglide.bkm.FoLdEr")
         << QStringLiteral("Lexiglide.ini.FiFoOo") << QStringLiteral("Lexiglide.ini.HaRdLk");
    if (::geteuid() == 0) {
        const QString others = dir.filePath(QStringLiteral("Lexiglide.bkm.OtHeRs"));
        Leftover(others, hourAgo);
        ASSERT_EQ(::lchown(QFile::encodeName(others).constData(), 12345, 12345), 0);
        kept << QStringLiteral("Lexiglide.bkm.OtHeRs");
    }

    CliOptions options;
    options.programDir = dir.path();
    const CliRun run = RunCli(QStringLiteral("state\n"), options);
    ASSERT_EQ(run.exitCode, 0) << run.errors.toStdString();
    kept.sort();
    EXPECT_EQ(Names(dir.path()), kept.join(QLatin1Char(' ')).toStdString());
    EXPECT_TRUE(QFileInfo::exists(target));
    EXPECT_TRUE(QFileInfo::exists(linked));
}

// Both folders the program keeps files in are cleared: its own and the per-user data folder.
TEST(StaleSaveTemporaries, GoFromTheProgramFolderAndTheUserDataFolder) {
    HeadlessApp h;
    QTemporaryDir user;
    h.platform.userDataDir = user.path();
    const time_t hourAgo = ::time(nullptr) - 3600;
    Leftover(h.programDir.filePath(QStringLiteral("Lexiglide.ini.AbCdEf")), hourAgo);
    Leftover(user.filePath(QStringLiteral("Lexiglide-resume.json.AbCdEf")), hourAgo);
    WriteFile(user.filePath(QStringLiteral("Lexiglide-resume.json")), "{}");
    RemoveStaleSaveTemporaries(*h.app);
    EXPECT_EQ(Names(h.programDir.path()), "");
    EXPECT_EQ(Names(user.path()), "Lexiglide-resume.json");
}

}  // namespace
