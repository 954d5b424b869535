// SPDX-License-Identifier: GPL-3.0-or-later
#include "Fixtures.h"
#include "HeadlessApp.h"
#include "TestSupport.h"
#include "engine/ReadingRun.h"
#include "sources/OpenFile.h"

#include <QFile>
#include <QJsonArray>

#include <gtest/gtest.h>

// Checks how a text becomes the one being read: splitting at tildes, shaping for speech, pace and
// progress figures, the ten-entry history, and what a whole run does at its start and exit. Tests
// with a table hold each input beside its exact result and name the failing row through
// SCOPED_TRACE. Some tests drive a HeadlessApp and look into its session, surface and desktop
// directly. The StartUp and Shutdown tests hand a script to RunCli instead and compare the events
// it reports; where they go on to read LastState, the script ends with a state line.
TEST(ProcessTildes, ShowsEachWordUpToItsTildesFirst) {
    const struct {
        const char* in;
        const char* out;
    } cases[] = {
        {"un~believ~able", "un unbeliev unbelievable"},
        {"in~cred~ible x", "in incred incredible x"},
        {"~x", " x"},
        {"plain words", "plain words"},
        // The blank goes before the line break only, so the next line's word keeps it.
        {"a\r\nb~c", "a \r\nb \r\nbc"},
    };
    // The row number is the distance of c from the first row, so c has to stay a reference: a copy
    // would lie outside the array and the subtraction would have no meaning.
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << "case " << (&c - &*std::begin(cases)));
        EXPECT_EQ(ProcessTildes(QString::fromUtf8(c.in)), QString::fromUtf8(c.out)) << c.in;
    }
}

// In modes 1 to 3 a colon goes after each word that has no closing punctuation of its own, so
// "Hello world." becomes "Hello: world.". Mode 4 adds the colons only with slowSpeaking on. The
// rows also fix the clean-up: quotation marks go, a comma straight after "!" or "." goes ("text!,"
// becomes "text!"), and a line break counts as a gap between words.
TEST(ShapeSpeechText, PausesBetweenWordsInWordModesOnly) {
    HeadlessApp h;
    Settings& s = h.app->settings;
    const struct {
        int mode;
        int slow;
        const char* in;
        const char* out;
    } cases[] = {
        {1, 0, "one two three", "one: two: three:"},
        {1, 0, "Yes, no.", "Yes, no."},
        {1, 0, "Hello world.", "Hello: world."},
        {1, 0, "the", "the:"},
        {2, 0, "\"Quoted\" text!, more", "Quoted: text! more:"},
        {3, 0, "line one\r\nline two", "line: one: line: two:"},
        {4, 0, "one two three", "one two three"},
        {5, 0, "typed, text.,", "typed, text."},
        {4, 1, "one two", "one: two:"},
        {1, 0, "", ""},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << "case " << (&c - &*std::begin(cases)));
        // One app serves all rows, so mode and slowSpeaking are both set each time; otherwise the
        // slow row would carry over into the row after it.
        s.mode = c.mode;
        s.slowSpeaking = c.slow;
        EXPECT_EQ(ShapeSpeechText(*h.app, QString::fromUtf8(c.in)), QString::fromUtf8(c.out))
            << "mode " << c.mode << ": " << c.in;
    }
}

// A start time later than the clock means that midnight has passed. From 86390 there are 10
// seconds left of the day's 86400, and 20 more have gone since, which makes 30 words in 30
// seconds, or 60 a minute.
TEST(UpdateWordsPerMinute, CountsAcrossMidnight) {
    HeadlessApp h(1000, 700, 20);  // the clock reads 20 s after midnight
    ReadingSession& s = h.app->session;
    s.runStartTime = 86390;
    s.wordsShown = 30;
    UpdateWordsPerMinute(*h.app);
    EXPECT_EQ(s.wordsPerMinute, 60);

    // The start now lies before the clock: 20 - 10 is 10 seconds, and 30 words in that time make
    // 180 a minute.
    s.runStartTime = 10;  // an ordinary run: 30 words in 10 seconds
    UpdateWordsPerMinute(*h.app);
    EXPECT_EQ(s.wordsPerMinute, 180);
}

