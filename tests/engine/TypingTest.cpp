// SPDX-License-Identifier: GPL-3.0-or-later
#include "HeadlessApp.h"
#include "TestSupport.h"
#include "commands/KeyboardMouse.h"
#include "engine/Typing.h"

#include <QDir>
#include <QFile>
#include <QJsonDocument>

#include <gtest/gtest.h>

namespace {

// Exercises typing mode from the key events down to the stored text. Characters go in through
// KeyPress and key codes through KeyDown, and what was typed is read back with TypedPart. The
// fixture owns a headless application and switches it to mode 5 with typing active before each
// test, so text, caret and deleted words carry over from one call to the next within a test. The
// tests at the end do without the fixture: they run scripts through RunCli and compare the lines
// these print.
class Typing : public ::testing::Test {
protected:
    HeadlessApp h;
    // app and t are references into h, and members are initialised in the order they are declared,
    // so h must stay first.
    AppState& app = *h.app;
    TypingState& t = app.typing;
    void SetUp() override {
        app.settings.mode = 5;
        app.settings.typingActive = true;
    }
    // Characters as the window's character event gets them; "\r" is Enter, "\b" Backspace.
    void Type(const QString& text) {
        // Sends the character events alone, with no KeyDown before them; a test that needs both
        // events of a key sends each itself.
        for (const QChar c : text) {
            KeyPress(app, c.unicode());
        }
    }
    void Key(int code, int shift = 0) { KeyDown(app, code, shift); }
    QString Typed() const { return TypedPart(app); }
};

}  // namespace

TEST_F(Typing, EditingKeysKeepTheTextWhole) {
    // The last typed string is split after \x1b because c is a hex digit and would otherwise
    // become part of the escape.
    const struct {
        const char* typed;
        const char* text;
    } cases[] = {
        {"ab\rc", "ab\r\nc"},  // Enter writes CR LF
        {"abc\b", "ab"},
        {"ab\r\b", "ab"},  // one Backspace takes the whole line break back
        {"ab\r\bd", "abd"},
        {"a\b\b\b", ""},  // nothing before the start to take back
        {"x\by", "y"},    // the character is overwritten, not inserted
        {"a\tb\x1b"
         "c",
         "abc"},  // tab and Esc are not typed
    };
    for (const auto& c : cases) {
        // The typed strings hold control characters, so a failure is traced by the index of its
        // case, worked out from its address in the array.
        SCOPED_TRACE(testing::Message() << "case " << (&c - &*std::begin(cases)));
        // A new application for each case, since text left by the case before would show up in the
        // next result.
        HeadlessApp fresh;
        fresh.app->settings.mode = 5;
        fresh.app->settings.typingActive = true;
        for (const char ch : std::string(c.typed)) {
            KeyPress(*fresh.app, static_cast<unsigned char>(ch));
        }
        EXPECT_EQ(TypedPart(*fresh.app), QString::fromLatin1(c.text)) << c.typed;
    }
}

TEST_F(Typing, BackspaceStopsAtTheStartOfTheShownPage) {
    Type(QStringLiteral("abcd"));
    t.typingPageStart = 3;
    // The first Backspace takes the d, the other two do nothing; the position ends at 4, one past
    // the three letters kept.
    Type(QStringLiteral("\b\b\b"));
    EXPECT_EQ(Typed(), QStringLiteral("abc"));
    EXPECT_EQ(t.typingPosition, 4);
}

