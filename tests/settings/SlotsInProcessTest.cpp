// SPDX-License-Identifier: GPL-3.0-or-later
#include "HeadlessApp.h"
#include "TestSupport.h"
#include "settings/SettingsFile.h"
#include "tools/TextCommands.h"
#include "ui/SlotNameWindow.h"
#include "ui/WindowFactory.h"

#include <QAbstractButton>
#include <QDir>
#include <QFile>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <functional>
#include <vector>

#include <sys/stat.h>
#include <unistd.h>

namespace {

// Opens the program's real windows; a person types `answer` into the slot-name dialog and
// presses OK, or presses Cancel when there is no answer.
class Person : public ProgramWindows {
public:
    // Stays in force for each window opened until a test changes it.
    std::optional<QString> answer;
    // Lists the code names in the order asked for, including those for which no window could be
    // made.
    QStringList opened;
    bool ShowModal(AppState& app, const QString& codeName) override {
        opened.append(codeName);
        // The window is destroyed when this call returns, so the dialog must have put its result
        // into the app state by then.
        std::unique_ptr<ProgramWindow> window = CreateProgramWindow(app, codeName);
        if (!window) {
            return false;
        }
        // show() does not wait as exec() would, so the code goes on and can press the button
        // itself.
        window->show();
        if (answer) {
            // An answer presupposes a window with a line edit named Text1; findChild gives null if
            // there is none.
            window->findChild<QLineEdit*>(QStringLiteral("Text1"))->setText(*answer);
            window->OkButton()->click();
        } else {
            window->CancelButton()->click();
        }
        return true;
    }
    QString PopupMenu(const QVector<MenuItem>&, int, int) override { return {}; }
    // Makes a test fail as soon as it reaches a window or command that is reported as not built.
    void NotBuilt(const QString& what) override { ADD_FAILURE() << what.toStdString(); }
};

// The headless program with the person at its windows, reading numbers in `numbers`.
struct Program {
    // Has to come before `surface`, which refers to a part of it; members are initialised in the
    // order of their declaration.
    HeadlessApp h;
    Person person;
    RecordingSurface& surface = h.surface;

