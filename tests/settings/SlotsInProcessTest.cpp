#include "HeadlessApp.h"
#include "settings/SettingsFile.h"
#include "ui/Form3.h"
#include "ui/WindowFactory.h"

#include <QAbstractButton>
#include <QFile>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace {

// Opens the program's real windows; a person types `answer` into the slot-name dialog and
// presses OK, or presses Cancel when there is no answer.
class Person : public ProgramWindows {
public:
    std::optional<QString> answer;
    QStringList opened;
    bool ShowModal(AppState& app, const QString& codeName) override {
        opened.append(codeName);
        std::unique_ptr<ProgramWindow> window = CreateProgramWindow(app, codeName);
        if (!window) {
            return false;
        }
        window->show();
        if (answer) {
            window->findChild<QLineEdit*>(QStringLiteral("Text1"))->setText(*answer);
            window->OkButton()->click();
        } else {
            window->CancelButton()->click();
        }
        return true;
    }
    QString PopupMenu(const QVector<MenuItem>&, int, int) override { return {}; }
    void NotBuilt(const QString& what) override { ADD_FAILURE() << what.toStdString(); }
};

// The headless program with the person at its windows, reading numbers in `numbers`.
struct Program {
    HeadlessApp h;
    Person person;
    RecordingSurface& surface = h.surface;

    Program(const QString& folder, const QLocale& numbers) {
        h.platform.windows = &person;
        h.platform.programDir = folder;
        h.app->numberLocale = numbers;
        h.app->settingsFilePath = h.app->ProgramFile(QStringLiteral("Lexiglide.ini"));
    }
    AppState& App() { return *h.app; }
};

TEST(SlotsInProcess, ADecimalCommaLocaleWritesAndReadsItsOwnSeparator) {
    QTemporaryDir dir;
    const QLocale german(QLocale::German);
    {
        Program p(dir.path(), german);
        p.App().settings.pauseMultipliers.entry[5] = 1.25;
        p.App().settings.pauseMultipliers.entry[23] = 0.5;
        p.surface.SetWindowState(0);
        p.surface.SetGeometryTwips(QRectF(307.5, 1200, 9000, 4000.5));
        p.person.answer = QStringLiteral("Komma");
        SaveSlot(p.App(), 3);
        ASSERT_EQ(p.person.opened, QStringList{QStringLiteral("Form3")});
    }
    QFile file(dir.filePath(QStringLiteral("Lexiglide.ini")));
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    const QList<QByteArray> items = file.readAll().split('\n').value(2).split(',');
    ASSERT_GE(items.size(), 53);
    EXPECT_EQ(items[8], "\"0\"");     // row 9: the window was normal
    EXPECT_EQ(items[9], "\"1200\"");  // row 10, top
    EXPECT_EQ(items[10], "\"307");    // row 11, left: "307,5" splits at its comma
    EXPECT_EQ(items[11], "5\"");
    EXPECT_EQ(items[35 + 1], "\"1");  // row 35, after the split rows 11 and 12
    EXPECT_EQ(items[35 + 2], "25\"");

    Program q(dir.path(), german);
    LoadSlot(q.App(), 3);
    const Settings& s = q.App().settings;
    EXPECT_DOUBLE_EQ(s.pauseMultipliers.entry[5], 1.25);
    EXPECT_DOUBLE_EQ(s.pauseMultipliers.entry[23], 0.5);
    EXPECT_DOUBLE_EQ(s.pauseMultipliers.entry[6], 1.2);
    EXPECT_FLOAT_EQ(s.windowLeft, 307.5f);
    EXPECT_FLOAT_EQ(s.windowHeight, 4000.5f);
    EXPECT_EQ(q.surface.WindowState(), 0);
    EXPECT_EQ(q.surface.GeometryTwips(), QRectF(307.5, 1200, 9000, 4000.5));
    EXPECT_EQ(q.App().menuCaptions.value(QStringLiteral("mnuLoadThree")), QStringLiteral(" Komma"));
}

TEST(SlotsInProcess, TheNameDialogShowsTheSlotAndSelectsItsName) {
    QTemporaryDir dir;
    Program p(dir.path(), QLocale::c());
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
    EXPECT_EQ(text->selectedText(), QStringLiteral("Evening"));
    auto* ok = window->findChild<QPushButton*>(QStringLiteral("btnOK"));
    EXPECT_TRUE(ok->isDefault());
    EXPECT_EQ(ok->text(), QStringLiteral("OK"));
    EXPECT_EQ(window->CancelButton()->text(), QStringLiteral("Cancel"));
    EXPECT_FALSE(window->windowFlags().testFlag(Qt::WindowCloseButtonHint));

    window->show();
    text->setText(QStringLiteral("Night"));
    window->reject();  // Esc
    EXPECT_FALSE(p.App().slotNameDialog.accepted);
    EXPECT_EQ(p.App().slotNameDialog.name, QStringLiteral("Evening"));
}

}  // namespace