// A share of a text without length would mean dividing by zero, so this case needs an answer of
// its own, 0. With a length of 200, position 50 is a quarter of the text, and the marker stands at
// 250, a quarter of 1000.
TEST(ShowProgress, EmptyTextKeepsTheMarkerAtTheLeftEdge) {
    HeadlessApp h;
    h.app->session.textLength = 0;
    ShowProgress(*h.app, 5);
    EXPECT_EQ(h.surface.progress_[0], 0);
    h.app->session.textLength = 200;
    ShowProgress(*h.app, 50);
    EXPECT_EQ(h.surface.progress_[0], 250);
    EXPECT_EQ(h.surface.progress_[3], 2);
}

// Start in Type Your Own mode records the text without presenting it, which shows the history
// rules on their own.
class StartHistory : public ::testing::Test {
protected:
    // GoogleTest builds a new fixture for each test, so every test begins with an app and a
    // history of its own.
    HeadlessApp h;
    void SetUp() override { h.app->settings.mode = 5; }
    // Hands a text to Start as a reader's change of text would leave the session: the run is
    // stopped and no text is active. The place of the text being left goes into its history entry
    // first, because Start moves currentHistoryIndex on and the same line after it would write
    // into the new text's entry.
    void StartText(const QString& text) {
        ReadingSession& s = h.app->session;
        s.history[s.currentHistoryIndex].position = s.wordStartPosition;
        s.stopRequested = true;
        s.textActive = false;
        Start(*h.app, TextAsItStands(*h.app, text, TextKind::Results));
    }
};

// The history has ten entries. Texts 0 to 9 fill entries 0 to 9, the next slot comes round to 0,
// and as that entry is marked and holds a text, text 10 goes to entry 1. The previous index
// therefore wraps back to 9 while the next slot is 2.
TEST_F(StartHistory, EleventhTextSkipsTheEntryMarkedAtStart) {
    // The marked entry starts as entry 0, so once it holds a text it is kept.
    for (int i = 0; i < 11; ++i) {
        StartText(QStringLiteral("text %1").arg(i));
    }
    const ReadingSession& s = h.app->session;
    EXPECT_EQ(s.history[0].text, QStringLiteral("text 0"));
    EXPECT_EQ(s.history[1].text, QStringLiteral("text 10"));
    EXPECT_EQ(s.currentHistoryIndex, 1);
    EXPECT_EQ(s.previousHistoryIndex, 9);
    EXPECT_EQ(s.nextHistorySlot, 2);
}

// With entry 4 marked, texts 0 to 3 take entries 0 to 3 and text 4 steps over to entry 5. That
// shifts the rest by one: text 8 lands in entry 9, text 9 comes round to entry 0, and text 10 goes
// to entry 1.
TEST_F(StartHistory, EleventhTextOverwritesEntryZeroWhenAnotherIsMarked) {
    h.app->session.markedHistorySlot = 4;
    for (int i = 0; i < 11; ++i) {
        StartText(QStringLiteral("text %1").arg(i));
    }
    const ReadingSession& s = h.app->session;
    EXPECT_EQ(s.history[0].text, QStringLiteral("text 9"));
    EXPECT_EQ(s.history[4].text, QString());  // marked, so no new text goes there
    EXPECT_EQ(s.history[5].text, QStringLiteral("text 4"));
    EXPECT_EQ(s.history[1].text, QStringLiteral("text 10"));
}

// Moves the mark while the history is full. Protection follows the mark as it stands when Start
// picks a slot, not as it stood when the entry was written.
TEST_F(StartHistory, MarkedEntryIsNeverOverwritten) {
    for (int i = 0; i < 10; ++i) {
        StartText(QStringLiteral("text %1").arg(i));
    }
    h.app->session.markedHistorySlot = 0;  // entry 0 holds a text, so it is protected
    StartText(QStringLiteral("eleven"));
    EXPECT_EQ(h.app->session.history[0].text, QStringLiteral("text 0"));
    EXPECT_EQ(h.app->session.history[1].text, QStringLiteral("eleven"));

    // The slot due next is the marked one and also the last, so the skip has to wrap from 9 to 0
    // instead of running past the end. Entry 0 lost its protection when the mark moved, so
    // "twelve" may replace "text 0".
    h.app->session.markedHistorySlot = 9;
    h.app->session.nextHistorySlot = 9;
    StartText(QStringLiteral("twelve"));
    EXPECT_EQ(h.app->session.history[9].text, QStringLiteral("text 9"));
    EXPECT_EQ(h.app->session.history[0].text, QStringLiteral("twelve"));
}