    Program(const QString& folder, const QLocale& numbers) {
        // The platform keeps a pointer to `person`, so a Program has to stay at the address where
        // it was built.
        h.platform.windows = &person;
        h.platform.programDir = folder;
        h.app->numberLocale = numbers;
        // Comes after the program folder is set, so that the settings file is looked for in the
        // test's own folder.
        h.app->settingsFilePath = h.app->ProgramFile(QStringLiteral("Lexiglide.ini"));
    }
    AppState& App() { return *h.app; }
};

TEST(SlotsInProcess, ADecimalCommaLocaleWritesAndReadsItsOwnSeparator) {
    QTemporaryDir dir;
    const QLocale german(QLocale::German);
    {
        // Lives in a block of its own and is gone before the second program starts, which can
        // therefore learn the values only from the file.
        Program p(dir.path(), german);
        p.App().settings.pauseMultipliers.entry[5] = 1.25;
        p.App().settings.pauseMultipliers.entry[23] = 0.5;
        // State 0 is the normal window, for which placement is restored on loading.
        p.surface.SetWindowState(0);
        // The order is left, top, width, height. Left and height have a fraction, so both need the
        // decimal comma in the file.
        p.surface.SetGeometryTwips(QRectF(307.5, 1200, 9000, 4000.5));
        p.person.answer = QStringLiteral("Komma");
        SaveSlot(p.App(), 3);
        ASSERT_EQ(p.person.opened, QStringList{QStringLiteral("Form3")});
    }
    QFile file(dir.filePath(QStringLiteral("Lexiglide.ini")));
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    // Line index 2 is slot 3. The split is crude and cuts at commas inside quotes too, which makes
    // the decimal commas visible as extra pieces.
    const QList<QByteArray> items = file.readAll().split('\n').value(2).split(',');
    ASSERT_GE(items.size(), 53);
    EXPECT_EQ(items[8], "\"0\"");     // row 9: the window was normal
    EXPECT_EQ(items[9], "\"1200\"");  // row 10, top
    EXPECT_EQ(items[10], "\"307");    // row 11, left: "307,5" splits at its comma
    EXPECT_EQ(items[11], "5\"");
    // Row 35 would be at index 34, but rows 11 and 12 each fell into two pieces before it, so it
    // starts at 36 and its fraction is at 37.
    EXPECT_EQ(items[35 + 1], "\"1");  // row 35, after the split rows 11 and 12
    EXPECT_EQ(items[35 + 2], "25\"");

    Program q(dir.path(), german);
    LoadSlot(q.App(), 3);
    const Settings& s = q.App().settings;
    EXPECT_DOUBLE_EQ(s.pauseMultipliers.entry[5], 1.25);
    EXPECT_DOUBLE_EQ(s.pauseMultipliers.entry[23], 0.5);
    // An entry nobody changed also passes through the file as "1,2" and must come back as 1.2.
    EXPECT_DOUBLE_EQ(s.pauseMultipliers.entry[6], 1.2);
    EXPECT_FLOAT_EQ(s.windowLeft, 307.5f);
    EXPECT_FLOAT_EQ(s.windowHeight, 4000.5f);
    EXPECT_EQ(q.surface.WindowState(), 0);
    EXPECT_EQ(q.surface.GeometryTwips(), QRectF(307.5, 1200, 9000, 4000.5));
    // The caption is a prefix, a blank and the name. No prefix text has been loaded here, so only
    // the blank remains in front.
    EXPECT_EQ(q.App().menuCaptions.value(QStringLiteral("mnuLoadThree")), QStringLiteral(" Komma"));
}

TEST(SlotsInProcess, TheNameDialogShowsTheSlotAndSelectsItsName) {
    QTemporaryDir dir;
    Program p(dir.path(), QLocale::c());
    // A single & marks the mnemonic letter, while && stands for one visible ampersand.
    p.App().slotNameDialog.label = QStringLiteral("&Default && more...");
    p.App().slotNameDialog.name = QStringLiteral("Evening");
    std::unique_ptr<ProgramWindow> window = CreateProgramWindow(p.App(), QStringLiteral("Form3"));
    ASSERT_TRUE(window);
    EXPECT_EQ(window->windowTitle(), QStringLiteral("Save Current Settings"));
    // The menu item's caption as the menu shows it, without its mnemonic marker.
    EXPECT_EQ(window->findChild<QLabel*>(QStringLiteral("Label1"))->text(),
              QStringLiteral("Default & more..."));
    EXPECT_EQ(window->findChild<QLabel*>(QStringLiteral("Label2"))->text(),
              QStringLiteral("Menu Text:"));
    auto* text = window->findChild<QLineEdit*>(QStringLiteral("Text1"));
    // The name is preselected, so typing replaces it.
    EXPECT_EQ(text->selectedText(), QStringLiteral("Evening"));
    auto* ok = window->findChild<QPushButton*>(QStringLiteral("btnOK"));
    EXPECT_TRUE(ok->isDefault());
    EXPECT_EQ(ok->text(), QStringLiteral("OK"));
    EXPECT_EQ(window->CancelButton()->text(), QStringLiteral("Cancel"));
    // Without a close button in the frame, the dialog is left through OK, Cancel or Esc.
    EXPECT_FALSE(window->windowFlags().testFlag(Qt::WindowCloseButtonHint));

    window->show();
    // Typing alone must not touch the app state; after Esc the name there is still "Evening".
    text->setText(QStringLiteral("Night"));
    window->reject();  // Esc
    EXPECT_FALSE(p.App().slotNameDialog.accepted);
    EXPECT_EQ(p.App().slotNameDialog.name, QStringLiteral("Evening"));
}

// A settings file the program cannot read, or a name that is no regular file, is refused on save
// and left exactly as it is: writing it anew would lose the other slots and the caption.
TEST(SlotsInProcess, SaveRefusesAFileItCannotReadOrThatIsNoFile) {
    // `make` puts the obstacle in place of the settings file, and `reason` is the last part of the
    // message expected for it.
    struct Case {
        const char* name;
        std::function<void(const QString& ini, const QString& dir)> make;
        const char* reason;
    };
    // The call gives 0 on success. Opening a FIFO to read normally blocks until a writer appears,
    // so a save that did so without looking first would hang here.
    const auto fifo = [](const QString& path) {
        return ::mkfifo(QFile::encodeName(path).constData(), 0600) == 0;
    };
    std::vector<Case> cases = {
        {"larger than 64 MB",
         [](const QString& ini, const QString&) {
             QFile big(ini);
             ASSERT_TRUE(big.open(QIODevice::WriteOnly));
             // One byte above the limit is enough to be refused.
             ASSERT_TRUE(big.resize(kMaxSettingsFileBytes + 1));  // sparse: costs no disk
         },
         "It is larger than 64 MB."},
        {"a FIFO", [&](const QString& ini, const QString&) { ASSERT_TRUE(fifo(ini)); },
         "It is not a regular file."},
        {"a link to a FIFO",
         [&](const QString& ini, const QString& dir) {
             // The link itself looks harmless; the type of its target decides.
             ASSERT_TRUE(fifo(dir + QStringLiteral("/pipe")));
             ASSERT_TRUE(QFile::link(dir + QStringLiteral("/pipe"), ini));
         },
         "It is not a regular file."},
        {"a folder", [](const QString& ini, const QString&) { ASSERT_TRUE(QDir().mkdir(ini)); },
         "It is not a regular file."},
        {"a link that leads nowhere",
         [](const QString& ini, const QString& dir) {
             ASSERT_TRUE(QFile::link(dir + QStringLiteral("/gone.ini"), ini));
         },
         "No such file or directory"},
    };
    if (::getuid() != 0) {  // the owner of every file can read it anyway
        // Write permission alone is not enough, because a save has to read the other slots first.
        cases.push_back({"unreadable",
                         [](const QString& ini, const QString&) {
                             QFile f(ini);
                             ASSERT_TRUE(f.open(QIODevice::WriteOnly));
                             f.close();
                             QFile::setPermissions(ini, QFileDevice::WriteOwner);
                         },
                         "Permission denied"});
    }
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        QTemporaryDir dir;
        const QString ini = dir.filePath(QStringLiteral("Lexiglide.ini"));
        // An ASSERT that fails inside `make` leaves only that lambda, not the test, but it still
        // marks the test as failed.
        c.make(ini, dir.path());
        const QFileInfo before(ini);
        Program p(dir.path(), QLocale::c());
        p.person.answer = QStringLiteral("Evening");
        SaveSlot(p.App(), 2);
        EXPECT_EQ(p.h.Of(QStringLiteral("message")),
                  QStringList{Json(QStringLiteral("The settings could not be saved to ") + ini +
                                   QStringLiteral(".\nIt could not be read, and was left as it "
                                                  "is: ") +
                                   QString::fromLatin1(c.reason))});
        // The refusal comes before the name dialog, so nobody types a name for a save that cannot
        // happen.
        EXPECT_TRUE(p.person.opened.isEmpty());
        const QFileInfo after(ini);
        EXPECT_EQ(after.isSymLink(), before.isSymLink());
        EXPECT_EQ(after.isFile(), before.isFile());
        EXPECT_EQ(after.isDir(), before.isDir());
        EXPECT_EQ(after.size(), before.size());
        // QDir::System is needed to list FIFOs and links without a target, which entryList
        // otherwise leaves out.
        const QStringList left =
            QDir(dir.path())
                .entryList(QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot);
        // A temporary file left beside the target would carry its name with a further suffix.
        EXPECT_FALSE(left.join(u' ').contains(QStringLiteral("Lexiglide.ini.")));
    }
}

