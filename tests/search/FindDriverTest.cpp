// SPDX-License-Identifier: GPL-3.0-or-later
#include "TestSupport.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace {

// The controls of the last `window FindWindow` line.
QJsonObject LastFindWindow(const CliRun& run) {
    // A later line overwrites an earlier one, and without a matching line the object stays empty.
    // "frmSearch " is ten characters long, so mid(10) leaves just the JSON.
    QJsonObject controls;
    for (const QString& line : run.Of(QStringLiteral("window"))) {
        if (line.startsWith(QLatin1String("frmSearch "))) {
            controls = QJsonDocument::fromJson(line.mid(10).toUtf8())
                           .object()[QStringLiteral("controls")]
                           .toObject();
        }
    }
    return controls;
}

// A control that is not there gives an empty string and no error, so a misspelt name shows up as a
// failed comparison of texts.
QString ControlText(const QJsonObject& controls, const char* name) {
    return controls[QString::fromLatin1(name)].toObject()[QStringLiteral("text")].toString();
}

// Each test gets a fixture with its own temporary directory, which serves as the program directory
// as well as the place of the book. Tests may overwrite the book or add files there, but must do
// so before they call Run.
class FindThroughTheDriver : public ::testing::Test {
protected:
    QTemporaryDir dir;
    QString book;
    void SetUp() override {
        book = dir.filePath(QStringLiteral("book.txt"));
        // The words matter for the expected results: The, Then, the, thin, thing and the start
        // with "th" when case is ignored, while "other" has it in the middle.
        WriteFile(book, "The cat sat.\nThen the other thin thing ran to the end");
    }
    // Puts two lines before the given script, which set mode 1 and drop the book on the window, so
    // a text is active when the script begins. Line numbers in error messages are therefore two
    // higher than in the script passed in.
    CliRun Run(const QString& script) {
        CliOptions options;
        options.programDir = dir.path();
        return RunCli(QStringLiteral("set mode 1\ndrop-files %1\n").arg(Json(book)) + script,
                      options);
    }
};

}  // namespace

// The first "The" shown comes from the reading itself, and the three presses then step to The,
// Then and the. Two dialogs are logged for three presses, since the window is opened by the two
// menu commands and stays open between the presses.
TEST_F(FindThroughTheDriver, TheDialogStaysOpenWhileFindNextStepsThroughTheText) {
    const CliRun run =
        Run(QStringLiteral("menu mnuSearch\n"
                           "control frmSearch Combo1 \"th*\"\n"
                           "at 100 press frmSearch btnSearch\n"
                           "at 200 press frmSearch btnSearch\n"
                           "at 300 press frmSearch btnSearch\n"
                           "at 400 inspect frmSearch\n"
                           "at 500 close frmSearch\n"
                           "at 600 menu mnuSearch\n"
                           "at 700 inspect frmSearch\n"
                           "at 800 state\n"));
    ASSERT_EQ(run.exitCode, 0) << run.errors.toStdString();
    EXPECT_EQ(run.Of(QStringLiteral("show")),
              (QStringList{Json(QStringLiteral("The")), Json(QStringLiteral("The")),
                           Json(QStringLiteral("Then")), Json(QStringLiteral("the"))}));
    EXPECT_EQ(run.Of(QStringLiteral("dialog")),
              (QStringList{Json(QStringLiteral("frmSearch")), Json(QStringLiteral("frmSearch"))}));
    const QJsonObject controls = LastFindWindow(run);
    // Opened again: the last search text is back, the prompt starts over.
    EXPECT_EQ(ControlText(controls, "Combo1"), QStringLiteral("th*"));
    EXPECT_EQ(ControlText(controls, "lblSearch"), QStringLiteral("Find:"));
    EXPECT_TRUE(
        controls[QStringLiteral("btnSearch")].toObject()[QStringLiteral("enabled")].toBool());
    // The first inspection was made at 400, after matches had been found, when the prompt read
    // "Find Next:". The controls checked above come from the one at 700, after closing and opening
    // again.
    const QString first = run.Of(QStringLiteral("window")).first();
    EXPECT_TRUE(
        first.contains(QLatin1String("\"lblSearch\":{\"enabled\":true,\"text\":\"Find Next:\"")))
        << first.toStdString();
    EXPECT_EQ(run.LastState()[QStringLiteral("searchMatchCase")].toString(), QStringLiteral("0"));
}

// Six words fit th*, and the part after ~ takes out The, the and the, which leaves Then, thin and
// thing: the 3 in the caption. The results become the current text, one to a line. The key Q opens
// the dialog here in place of the menu command.
TEST_F(FindThroughTheDriver, LoadAllMatchesReadsTheResultsAndClosesTheDialog) {
    const CliRun run =
        Run(QStringLiteral("key Q\n"
                           "control frmSearch CheckClip 1\n"
                           "control frmSearch Option4 1\n"
                           "control frmSearch Combo1 \"th*~the\"\n"
                           "at 100 press frmSearch btnSearch\n"
                           "at 5000 state\n"));
    ASSERT_EQ(run.exitCode, 0) << run.errors.toStdString();
    EXPECT_TRUE(run.Of(QStringLiteral("caption"))
                    .contains(Json(QStringLiteral("Lexiglide...   3 Search Results"))));
    EXPECT_EQ(run.LastState()[QStringLiteral("currentText")].toString(),
              QStringLiteral("Then\r\nthin\r\nthing"));
    EXPECT_EQ(run.LastState()[QStringLiteral("searchLoadAllMatches")].toInt(), 1);
    EXPECT_EQ(run.LastState()[QStringLiteral("searchResultOrder")].toInt(), 4);
}