// Start sets readingPosition back to 0 unless keepPosition is set. The flag serves one start only:
// Start clears it, so the text after that begins at 0 again unless a caller sets it anew.
TEST_F(StartHistory, FreshTextStartsAtTheBeginningUnlessThePositionIsKept) {
    h.app->session.readingPosition = 40;
    StartText(QStringLiteral("first"));
    EXPECT_EQ(h.app->session.readingPosition, 0);
    h.app->session.readingPosition = 3;
    h.app->session.keepPosition = true;
    StartText(QStringLiteral("second"));
    EXPECT_EQ(h.app->session.readingPosition, 3);
    EXPECT_FALSE(h.app->session.keepPosition);
    EXPECT_TRUE(h.app->session.textActive);
}

// Start reads the caption as it stands at that moment, so the caption has to be set before the
// text is started. Only the program name is cut off and the dots stay: "Lexiglide... notes.txt"
// gives "... notes.txt", while the bare name gives an empty title.
TEST_F(StartHistory, TitleIsTheCaptionWithoutTitleBase) {
    h.surface.SetCaption(QStringLiteral("Lexiglide... notes.txt"));
    StartText(QStringLiteral("x"));
    EXPECT_EQ(h.app->session.history[0].title, QStringLiteral("... notes.txt"));
    h.surface.SetCaption(QStringLiteral("Lexiglide"));
    StartText(QStringLiteral("y"));
    EXPECT_EQ(h.app->session.history[1].title, QString());
}

TEST_F(StartHistory, EmptyClipboardChangesNothingButStopRequested) {
    StartText(QStringLiteral("kept"));
    // This has to be a copy; a reference would compare the session with itself and pass whatever
    // had changed.
    ReadingSession before = h.app->session;
    // StartText left this true, so it is put back to false to let the change made by
    // StartWithClipboard show.
    h.app->session.stopRequested = false;
    h.desktop.Empty();
    StartWithClipboard(*h.app);
    EXPECT_TRUE(h.app->session.stopRequested);
    EXPECT_EQ(h.app->session.currentText, before.currentText);
    EXPECT_EQ(h.app->session.nextHistorySlot, before.nextHistorySlot);
    EXPECT_EQ(h.app->session.history[0].text, QStringLiteral("kept"));
}

// A file path is planted beforehand so that its clearing can be seen. The caption is set before
// the history entry is made, which is why the entry's title already reads "... Clipboard Text" and
// not the title of an earlier text.
TEST_F(StartHistory, ClipboardTextSetsTheCaptionAndForgetsTheFile) {
    h.app->uiText.StoreBuiltInTexts();
    h.app->session.currentFilePath = QStringLiteral("/books/a.txt");
    h.desktop.Put(QStringLiteral("from the clipboard"));
    StartWithClipboard(*h.app);
    const ReadingSession& s = h.app->session;
    EXPECT_EQ(s.currentText, QStringLiteral("from the clipboard"));
    EXPECT_FALSE(s.textFromClipboard);  // Type Your Own presents nothing and clears it
    EXPECT_TRUE(s.firstCopyPending);
    EXPECT_EQ(s.currentFilePath, QString());
    EXPECT_EQ(h.surface.Caption(), QStringLiteral("Lexiglide... Clipboard Text"));
    EXPECT_EQ(s.history[0].title, QStringLiteral("... Clipboard Text"));
}

