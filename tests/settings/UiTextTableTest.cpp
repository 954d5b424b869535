// SPDX-License-Identifier: GPL-3.0-or-later
#include "HeadlessApp.h"
#include "TestSupport.h"
#include "settings/UiTextTable.h"
#include "ui/VoiceDialog.h"

#include <QPushButton>

#include <gtest/gtest.h>

namespace {

// Checks how language.txt in the program folder fills the table of interface texts, where line n
// of the file becomes entry n. NumberedLines makes files whose entries are easy to predict, and
// Loaded writes such a file, loads it and exposes the resulting table. The tests then compare raw
// entries, the lookups with and without an English fallback, and the values taken from the table,
// such as the window caption and the save and load prefixes. The last test runs a whole script
// through RunCli with a program folder of its own.
QByteArray NumberedLines(int count, const QByteArray& end = "\r\n") {
    QByteArray bytes;
    for (int n = 1; n <= count; ++n) {
        bytes += "line " + QByteArray::number(n) + end;
    }
    return bytes;
}

// The file has to be on disk before LoadUiTextTable runs, so both steps sit in the constructor.
// table() refers into h, so the reference must not outlive this object.
struct Loaded {
    HeadlessApp h;
    explicit Loaded(const QByteArray& file) {
        WriteFile(h.app->ProgramFile(QStringLiteral("language.txt")), file);
        LoadUiTextTable(*h.app);
    }
    const UiTextTable& table() const { return h.app->uiText; }
};

}  // namespace

// Without a file, lookups give the built-in English, yet a few texts have none and stay empty. The
// raw entry and the save prefix stay empty as well.
TEST(UiTextTable, BuiltInTextsWithoutAFile) {
    HeadlessApp h;
    LoadUiTextTable(*h.app);
    const UiTextTable& t = h.app->uiText;
    EXPECT_FALSE(t.uiTextLoaded);
    EXPECT_EQ(t.Text(UiText::CaptionFinished), QStringLiteral("Finished"));
    EXPECT_EQ(t.Text(UiText::SaveFileTitle), QStringLiteral("Save File"));
    EXPECT_EQ(t.Text(UiText::FindHilite), QStringLiteral("Hi-lite"));
    EXPECT_TRUE(t.Text(UiText::OptionsObserveNewLines).isEmpty());
    EXPECT_TRUE(t.Text(UiText::OptionsShowPauseLength).isEmpty());
    EXPECT_EQ(t.Text(UiText::PasswordForDroppedText), QStringLiteral("the dropped text"));
    EXPECT_EQ(t.Text(UiText::MenuStatistics), QStringLiteral("Statistics..."));
    EXPECT_TRUE(t.entry[149].isEmpty());
    EXPECT_TRUE(t.savePrefix.isEmpty());
    EXPECT_EQ(h.surface.Caption(), QStringLiteral("Lexiglide"));
}

// A lone LF is ordinary text, so "one\ntwo\nthree\n" is a single entry with its three LFs kept. A
// last line without an end still counts, and a blank line takes up a number, which keeps later
// entries in place.
TEST(UiTextTable, LineEndsAreCrLfOrALoneCrButNotALoneLf) {
    const struct {
        QByteArray file;
        QStringList entries;
    } cases[] = {
        {"one\r\ntwo\r\n", {QStringLiteral("one"), QStringLiteral("two")}},
        {"one\rtwo\rthree",
         {QStringLiteral("one"), QStringLiteral("two"), QStringLiteral("three")}},
        {"one\ntwo\nthree\n", {QStringLiteral("one\ntwo\nthree\n")}},
        {"a\r\n\r\nc\r\n", {QStringLiteral("a"), QString(), QStringLiteral("c")}},
        {"caf\xe9\r\n", {QStringLiteral("caf\u00e9")}},  // not UTF-8: Windows-1252
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << "case " << (&c - &*std::begin(cases)));
        Loaded l(c.file);
        EXPECT_TRUE(l.table().uiTextLoaded);
        // The expected list counts from 0 and the table from 1, hence i + 1.
        for (int i = 0; i < c.entries.size(); ++i) {
            EXPECT_EQ(l.table().entry[size_t(i + 1)], c.entries[i]) << c.file.toStdString();
        }
        // The entry after the last line must be empty, so a closing line end does not add a line.
        EXPECT_TRUE(l.table().entry[size_t(c.entries.size()) + 1].isEmpty());
        EXPECT_EQ(l.h.surface.Caption(), c.entries[0]);
    }
}