TEST_F(Typing, CtrlBackspaceTakesWordsAwayAndCtrlInsertPutsThemBack) {
    Type(QStringLiteral("one two three"));
    Key(vk::Back, kCtrl);
    EXPECT_EQ(Typed(), QStringLiteral("one two"));
    EXPECT_EQ(t.deletedText, QStringLiteral(" three"));
    Key(vk::Back, kCtrl);
    EXPECT_EQ(Typed(), QStringLiteral("one"));
    // The word taken last goes in front of those already kept, " two" before " three", so the kept
    // text stays in reading order.
    EXPECT_EQ(t.deletedText, QStringLiteral(" two three"));
    Key(vk::Back, kCtrl);  // no blank before the caret: nothing happens
    EXPECT_EQ(Typed(), QStringLiteral("one"));
    EXPECT_EQ(t.deletedText, QStringLiteral(" two three"));
    // One Ctrl+Insert puts back both words at once and empties the store. The caret ends up behind
    // them, which the "!" typed next shows.
    Key(vk::Insert, kCtrl);
    EXPECT_EQ(Typed(), QStringLiteral("one two three"));
    EXPECT_EQ(t.deletedText, QString());
    Type(QStringLiteral("!"));
    EXPECT_EQ(Typed(), QStringLiteral("one two three!"));
}

TEST_F(Typing, CtrlBackspaceNeverGoesBeforeTheShownPage) {
    Type(QStringLiteral("one two"));
    t.typingPageStart = 4;  // the page begins at the blank
    Key(vk::Back, kCtrl);
    EXPECT_EQ(Typed(), QStringLiteral("one two"));
    EXPECT_EQ(t.deletedText, QString());
}

TEST_F(Typing, TheBufferGrowsPastAThousandCharacters) {
    const QString long_(2500, QLatin1Char('x'));
    Type(long_);
    EXPECT_EQ(Typed(), long_);
    // typedText is the whole buffer, longer than the typed part. For 2500 characters it needs 2506
    // or more, and as its size is also a multiple of 1000, the smallest that passes is 3000.
    EXPECT_GE(t.typedText.size(), long_.size() + 6);
    EXPECT_EQ(t.typedText.size() % 1000, 0);
}

TEST_F(Typing, CtrlCCopiesTheTypedTextAndTypesNoC) {
    Type(QStringLiteral("ab"));
    Key('C', kCtrl);
    KeyPress(app, 'c');  // the character event of the same key
    EXPECT_EQ(h.desktop.Text(), QStringLiteral("ab"));
    EXPECT_EQ(Typed(), QStringLiteral("ab"));
    // Only the character belonging to Ctrl+C is swallowed; the next plain key must type again.
    Key('D');
    KeyPress(app, 'd');
    EXPECT_EQ(Typed(), QStringLiteral("abd"));
}

TEST_F(Typing, EscapeAndArrowsDoNothing) {
    app.session.currentText = QStringLiteral("read before");
    app.session.history[0].text = QStringLiteral("read before");
    // With two different texts in the history, a key that moved to another entry would show in
    // currentText or currentHistoryIndex.
    app.session.history[9].text = QStringLiteral("older");
    Type(QStringLiteral("ab"));
    const QString caption = h.surface.Caption();
    const int group = app.settings.groupLength;
    for (const int key : {vk::Escape, vk::Left, vk::Right, vk::Up, vk::Down}) {
        Key(key);
        // Escape also arrives as character 27, so both of its events are sent.
        if (key == vk::Escape) {
            KeyPress(app, 27);
        }
    }
    Key(vk::Up, kCtrl);
    EXPECT_EQ(Typed(), QStringLiteral("ab"));
    EXPECT_EQ(app.session.currentText, QStringLiteral("read before"));
    EXPECT_EQ(app.session.currentHistoryIndex, 0);
    EXPECT_FALSE(app.session.escapeRequested);
    EXPECT_EQ(h.surface.Caption(), caption);
    EXPECT_EQ(app.settings.groupLength, group);
}