// Pins the state of a run that was given no file and no settings. The exit code is asserted first,
// since the state of a failed run would say nothing about the defaults.
TEST(StartUp, WithNoFilesShowsTheProgramNameInPageModeAndNothingElse) {
    const CliRun run = RunCli(QStringLiteral("state\n"));
    ASSERT_EQ(run.exitCode, 0) << run.errors.toStdString();
    EXPECT_TRUE(run.Of(QStringLiteral("show")).isEmpty());
    const QJsonObject state = run.LastState();
    EXPECT_EQ(state[QStringLiteral("caption")].toString(), QStringLiteral("Lexiglide"));
    EXPECT_EQ(state[QStringLiteral("mode")].toInt(), 4);
    EXPECT_TRUE(state[QStringLiteral("stopRequested")].toBool());
    EXPECT_FALSE(state[QStringLiteral("textActive")].toBool());
    EXPECT_EQ(state[QStringLiteral("displayTime")].toInt(), 200);
    EXPECT_EQ(state[QStringLiteral("fontSize")].toInt(), 32);
    EXPECT_EQ(state[QStringLiteral("blankTime")].toInt(), 1000);
    EXPECT_EQ(state[QStringLiteral("speechAvailable")].toBool(), false);
    EXPECT_EQ(state[QStringLiteral("pauseMultipliers")].toArray().at(13).toDouble(), 1.9);
}

TEST(StartUp, DamagedOptionalFilesLeaveTheDefaults) {
    // Four kinds of damage: an empty file, binary bytes, one endless row of quotation marks, and a
    // quoted list that breaks off. The length 6 has to be given for the binary bytes, as they
    // begin with a zero byte and QByteArray would otherwise take them for an empty string.
    const QByteArray kinds[] = {QByteArray(), QByteArray("\0\1\2\xff\xfe\x1a", 6),
                                QByteArray(200000, '"'), QByteArray("\"12\",\"3")};
    for (const QByteArray& bytes : kinds) {
        SCOPED_TRACE(testing::Message() << "case " << (&bytes - &*std::begin(kinds)));
        QTemporaryDir dir;
        // All three files get the same damage at once, and the folder is new for each kind, so
        // nothing written by one run reaches the next.
        for (const char* name : {"Lexiglide.ini", "language.txt", "phonetics.txt"}) {
            WriteFile(dir.filePath(QString::fromLatin1(name)), bytes);
        }
        CliOptions options;
        options.programDir = dir.path();
        const CliRun run = RunCli(QStringLiteral("state\n"), options);
        ASSERT_EQ(run.exitCode, 0) << run.errors.toStdString();
        EXPECT_EQ(run.LastState()[QStringLiteral("mode")].toInt(), 4);
    }
}

// The end of the script ends the program, so what follows the script's last line is the shutdown
// itself. Putting a text on the clipboard must not be enough to have it emptied; the setting alone
// decides, and then it happens once.
TEST(Shutdown, EmptiesTheClipboardOnlyWhenAsked) {
    const CliRun kept = RunCli(QStringLiteral("clipboard \"x\"\n"));
    EXPECT_TRUE(kept.Of(QStringLiteral("clipboard-cleared")).isEmpty());
    const CliRun emptied = RunCli(QStringLiteral("set emptyClipboardOnExit 1\n"));
    ASSERT_EQ(emptied.exitCode, 0);
    EXPECT_EQ(emptied.Of(QStringLiteral("clipboard-cleared")).size(), 1);
}

// The blank in "my story.txt" is the point of the name: the arguments are taken whole as one path,
// and splitting them at blanks would look for a file called "my".
TEST(StartUp, CommandLineIsOnePathOpenedAtTheFirstSizeNotification) {
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("my story.txt"));
    WriteFile(path, "Once upon a time");
    CliOptions options;
    options.args = path;
    const CliRun run = RunCli(QStringLiteral("set mode 1\nstate\n"), options);
    ASSERT_EQ(run.exitCode, 0) << run.errors.toStdString();
    // The file opens before the script runs, in the mode of the start (Page); the whole text
    // fits on the first page, so the caption already says Finished and the history keeps the
    // caption the text was opened with.
    EXPECT_EQ(run.Of(QStringLiteral("caption")).value(1),
              Json(QStringLiteral("Lexiglide... ") + path));
    // The title is read from entry 0, as this is the first text of the run. It must lack the
    // Finished that the caption has gained by then.
    EXPECT_EQ(run.LastState()[QStringLiteral("history")]
                  .toArray()[0]
                  .toObject()[QStringLiteral("title")]
                  .toString(),
              QStringLiteral("... ") + path);
    // One show only: the script's change to mode 1 comes after the page is up and does not present
    // the text again.
    EXPECT_EQ(run.Of(QStringLiteral("show")),
              QStringList{Json(QStringLiteral("Once upon a time"))});
    EXPECT_EQ(run.LastState()[QStringLiteral("currentText")].toString(),
              QStringLiteral("Once upon a time"));
    EXPECT_TRUE(run.LastState()[QStringLiteral("textFromFile")].toBool());
}

