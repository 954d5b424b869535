// SPDX-License-Identifier: GPL-3.0-or-later
#include "Harness.h"
#include "TestSupport.h"

#include "settings/CommonDialogs.h"

#include <gtest/gtest.h>

namespace {

// Checks the font, colour and file dialogs against a Harness whose answers are queued in advance.
// A test pushes the user's reply, calls the function that shows the dialog, then looks at the
// returned value, the settings and what the desktop was asked to show. Answers are used up in
// order, so each has to be pushed before its call.
TEST(CommonDialogs, FontDialogStartsAtTheCharacterHeightOfThePointSize) {
    // The height is the size in pixels at 96 per inch, rounded and negated: 32 points give 32 * 96
    // / 72 = 42.67, so -43, and 10 points give 13.33, so -13.
    const std::pair<int, int> cases[] = {{32, -43}, {22, -29}, {12, -16}, {10, -13}, {72, -96}};
    for (const auto& [points, height] : cases) {
        EXPECT_EQ(FontDialogHeight(points), height) << points;
    }
}

// One reply to the font dialog and what the settings hold afterwards; print selects the printing
// pair of fields instead of the display pair.
struct FontCase {
    const char* answer;
    bool print;
    QString face;  // expected face of the chosen field
    // Expected size of the chosen field, after rounding and limiting.
    int size;
};

TEST(CommonDialogs, ChosenFontIsStoredInTheDisplayOrThePrintingFields) {
    // Halves go to the even number: 11.5 and 12.5 both give 12, 13.5 gives 14. Sizes outside 10 to
    // 72 are pulled to the nearer end, so 200 becomes 72 and 4 becomes 10. The cancelled rows
    // expect the starting values.
    const FontCase cases[] = {
        {"Arial 11.5", false, QStringLiteral("Arial"), 12},
        {"Arial 12.5", false, QStringLiteral("Arial"), 12},
        {"Arial 13.5", false, QStringLiteral("Arial"), 14},
        {"Arial 12.45", false, QStringLiteral("Arial"), 12},
        {"DejaVu Serif 20", true, QStringLiteral("DejaVu Serif"), 20},
        {"Arial 200", false, QStringLiteral("Arial"), 72},
        {"Arial 4", true, QStringLiteral("Arial"), 10},
        {"cancel", false, QStringLiteral("Tahoma"), 32},
        {"cancel", true, QStringLiteral("Tahoma"), 22},
    };
    for (const FontCase& c : cases) {
        SCOPED_TRACE(c.answer);
        // A new Harness for each case brings back the starting fonts, on which the cancelled rows
        // and the untouched pair depend.
        Harness h;
        Settings& set = h.app->settings;
        h.answers.Push(QString::fromLatin1(c.answer));
        ChooseFontSetting(*h.app, c.print);
        EXPECT_EQ(c.print ? set.printFontName : set.fontName, c.face);
        EXPECT_EQ(c.print ? set.printFontSize : set.fontSize, c.size);
        // The other pair is left alone.
        EXPECT_EQ(c.print ? set.fontName : set.printFontName, QStringLiteral("Tahoma"));
        // Here a printing case looks at the display size, 32, and a display case at the printing
        // size, 22.
        EXPECT_EQ(c.print ? set.fontSize : set.printFontSize, c.print ? 32 : 22);
        EXPECT_EQ(h.Of(QStringLiteral("dialog")), QStringList{Json(QStringLiteral("font"))});
    }
}

TEST(CommonDialogs, CancelledColourLeavesTheGivenColour) {
    Harness h;
    h.answers.Push(QStringLiteral("cancel"));
    EXPECT_EQ(ChooseColorSetting(*h.app, 0x123456), 0x123456);
    h.answers.Push(QStringLiteral("255"));
    EXPECT_EQ(ChooseColorSetting(*h.app, 0x123456), 255);
}

TEST(CommonDialogs, OpenDialogStartsInTheLastFolderAndKeepsTheChosenOne) {
    Harness h;
    Settings& set = h.app->settings;
    // With no last folder, the dialog has to fall back on the working folder.
    set.lastFolder.clear();
    const QList<FileFilter> filters{{QStringLiteral("Texts"), QStringLiteral("*.txt")}};
    // No answer was pushed, so nothing is chosen, yet the start folder is still stored as the last
    // one.
    EXPECT_EQ(AskOpenFileName(*h.app, QStringLiteral("Title"), 0, filters), QString());
    EXPECT_EQ(h.desktop.openStartFolder, h.platform.workingDir);
    EXPECT_EQ(set.lastFolder, h.platform.workingDir);
    EXPECT_EQ(h.desktop.openTitle, QStringLiteral("Title"));

    // 316 characters in all; the expected folder is the first 308, up to and including the last
    // slash, so a long path must not be cut short.
    const QString deep =
        QStringLiteral("/books/") + QString(300, QLatin1Char('d')) + QStringLiteral("/tale.txt");
    // The order matters, as the cases share one Harness: a file directly under the root leaves the
    // last folder as it was, here the one stored by the first case.
    const std::pair<QString, QString> cases[] = {
        {QStringLiteral("  /home/reader/texts/story.txt "), QStringLiteral("/home/reader/texts/")},
        {QStringLiteral("/top.txt"), QStringLiteral("/home/reader/texts/")},
        {deep, deep.left(deep.lastIndexOf(QLatin1Char('/')) + 1)},
    };
    QString previous = set.lastFolder;
    for (const auto& [answer, folder] : cases) {
        SCOPED_TRACE(answer.toStdString());
        h.answers.Push(answer);
        EXPECT_EQ(AskOpenFileName(*h.app, {}, 0, filters), answer.trimmed());
        // The dialog starts where the call before it ended, so the folder is compared with the
        // previous case's result.
        EXPECT_EQ(h.desktop.openStartFolder, previous);
        EXPECT_EQ(set.lastFolder, folder);
        previous = set.lastFolder;
    }
}

TEST(CommonDialogs, SaveDialogStartsInTheWorkingFolderUnderItsOwnTitle) {
    Harness h;
    // Differs from the working folder, so the checks below can tell which of the two the save
    // dialog uses and that it leaves this one unchanged.
    h.app->settings.lastFolder = QStringLiteral("/somewhere/else/");
    const QList<FileFilter> filters{{QStringLiteral("Texts"), QStringLiteral("*.txt")}};
    h.answers.Push(QStringLiteral(" /home/reader/notes.txt  "));
    EXPECT_EQ(AskSaveFileName(*h.app, filters, QStringLiteral("txt")),
              QStringLiteral("/home/reader/notes.txt"));
    EXPECT_EQ(h.desktop.saveTitle, QStringLiteral("Save File"));
    EXPECT_EQ(h.desktop.saveStartFolder, h.platform.workingDir);
    EXPECT_EQ(h.app->settings.lastFolder, QStringLiteral("/somewhere/else/"));
    h.answers.Push(QStringLiteral("cancel"));
    EXPECT_EQ(AskSaveFileName(*h.app, filters, QStringLiteral("txt")), QString());
}

}  // namespace
