#include "HeadlessApp.h"
#include "TestSupport.h"
#include "engine/ReadingRun.h"

#include <QJsonArray>

#include <gtest/gtest.h>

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
    for (const auto& c : cases) {
        EXPECT_EQ(ProcessTildes(QString::fromUtf8(c.in)), QString::fromUtf8(c.out)) << c.in;
    }
}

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
        s.mode = c.mode;
        s.slowSpeaking = c.slow;
        EXPECT_EQ(ShapeSpeechText(*h.app, QString::fromUtf8(c.in)), QString::fromUtf8(c.out))
            << "mode " << c.mode << ": " << c.in;
    }
}

TEST(UpdateWordsPerMinute, CountsAcrossMidnight) {
    HeadlessApp h(1000, 700, 20);  // the clock reads 20 s after midnight
    ReadingSession& s = h.app->session;
    s.runStartTime = 86390;
    s.wordsShown = 30;
    UpdateWordsPerMinute(*h.app);
    EXPECT_EQ(s.wordsPerMinute, 60);

    s.runStartTime = 10;  // an ordinary run: 30 words in 10 seconds
    UpdateWordsPerMinute(*h.app);
    EXPECT_EQ(s.wordsPerMinute, 180);
}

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
    HeadlessApp h;
    void SetUp() override { h.app->settings.mode = 5; }
    void StartText(const QString& text) {
        ReadingSession& s = h.app->session;
        s.history[s.currentHistoryIndex].position = s.wordStartPosition;
        s.stopRequested = true;
        s.textActive = false;
        s.pendingText = text;
        s.pendingTextReady = true;
        Start(*h.app);
    }
};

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

TEST_F(StartHistory, MarkedEntryIsNeverOverwritten) {
    for (int i = 0; i < 10; ++i) {
        StartText(QStringLiteral("text %1").arg(i));
    }
    h.app->session.markedHistorySlot = 0;  // entry 0 holds a text, so it is protected
    StartText(QStringLiteral("eleven"));
    EXPECT_EQ(h.app->session.history[0].text, QStringLiteral("text 0"));
    EXPECT_EQ(h.app->session.history[1].text, QStringLiteral("eleven"));

    h.app->session.markedHistorySlot = 9;
    h.app->session.nextHistorySlot = 9;
    StartText(QStringLiteral("twelve"));
    EXPECT_EQ(h.app->session.history[9].text, QStringLiteral("text 9"));
    EXPECT_EQ(h.app->session.history[0].text, QStringLiteral("twelve"));
}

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
    ReadingSession before = h.app->session;
    h.app->session.stopRequested = false;
    h.desktop.Empty();
    Start(*h.app);
    EXPECT_TRUE(h.app->session.stopRequested);
    EXPECT_EQ(h.app->session.currentText, before.currentText);
    EXPECT_EQ(h.app->session.nextHistorySlot, before.nextHistorySlot);
    EXPECT_EQ(h.app->session.history[0].text, QStringLiteral("kept"));
}

TEST_F(StartHistory, ClipboardTextSetsTheCaptionAndForgetsTheFile) {
    h.app->uiText.StoreBuiltInTexts();
    h.app->session.currentFilePath = QStringLiteral("/books/a.txt");
    h.desktop.Put(QStringLiteral("from the clipboard"));
    Start(*h.app);
    const ReadingSession& s = h.app->session;
    EXPECT_EQ(s.currentText, QStringLiteral("from the clipboard"));
    EXPECT_FALSE(s.textFromClipboard);  // Type Your Own presents nothing and clears it
    EXPECT_TRUE(s.firstCopyPending);
    EXPECT_EQ(s.currentFilePath, QString());
    EXPECT_EQ(h.surface.Caption(), QStringLiteral("Lexiglide... Clipboard Text"));
    EXPECT_EQ(s.history[0].title, QStringLiteral("... Clipboard Text"));
}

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
    const QByteArray kinds[] = {QByteArray(), QByteArray("\0\1\2\xff\xfe\x1a", 6),
                                QByteArray(200000, '"'), QByteArray("\"12\",\"3")};
    for (const QByteArray& bytes : kinds) {
        QTemporaryDir dir;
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

TEST(Shutdown, EmptiesTheClipboardOnlyWhenAsked) {
    const CliRun kept = RunCli(QStringLiteral("clipboard \"x\"\n"));
    EXPECT_TRUE(kept.Of(QStringLiteral("clipboard-cleared")).isEmpty());
    const CliRun emptied = RunCli(QStringLiteral("set emptyClipboardOnExit 1\n"));
    ASSERT_EQ(emptied.exitCode, 0);
    EXPECT_EQ(emptied.Of(QStringLiteral("clipboard-cleared")).size(), 1);
}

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
    EXPECT_EQ(run.LastState()[QStringLiteral("history")]
                  .toArray()[0]
                  .toObject()[QStringLiteral("title")]
                  .toString(),
              QStringLiteral("... ") + path);
    EXPECT_EQ(run.Of(QStringLiteral("show")),
              QStringList{Json(QStringLiteral("Once upon a time"))});
    EXPECT_EQ(run.LastState()[QStringLiteral("currentText")].toString(),
              QStringLiteral("Once upon a time"));
    EXPECT_TRUE(run.LastState()[QStringLiteral("textFromFile")].toBool());
}

TEST(StartUp, CommandLineNamingAMissingFileSaysCouldNotOpen) {
    CliOptions options;
    options.args = QStringLiteral("/no/such/folder/letter.txt");
    const CliRun run = RunCli(QStringLiteral("state\n"), options);
    ASSERT_EQ(run.exitCode, 0) << run.errors.toStdString();
    EXPECT_EQ(run.Of(QStringLiteral("message")),
              QStringList{QStringLiteral("\"Couldn't Open letter.txt\"")});
    EXPECT_EQ(run.LastState()[QStringLiteral("caption")].toString(), QStringLiteral("Lexiglide"));
}