// The message names the file without its folder, and the run goes on: it still exits with 0, and
// the caption is the bare program name as if no file had been given.
TEST(StartUp, CommandLineNamingAMissingFileSaysCouldNotOpen) {
    CliOptions options;
    options.args = QStringLiteral("/no/such/folder/letter.txt");
    const CliRun run = RunCli(QStringLiteral("state\n"), options);
    ASSERT_EQ(run.exitCode, 0) << run.errors.toStdString();
    EXPECT_EQ(run.Of(QStringLiteral("message")),
              QStringList{QStringLiteral("\"Couldn't Open letter.txt\"")});
    EXPECT_EQ(run.LastState()[QStringLiteral("caption")].toString(), QStringLiteral("Lexiglide"));
}

// The html tag alone marks a page, in any mix of cases and also behind other text. Other tags,
// even body, do not, and "<htm>" is not taken for a shortened form. Such texts come through letter
// for letter, angle brackets included.
TEST_F(StartHistory, ClipboardPageIsConvertedWhateverTheCaseOfItsHtmlTag) {
    const struct {
        const char* clipboard;
        bool converted;
    } cases[] = {
        {"<html><b>Bold</b> words</html>", true},   {"<HTML><i>Upper</i></HTML>", true},
        {"before <HtMl><u>mixed</u>", true},        {"<htm><b>not a page</b>", false},
        {"<body><b>no html tag</b></body>", false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << "case " << (&c - &*std::begin(cases)));
        const QString text = QString::fromUtf8(c.clipboard);
        h.desktop.Put(text);
        // The start of the row before left a text active, so this puts the session back to having
        // none.
        h.app->session.textActive = false;
        StartWithClipboard(*h.app);
        const QString& read = h.app->session.currentText;
        if (c.converted) {
            EXPECT_FALSE(read.contains(QLatin1Char('<')))
                << c.clipboard << " -> " << read.toStdString();
        } else {
            EXPECT_EQ(read, text) << c.clipboard;
        }
    }
}

// A One Word run with tildes: Start shows the processed text from its beginning with a count of
// its own, so the reading position the text came with stays as it was.
TEST(StartOneWord, TildesAreShownFromTheStartAndLeaveThePosition) {
    // The text becomes "un unbeliev unbelievable story", four units. Paused, Start draws the first
    // and waits; otherwise it runs through all four.
    const struct {
        bool paused;
        const char* shown;
    } cases[] = {
        {true, "\"un\""},
        {false, "\"un\" \"unbeliev\" \"unbelievable\" \"story\""},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << "case " << (&c - &*std::begin(cases)));
        HeadlessApp h;
        ReadingSession& s = h.app->session;
        h.app->settings.mode = 1;
        h.app->settings.processTildes = 1;
        // Position 9 falls inside "unbeliev" in the processed text, so showing from there would
        // not begin with "un". keepPosition stops Start from setting the 9 to 0, which lets the
        // check below tell an untouched position from a reset one.
        s.readingPosition = 9;
        s.keepPosition = true;
        s.stopRequested = c.paused;
        s.textActive = false;
        Start(*h.app,
              TextAsItStands(*h.app, QStringLiteral("un~believ~able story"), TextKind::Results));
        EXPECT_EQ(h.Of(QStringLiteral("show")).join(QLatin1Char(' ')), QString::fromUtf8(c.shown))
            << "paused " << c.paused;
        EXPECT_EQ(s.readingPosition, 9) << "paused " << c.paused;
        EXPECT_EQ(s.currentText, QStringLiteral("un unbeliev unbelievable story"));
    }
}