// The additions' texts (144 on) come from the file when it has them; an empty line, as in a file
// written before they existed, keeps their English.
TEST(UiTextTable, TheAdditionsKeepTheirEnglishWhereTheFileLeavesThemEmpty) {
    const QString hint = QStringLiteral(
        "Right-click or press / for the menu; Ctrl+V reads the text on the clipboard");
    // 143 blank lines cover the entries before the additions. Seven more make 150, the largest
    // count that is accepted.
    QByteArray file = QByteArray("\r\n").repeated(143);
    Loaded old(file + QByteArray("\r\n").repeated(7));
    EXPECT_TRUE(old.table().uiTextLoaded);
    // Once a file is loaded, Text returns the blank entry as it is, while Extension falls back to
    // the English.
    EXPECT_TRUE(old.table().Text(UiText::StartHint).isEmpty());
    EXPECT_EQ(old.table().Extension(UiText::StartHint), hint);
    EXPECT_EQ(old.table().Extension(UiText::PasswordForClipboardText),
              QStringLiteral("the clipboard text"));
    // An empty classic entry stays empty.
    EXPECT_TRUE(old.table().Extension(UiText::CaptionFinished).isEmpty());

    Loaded translated(file + "Rechtsklick: Men\xfc\r\nKennwort f\xfcr\r\n");
    EXPECT_EQ(translated.table().Extension(UiText::StartHint),
              QString::fromUtf8("Rechtsklick: Menü"));
    EXPECT_EQ(translated.table().Extension(UiText::PasswordFor), QString::fromUtf8("Kennwort für"));
    EXPECT_EQ(translated.table().Extension(UiText::PasswordForDroppedText),
              QStringLiteral("the dropped text"));
}

TEST(UiTextTable, AcceptsAtMost150Lines) {
    Loaded exact(NumberedLines(150));
    EXPECT_TRUE(exact.table().uiTextLoaded);
    EXPECT_EQ(exact.table().entry[150], QStringLiteral("line 150"));
    EXPECT_EQ(exact.table().savePrefix, QStringLiteral("line 19"));
    EXPECT_EQ(exact.table().loadPrefix, QStringLiteral("line 20"));
    EXPECT_EQ(exact.h.app->session.titleBase, QStringLiteral("line 1"));

    // One line too many counts as no file read, but the lines stay in the table.
    Loaded over(NumberedLines(151));
    EXPECT_FALSE(over.table().uiTextLoaded);
    EXPECT_EQ(over.table().entry[81], QStringLiteral("line 81"));
    EXPECT_EQ(over.table().entry[150], QStringLiteral("line 150"));
    // The prefix and the title base are not taken from a rejected file, although its lines can be
    // read from the table.
    EXPECT_TRUE(over.table().savePrefix.isEmpty());
    EXPECT_EQ(over.h.app->session.titleBase, QStringLiteral("Lexiglide"));
    EXPECT_EQ(over.h.surface.Caption(), QStringLiteral("Lexiglide"));
}

TEST(UiTextTable, BinaryBytesAreReadAsTextAndNeverCrash) {
    QByteArray bytes;
    for (int i = 0; i < 70000; ++i) {
        // Since 131 is odd, 256 steps in a row yield all 256 byte values. CR thus turns up at
        // least 273 times, followed by 90 and not by LF, which gives far more than 150 lines.
        bytes += char((i * 131) & 0xFF);
    }
    Loaded l(bytes);
    int lines = 0;
    for (int n = 1; n <= 150; ++n) {
        lines += l.table().entry[size_t(n)].isEmpty() ? 0 : 1;
    }
    EXPECT_GT(lines, 0);
}

TEST(UiTextTable, AShortFileGivesEmptyCaptionsToTheWindowsItLacks) {
    Loaded l(NumberedLines(20));
    ASSERT_TRUE(l.table().uiTextLoaded);
    VoiceDialog window(*l.h.app);
    EXPECT_EQ(window.windowTitle(), QString());
    EXPECT_EQ(window.findChild<QPushButton*>(QStringLiteral("btnOK"))->text(), QString());
    // Entries with built-in texts keep them.
    EXPECT_EQ(l.table().Text(UiText::MessageCouldNotOpen), QStringLiteral("Couldn't Open"));
}

TEST(UiTextTable, EntriesUsedAlwaysComeFromTheFileEvenWhenItWasRejected) {
    QByteArray file = NumberedLines(151);
    // The count stays at 151, so the file is still rejected; just entry 81 gets a recognizable
    // text.
    file.replace("line 81\r\n", "Done\r\n");
    QTemporaryDir dir;
    WriteFile(dir.filePath(QStringLiteral("language.txt")), file);
    CliOptions options;
    options.programDir = dir.path();
    const CliRun run = RunCli(QStringLiteral("set mode 3\nset stopRequested false\n"
                                             "clipboard \"one\"\nmenu mnuClipboard\n"),
                              options);
    ASSERT_EQ(run.exitCode, 0) << run.errors.toStdString();
    // The caption joins both sources: the title is the built-in one because the file was rejected,
    // and "Done" is the file's entry 81.
    EXPECT_EQ(run.Of(QStringLiteral("caption")).last(), Json(QStringLiteral("Lexiglide... Done")));
}