TEST_F(Typing, EveryHundredthCharacterBacksTheTextUp) {
    Type(QString(99, QLatin1Char('a')));
    EXPECT_TRUE(t.typingBackupPath.isEmpty());
    Type(QStringLiteral("b"));
    ASSERT_FALSE(t.typingBackupPath.isEmpty());
    const QFileInfo backup(t.typingBackupPath);
    EXPECT_EQ(backup.absolutePath(), QDir(h.programDir.path()).absolutePath());
    EXPECT_TRUE(backup.fileName().startsWith(QLatin1Char('~')));
    // Neither the group nor other users may read the backup, as it holds what the user typed.
    EXPECT_EQ(backup.permissions() & (QFileDevice::ReadGroup | QFileDevice::ReadOther), 0);
    QFile first(t.typingBackupPath);
    ASSERT_TRUE(first.open(QIODevice::ReadOnly));
    EXPECT_EQ(first.readAll(), QByteArray(99, 'a'));  // written as the 100th arrives
    // Closed before typing goes on, because on Windows an open file can keep the backup from being
    // replaced.
    first.close();

    const QString path = t.typingBackupPath;
    Type(QString(100, QLatin1Char('c')));
    EXPECT_EQ(t.typingBackupPath, path);  // the same file, replaced
    QFile second(path);
    ASSERT_TRUE(second.open(QIODevice::ReadOnly));
    // The 200th character, the last c, triggers this backup and is not in it yet: 99 + 1 + 99 =
    // 199 characters.
    EXPECT_EQ(second.readAll(), QByteArray(99, 'a') + "b" + QByteArray(99, 'c'));
    // Nothing but the backup is left in the folder.
    EXPECT_EQ(QDir(h.programDir.path()).entryList(QDir::Files | QDir::Hidden).size(), 1);
}

TEST(TypingDriver, CtrlSSavesTheTypedTextAndTheSaveHolds) {
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("typed.txt"));
    // The answer stands before Ctrl+S in the script, so the path is ready when saving asks for it.
    const CliRun run = RunCli(QStringLiteral("set mode 5\nset typingActive true\n"
                                             "type \"Hello\"\nkey Enter\ntype \"you\"\n"
                                             "answer %1\nkey S ctrl\nstate\n")
                                  .arg(Json(path)));
    ASSERT_EQ(run.exitCode, 0) << run.errors.toStdString();
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    // Enter typed the first CR LF; the one after "you" was not typed but is added on saving.
    EXPECT_EQ(file.readAll(), QByteArray("Hello\r\nyou\r\n"));
    // Saved, so closing the window asks nothing.
    EXPECT_TRUE(run.Of(QStringLiteral("question")).isEmpty());
}

TEST(TypingDriver, SpeaksEachCharacterThenTheWordAndTheSentence) {
    const CliRun run = RunCli(
        QStringLiteral("speech on\nset useTextToSpeech 1\nset mode 5\nset typingActive true\n"
                       "type \"Hi there. In \"\n"));
    ASSERT_EQ(run.exitCode, 0) << run.errors.toStdString();
    // A blank is not spoken itself but brings the word before it, "Hi" after H and i. After a
    // period, word and sentence come as one utterance.
    QStringList expected;
    for (const char* s :
         {"H", "i", "Hi", "t", "h", "e", "r", "e", ".", " there. Hi there.", "I", "n", "in "}) {
        expected.append(Json(QString::fromLatin1(s)));
    }
    EXPECT_EQ(run.Of(QStringLiteral("speak")), expected);
}

TEST(TypingThroughTheMenu, TheSlashThatOpenedTheMenuIsNotTyped) {
    // Type Your Own chosen in Options reached through the menu of the slash key: the slash's own
    // character must not become the first typed character; the context-menu key types nothing.
    for (const char* opener : {"key Slash", "key Menu"}) {
        const CliRun run = RunCli(QStringLiteral("%1\nmenu mnuOptions\n"
                                                 "control frmOptions Option1 4\n"
                                                 "press frmOptions btnOK\n"
                                                 "type \"Hi\"\nkey C ctrl\n")
                                      .arg(QString::fromLatin1(opener)));
        ASSERT_EQ(run.exitCode, 0) << run.errors.toStdString();
        // The copy made by Ctrl+C shows what was typed; a slash let through would give "/Hi".
        // value(0) yields an empty string if nothing was copied, so the check fails without
        // reading past the list.
        EXPECT_EQ(run.Of(QStringLiteral("clipboard")).value(0), Json(QStringLiteral("Hi")))
            << opener << "\n"
            << run.All().toStdString();
    }
}