// Maximising or restoring the window while a text is paused draws the unit on screen again, at
// the new size, and nothing after it.
TEST(StartUp, NewWindowSizeRedrawsThePausedUnit) {
    // The three modes show a word, a group and a line. The text has a second line so that mode 3
    // can prove it stops at the line break.
    const struct {
        int mode;
        const char* unit;
    } cases[] = {
        {1, "alpha"},
        {2, "alpha beta"},
        {3, "alpha beta gamma"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << "case " << (&c - &*std::begin(cases)));
        const CliRun run =
            RunCli(QStringLiteral("set mode %1\nset groupLength 8\n"
                                  "drop-text \"alpha beta gamma\\r\\ndelta epsilon\"\n"
                                  "click left 5 5\nresize 640 480\nstate\n")
                       .arg(c.mode));
        ASSERT_EQ(run.exitCode, 0) << run.errors.toStdString();
        const QString unit = Json(QString::fromUtf8(c.unit));
        // One show comes from the drop and one from the resize. A third would mean that the resize
        // had moved the reading on, and a single one that nothing was redrawn.
        EXPECT_EQ(run.Of(QStringLiteral("show")), (QStringList{unit, unit}))
            << run.All().toStdString();
        EXPECT_TRUE(run.LastState()[QStringLiteral("textActive")].toBool());
        EXPECT_TRUE(run.LastState()[QStringLiteral("stopRequested")].toBool());
    }
    // A page is laid out again from its first word.
    QString words;
    // Enough words to overflow a 400x200 window, each with its number, so that the start of a page
    // tells which word it was laid out from.
    for (int i = 0; i < 300; ++i) {
        words += QStringLiteral("word%1 ").arg(i);
    }
    CliOptions options;
    options.size = QStringLiteral("400x200");
    const CliRun page =
        RunCli(QStringLiteral("drop-text %1\nresize 300 200\nstate\n").arg(Json(words)), options);
    ASSERT_EQ(page.exitCode, 0) << page.errors.toStdString();
    const QStringList shown = page.Of(QStringLiteral("show"));
    // Asserted and not just expected, because shown[1] is read next and does not exist in a
    // shorter list.
    ASSERT_EQ(shown.size(), 2) << page.All().toStdString();
    EXPECT_TRUE(shown[1].startsWith(QLatin1String("\"word0 word1 ")));
    EXPECT_LT(shown[1].size(), shown[0].size());  // the smaller window holds less
    EXPECT_EQ(page.LastState()[QStringLiteral("wordStartPosition")].toInt(), 0);

    // The same size again is no change.
    const CliRun same = RunCli(
        QStringLiteral("set mode 1\ndrop-text \"alpha beta\"\nclick left 5 5\nresize 1000 700\n"));
    EXPECT_EQ(same.Of(QStringLiteral("show")), QStringList{Json(QStringLiteral("alpha"))});

    // With no text the new size only clears the window.
    const CliRun empty = RunCli(QStringLiteral("resize 300 200\n"));
    EXPECT_TRUE(empty.Of(QStringLiteral("show")).isEmpty());
}

// An archive named on the command line: its one member opens without a question; with several
// the member list comes first, and closing it without a choice leaves the program without a text.
TEST(StartUp, ArchiveOnTheCommandLineOpensTheChosenMember) {
    QTemporaryDir dir;
    const QPair<QString, QByteArray> a{QStringLiteral("a.txt"), "only member text"};
    const QPair<QString, QByteArray> b{QStringLiteral("b.txt"), "second member"};
    // The capital letters check that the kind of file is recognised whatever the case of its
    // ending.
    ASSERT_TRUE(MakeZip(dir.filePath(QStringLiteral("one.ZIP")), {a}));
    ASSERT_TRUE(MakeZip(dir.filePath(QStringLiteral("two.zip")), {a, b}));
    // The list counts from 0, so setting it to 1 picks b.txt. The last row gives the dialog no
    // answer at all, which must end like Cancel: no text and nothing shown.
    const struct {
        const char* archive;
        const char* script;
        bool asked;
        const char* text;
    } cases[] = {
        {"one.ZIP", "state\n", false, "only member text"},
        {"two.zip", "control frmUnzip Ziplistbox 1\npress frmUnzip btnUnzip\nstate\n", true,
         "second member"},
        {"two.zip", "press frmUnzip btnCancel\nstate\n", true, ""},
        {"two.zip", "state\n", true, ""},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << "case " << (&c - &*std::begin(cases)));
        CliOptions options;
        options.args = dir.filePath(QString::fromLatin1(c.archive));
        const CliRun run = RunCli(QString::fromLatin1(c.script), options);
        ASSERT_EQ(run.exitCode, 0) << run.errors.toStdString();
        EXPECT_EQ(run.Of(QStringLiteral("dialog")).contains(Json(QStringLiteral("frmUnzip"))),
                  c.asked)
            << c.script;
        const QJsonObject state = run.LastState();
        EXPECT_EQ(state[QStringLiteral("currentText")].toString(), QString::fromUtf8(c.text))
            << c.script;
        // An expected text that is empty begins with its closing zero byte, so this asks for no
        // show at all in just those rows.
        EXPECT_EQ(run.Of(QStringLiteral("show")).isEmpty(), *c.text == '\0') << c.script;
    }
}