// A link to a regular file is the user's own set-up: the save goes through it to the file.
TEST(SlotsInProcess, SaveWritesThroughALinkToARegularFile) {
    QTemporaryDir dir;
    const QString real = dir.filePath(QStringLiteral("elsewhere.ini"));
    const QString ini = dir.filePath(QStringLiteral("Lexiglide.ini"));
    // The link is made before its target exists; the block below then creates the target as an
    // empty file, which counts as readable.
    ASSERT_TRUE(QFile::link(real, ini));
    {
        QFile f(real);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    }
    Program p(dir.path(), QLocale::c());
    p.person.answer = QStringLiteral("Evening");
    SaveSlot(p.App(), 2);
    EXPECT_TRUE(p.h.Of(QStringLiteral("message")).isEmpty());
    // Replacing the link by a new file would leave elsewhere.ini with the old content and cut the
    // two apart.
    EXPECT_TRUE(QFileInfo(ini).isSymLink());
    QFile f(real);
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    EXPECT_TRUE(f.readAll().contains("\"Evening\""));
}

// Saved text goes only to a regular file or through a link to one.
TEST(SaveTextFile, RefusesWhatIsNoRegularFile) {
    QTemporaryDir dir;
    const QString pipe = dir.filePath(QStringLiteral("pipe"));
    ASSERT_EQ(::mkfifo(QFile::encodeName(pipe).constData(), 0600), 0);
    const QString link = dir.filePath(QStringLiteral("link.txt"));
    ASSERT_TRUE(QFile::link(pipe, link));
    EXPECT_FALSE(WriteTextFile(pipe, QStringLiteral("text")));
    EXPECT_FALSE(WriteTextFile(link, QStringLiteral("text")));
    struct stat info;
    ASSERT_EQ(::stat(QFile::encodeName(pipe).constData(), &info), 0);
    // The pipe must still be a pipe, not a regular file put in its place.
    EXPECT_TRUE(S_ISFIFO(info.st_mode));
    EXPECT_TRUE(QFileInfo(link).isSymLink());

    const QString real = dir.filePath(QStringLiteral("real.txt"));
    const QString toReal = dir.filePath(QStringLiteral("to-real.txt"));
    // The link is again made first; writing "old" then creates the file it points to.
    ASSERT_TRUE(QFile::link(real, toReal));
    WriteFile(real, "old");
    EXPECT_TRUE(WriteTextFile(toReal, QStringLiteral("kept")));
    // Both must hold: the link is still a link, and the new text is in the file behind it.
    EXPECT_TRUE(QFileInfo(toReal).isSymLink());
    QFile f(real);
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    EXPECT_EQ(f.readAll(), QByteArray("kept"));
}

}  // namespace