TEST_F(FindThroughTheDriver, TheCommandIsOfferedWhileATextIsActiveAndRefusedInTypeYourOwn) {
    // Calls RunCli directly, because the fixture's Run would load the book and so enable the
    // command.
    const CliRun none = RunCli(QStringLiteral("menu mnuSearch\n"));
    EXPECT_EQ(none.Of(QStringLiteral("disabled")), QStringList{Json(QStringLiteral("mnuSearch"))});
    EXPECT_TRUE(none.Of(QStringLiteral("dialog")).isEmpty());

    // The mode is changed after the book was loaded, so the command is enabled here but answers
    // with a message in place of the dialog.
    const CliRun typing = Run(QStringLiteral("set mode 5\nmenu mnuSearch\n"));
    ASSERT_EQ(typing.exitCode, 0) << typing.errors.toStdString();
    EXPECT_EQ(typing.Of(QStringLiteral("message")),
              QStringList{Json(QStringLiteral("Please switch to another mode."))});
    EXPECT_TRUE(typing.Of(QStringLiteral("dialog")).isEmpty());
}

TEST_F(FindThroughTheDriver, DropDownListOpensTheSavedSearchesWithTheShell) {
    // Choosing entry 0 of Combo1 yields "c?t", the file's second line: the line that begins with
    // an apostrophe does not count as an entry. A bare number picks from the list, where the other
    // tests pass quoted text to type it in.
    WriteFile(dir.filePath(QStringLiteral("searches.txt")), "'mine\nc?t\n");
    const CliRun run =
        Run(QStringLiteral("key Q\n"
                           "press frmSearch btnOpenSearches\n"
                           "control frmSearch Combo1 0\n"
                           "inspect frmSearch\n"));
    ASSERT_EQ(run.exitCode, 0) << run.errors.toStdString();
    EXPECT_EQ(run.Of(QStringLiteral("shell")),
              QStringList{Json(dir.filePath(QStringLiteral("searches.txt")))});
    const QJsonObject controls = LastFindWindow(run);
    EXPECT_EQ(ControlText(controls, "Combo1"), QStringLiteral("c?t"));
    EXPECT_TRUE(
        controls[QStringLiteral("btnSearch")].toObject()[QStringLiteral("enabled")].toBool());
}

// A raw expression that backtracks for a long time at every word of a long text: Cancel,
// delivered at the run's first full event processing, ends it there, in both kinds of run.
TEST_F(FindThroughTheDriver, CancelEndsASearchThatBacktracksForLong) {
    // The "!" after the letters keeps $ from matching, so (a|aa)+ tries each way of splitting the
    // letters into ones and twos, and their number grows exponentially with the length. 64 KiB of
    // such words make a search that would not end in reasonable time by itself.
    QByteArray words;
    while (words.size() < 64 * 1024) {
        words += "aaaaaaaaaaaaaaaaaaaa! ";
    }
    WriteFile(book, words);
    // The value goes into CheckClip: 0 steps to the next match, 1 loads all matches. No line
    // carries a time, so Cancel is already due when the search starts.
    for (const char* loadAll : {"0", "1"}) {
        SCOPED_TRACE(loadAll);
        const CliRun run = Run(QStringLiteral("key Q\n"
                                              "control frmSearch CheckClip %1\n"
                                              "control frmSearch Combo1 \"/(a|aa)+$/\"\n"
                                              "press frmSearch btnSearch\n"
                                              "press frmSearch btnCancel\n"
                                              "inspect frmSearch\n")
                                   .arg(QLatin1String(loadAll)));
        ASSERT_EQ(run.exitCode, 0) << run.errors.toStdString();
        // Stopped, not finished: the prompt is as it was and nothing was said or loaded.
        EXPECT_EQ(ControlText(LastFindWindow(run), "lblSearch"), QStringLiteral("Find:"));
        EXPECT_TRUE(run.Of(QStringLiteral("message")).isEmpty()) << run.All().toStdString();
        EXPECT_FALSE(run.All().contains(QLatin1String("Search Results")));
    }
}

// Words on which a pattern backtracks without end are given up, the run goes on to the words
// it can match, and it says once that the search was too complex.
TEST_F(FindThroughTheDriver, ASearchTooComplexForSomeWordsSaysSoOnceAndGoesOn) {
    // Two words of 4096 letters, the second with a "c" at its end, stand on either side of the
    // short word that is to be found. Finding it shows that the run went on after the first long
    // word, and the single message that the second did not report again.
    const QByteArray a4k(4096, 'a');
    WriteFile(book, "x " + a4k + " aaaaaab " + a4k + "c aaaaaab. end");
    const CliRun run =
        Run(QStringLiteral("key Q\n"
                           "control frmSearch CheckClip 1\n"
                           "control frmSearch Combo1 \"(a*)=(a*)=(a*)=b\"\n"
                           "press frmSearch btnSearch\n"
                           "state\n"));
    ASSERT_EQ(run.exitCode, 0) << run.errors.toStdString();
    EXPECT_EQ(run.Of(QStringLiteral("message")),
              QStringList{Json(QStringLiteral("The search was too complex and stopped"))});
    // CheckClip is 1, so the results replace the text being read. The one match is therefore the
    // last word shown, and the caption counts 1.
    EXPECT_EQ(run.Of(QStringLiteral("show")).last(), Json(QStringLiteral("aaaaaab")));
    EXPECT_TRUE(run.Of(QStringLiteral("caption"))
                    .contains(Json(QStringLiteral("Lexiglide...   1 Search Results"))));
}