TEST(Shutdown, UnsavedTypedTextIsOfferedForSavingOnce) {
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("typed.txt"));
    const struct {
        const char* answers;
        bool saved;
    } cases[] = {
        {"answer no\n", false},
        {"", false},
        {"answer yes\nanswer PATH\n", true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << "case " << (&c - &*std::begin(cases)));
        // The file must not be there beforehand, or a copy saved by another row would pass for one
        // saved by this run.
        QFile::remove(path);
        // The typing is followed by nothing but answers, so the question can only come from the
        // program's end. A missing answer counts as no. With yes, the second answer is the path to
        // save to, quoted as JSON to suit the script.
        const QString script =
            QStringLiteral("set mode 5\nset typingActive true\ntype \"Hello\"\n") +
            QString::fromLatin1(c.answers).replace(QLatin1String("PATH"), Json(path));
        const CliRun run = RunCli(script);
        ASSERT_EQ(run.exitCode, 0) << run.errors.toStdString();
        EXPECT_EQ(run.Of(QStringLiteral("question")),
                  QStringList{Json(QStringLiteral("Do you want to save typed text?"))})
            << c.answers;
        EXPECT_EQ(QFile::exists(path), c.saved) << c.answers;
    }
}

// Only the last three letters of a command-line path decide whether it is a settings export:
// such a file goes to the import, never to the reader, and the language file is loaded anyway.
TEST(StartUp, SettingsFilesOnTheCommandLineAreImportedNotOpened) {
    // "offset" has no dot and still counts as settings, while "set.txt" does not, as its last
    // three letters are "txt". The case of the letters makes no difference.
    const struct {
        const char* name;
        bool settings;
    } cases[] = {
        {"mine.set", true},      {"MINE.SET", true}, {"offset", true},
        {"settings.txt", false}, {"set.txt", false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << "case " << (&c - &*std::begin(cases)));
        QTemporaryDir dir;
        QByteArray lines;
        for (int n = 1; n <= 150; ++n) {
            lines += "text " + QByteArray::number(n) + "\r\n";
        }
        WriteFile(dir.filePath(QStringLiteral("language.txt")), lines);
        const QString path = dir.filePath(QString::fromLatin1(c.name));
        // Every row has the same content, so that a difference in outcome can come from the name
        // alone.
        WriteFile(path, "alpha beta");
        CliOptions options;
        options.programDir = dir.path();
        options.args = path;
        const CliRun run = RunCli(QStringLiteral("state\n"), options);
        ASSERT_EQ(run.exitCode, 0) << c.name << ": " << run.errors.toStdString();
        // The import finds no settings in a plain text and says so.
        EXPECT_EQ(
            run.Of(QStringLiteral("message")).contains(Json(QStringLiteral("No Settings Found"))),
            c.settings)
            << c.name;
        EXPECT_EQ(run.Of(QStringLiteral("show")).contains(Json(QStringLiteral("alpha beta"))),
                  !c.settings)
            << c.name;
        EXPECT_TRUE(run.LastState()[QStringLiteral("uiTextLoaded")].toBool()) << c.name;
    }
}
