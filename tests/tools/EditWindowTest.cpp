// SPDX-License-Identifier: GPL-3.0-or-later
#include "AppState.h"
#include "HeadlessApp.h"
#include "TestSupport.h"
#include "commands/PopupMenu.h"
#include "tools/EditWindow.h"
#include "ui/ProgramWindow.h"
#include "ui/WindowFactory.h"

#include <QJsonDocument>
#include <QPlainTextEdit>
#include <QTest>

#include <gtest/gtest.h>

#include <functional>

namespace {

// Text1 of the edit window as `inspect` shows it: its text and the caret.
QJsonObject Text1(const CliRun& run) {
    // The arguments of a `window` line are the window's name and then its JSON, so the first field
    // is cut off before parsing. If any level is absent the result is an empty object, and the
    // text compared by the tests is empty.
    const QString window = run.Of(QStringLiteral("window")).value(0).section(QLatin1Char(' '), 1);
    return QJsonDocument::fromJson(window.toUtf8())
        .object()[QStringLiteral("controls")]
        .toObject()[QStringLiteral("Text1")]
        .toObject();
}

// The program's real windows, worked by the test in place of a person once one is open.
class TestWindows : public ProgramWindows {
public:
    // Shows, works and closes the window within one call, with no event loop of its own. Whatever
    // closing may ask is therefore asked during `close()`, after `whileOpen` has returned, so the
    // callback is the place to queue the answer. A name the factory makes no window for returns
    // false, and the callback does not run.
    bool ShowModal(AppState& app, const QString& name) override {
        std::unique_ptr<ProgramWindow> window = CreateProgramWindow(app, name);
        if (!window) {
            return false;
        }
        window->show();
        if (whileOpen) {
            whileOpen(*window);
        }
        window->close();
        return true;
    }
    QString PopupMenu(const QVector<MenuItem>&, int, int) override { return {}; }
    void NotBuilt(const QString&) override {}
    std::function<void(ProgramWindow&)> whileOpen;
};

}  // namespace

// The reading position counts CR and LF separately, the caret counts a line break once. In
// "one\r\ntwo three" position 8 is the space after "two"; one break lies before it, so the caret
// is 7.
TEST(EditWindow, OpensWithTheCaretWhereReadingStopped) {
    const struct {
        const char* name;
        QString text;
        int position;
        int caret;
    } cases[] = {
        {"start", QStringLiteral("alpha beta gamma"), 0, 0},
        {"inside", QStringLiteral("alpha beta gamma"), 10, 10},
        // The editor holds one character per line break.
        {"after CR LF", QStringLiteral("one\r\ntwo three"), 8, 7},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << "case " << (&c - &*std::begin(cases)));
        const CliRun run =
            RunCli(QStringLiteral("set mode 1\nset currentText %1\nset readingPosition %2\nkey F5\n"
                                  "inspect frmEdit\nclose frmEdit\nstate\n")
                       .arg(Json(c.text))
                       .arg(c.position));
        ASSERT_EQ(run.exitCode, 0) << run.errors.toStdString();
        const QJsonObject box = Text1(run);
        EXPECT_EQ(box[QStringLiteral("value")].toInt(), c.caret) << c.name;
        EXPECT_EQ(box[QStringLiteral("text")].toString(),
                  QString(c.text).replace(QLatin1String("\r\n"), QLatin1String("\n")))
            << c.name;
        // F5 pauses, and closing asks even when nothing was edited; No changes nothing.
        EXPECT_EQ(run.Of(QStringLiteral("question")),
                  QStringList{Json(QStringLiteral("Commit changes to main window?"))})
            << c.name;
        // The script queues no answer to the question, and the text must come back with its CR LF
        // and the position as it was set, not as the caret counted it.
        EXPECT_EQ(run.LastState()[QStringLiteral("currentText")].toString(), c.text) << c.name;
        EXPECT_EQ(run.LastState()[QStringLiteral("readingPosition")].toInt(), c.position) << c.name;
    }
}

// Every case starts from the same text at position 8 and answers yes. Closed at once, the caret
// stands before " three", so "three" is shown first. In the edited case a quoted argument replaces
// the text and a number then moves the caret: 4 in "red green\nblue" is the start of "green". The
// editor's single line break is expected back as CR LF in the program's text.
TEST(EditWindow, CommittingTakesTheTextAndReadsOnFromTheCaret) {
    const struct {
        const char* name;
        const char* edit;  // script lines while the window is open
        QString text;
        int position;
        const char* shown;
    } cases[] = {
        {"closed at once", "", QStringLiteral("one\r\ntwo three"), 8, "three"},
        {"edited", "control frmEdit Text1 \"red green\\nblue\"\ncontrol frmEdit Text1 4\n",
         QStringLiteral("red green\r\nblue"), 4, "green"},
        {"no line breaks", "control frmEdit Text1 \"plain words here\"\ncontrol frmEdit Text1 6\n",
         QStringLiteral("plain words here"), 6, "words"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << "case " << (&c - &*std::begin(cases)));
        const CliRun run = RunCli(QStringLiteral("set mode 1\nset currentText %1\n"
                                                 "set readingPosition 8\nmenu mnuEditEdit\n%2"
                                                 "answer yes\nclose frmEdit\nstate\n")
                                      .arg(Json(QStringLiteral("one\r\ntwo three")))
                                      .arg(QString::fromLatin1(c.edit)));
        // A failed run is stopped here with its error output, since the empty state it leaves
        // would make the checks below misleading.
        ASSERT_EQ(run.exitCode, 0) << run.errors.toStdString();
        EXPECT_EQ(run.LastState()[QStringLiteral("currentText")].toString(), c.text) << c.name;
        // Only the first unit shown is compared, as that is the one that tells where reading
        // resumed.
        EXPECT_EQ(run.Of(QStringLiteral("show")).value(0), Json(QString::fromLatin1(c.shown)))
            << c.name << run.All().toStdString();
    }
}

// The window is inspected before its text is replaced, so `box` describes it as it opened: "Hello
// world" with the caret at 11, after the last letter. The "!" typed after the commit has to land
// behind the new text, which the copied text proves together with the CR LF put in for the line
// break.
TEST(EditWindow, TypedTextIsEditedAndTypingGoesOnAfterIt) {
    const CliRun run = RunCli(QStringLiteral(
        "set mode 5\nset typingActive true\ntype \"Hello world\"\nkey F5\ninspect frmEdit\n"
        "control frmEdit Text1 \"Goodbye\\nworld\"\nanswer yes\nclose frmEdit\n"
        "type \"!\"\nmenu mnuCopyText\nstate\n"));
    ASSERT_EQ(run.exitCode, 0) << run.errors.toStdString();
    const QJsonObject box = Text1(run);
    EXPECT_EQ(box[QStringLiteral("text")].toString(), QStringLiteral("Hello world"));
    EXPECT_EQ(box[QStringLiteral("value")].toInt(), 11);
    EXPECT_EQ(run.Of(QStringLiteral("clipboard")).value(0),
              Json(QStringLiteral("Goodbye\r\nworld!")));
}

TEST(EditWindow, EmptyTypedTextStartsTypingAfresh) {
    HeadlessApp h;
    TestWindows windows;
    h.platform.windows = &windows;
    h.app->uiText.StoreBuiltInTexts();
    h.app->settings.mode = 5;
    h.app->settings.typingActive = true;
    // The typing position is one past the last letter typed: 5 for the four letters of "gone",
    // with the two line breaks behind it not counted. For an emptied text that gives the expected
    // 1.
    h.app->typing.typedText = QStringLiteral("gone\r\n\r\n");
    h.app->typing.typingPosition = 5;
    h.app->typing.typedTextSaved = true;
    windows.whileOpen = [&](ProgramWindow& w) {
        // The box is emptied and the yes queued while the window is open, because ShowModal closes
        // it as soon as this returns.
        w.findChild<QPlainTextEdit*>(QStringLiteral("Text1"))->clear();
        h.answers.Push(QStringLiteral("yes"));
    };
    EditWindowText(*h.app);
    EXPECT_EQ(h.app->typing.typingPosition, 1);
    EXPECT_EQ(h.app->session.readingPosition, 0);
    // The flag was set to true above, so finding it false shows that the commit cleared it.
    EXPECT_FALSE(h.app->typing.typedTextSaved);
}

// The text has 15 characters against a capacity of 10. The window still opens, with an empty box,
// and closing it must not ask anything: a yes at that point would replace the text with nothing.
TEST(EditWindow, ATextTooLongForTheEditorIsReportedAndLeftAlone) {
    HeadlessApp h;
    TestWindows windows;
    h.platform.windows = &windows;
    h.app->uiText.StoreBuiltInTexts();
    h.app->settings.mode = 1;
    h.app->tools.editorCapacity = 10;
    h.app->session.currentText = QStringLiteral("longer than ten");
    h.app->session.readingPosition = 3;
    // Starts as a text the box would not hold, so the check for empty text also proves that the
    // window was opened and the callback ran.
    QString shown = QStringLiteral("unset");
    windows.whileOpen = [&](ProgramWindow& w) {
        shown = w.findChild<QPlainTextEdit*>(QStringLiteral("Text1"))->toPlainText();
        // Queued so that a question, if one were asked, would be answered with the commit and the
        // checks on the text and position below would notice.
        h.answers.Push(QStringLiteral("yes"));
    };
    EditWindowText(*h.app);
    EXPECT_EQ(h.Of(QStringLiteral("message")),
              QStringList{Json(QStringLiteral("Text is too long for the editor"))});
    EXPECT_TRUE(shown.isEmpty());
    EXPECT_TRUE(h.Of(QStringLiteral("question")).isEmpty());
    EXPECT_EQ(h.app->session.currentText, QStringLiteral("longer than ten"));
    EXPECT_EQ(h.app->session.readingPosition, 3);
}

// The box keeps 50 pixels free on the left and right and fills the height: a width of 700 gives
// 600, a width of 420 gives 320.
TEST(EditWindow, KeepsItsTextBoxBesideTheEdgesOnResize) {
    HeadlessApp h;
    TestWindows windows;
    h.platform.windows = &windows;
    h.app->uiText.StoreBuiltInTexts();
    h.app->settings.fontName = QStringLiteral("DejaVu Sans");
    // The window is destroyed when ShowModal returns, so the callback copies out what is compared
    // afterwards.
    QRect before;
    QRect after;
    int points = 0;
    windows.whileOpen = [&](ProgramWindow& w) {
        auto* box = w.findChild<QPlainTextEdit*>(QStringLiteral("Text1"));
        w.resize(700, 500);
        before = box->geometry();
        w.resize(420, 300);
        after = box->geometry();
        points = box->font().pointSize();
        EXPECT_EQ(w.windowTitle(), QStringLiteral("Edit"));
    };
    EditWindowText(*h.app);
    EXPECT_EQ(before, QRect(50, 0, 600, 500));
    EXPECT_EQ(after, QRect(50, 0, 320, 300));
    EXPECT_EQ(points, 24);
}

// Ctrl+Enter takes the edited text without the question and reads on from the caret; Enter
// alone is a line break in the text as always.
TEST(EditWindow, CtrlEnterCommitsAndReadsOnAtTheCaret) {
    HeadlessApp h;
    TestWindows windows;
    h.platform.windows = &windows;
    h.app->uiText.StoreBuiltInTexts();
    h.app->settings.mode = 1;
    h.app->settings.displayTime = 100;
    h.app->session.currentText = QStringLiteral("one two three four");
    // Position 4 is the start of "two". The reading is marked as stopped, so the units shown later
    // come from the commit alone.
    h.app->session.readingPosition = 4;
    h.app->session.stopRequested = true;
    windows.whileOpen = [](ProgramWindow& w) {
        auto* text = w.findChild<QPlainTextEdit*>(QStringLiteral("Text1"));
        // With everything selected, the first key typed replaces the old text.
        text->selectAll();
        QTest::keyClicks(text, QStringLiteral("red green"));
        QTest::keyClick(text, Qt::Key_Return);
        QTest::keyClicks(text, QStringLiteral("blue"));
        QTextCursor caret = text->textCursor();
        // Position 4 is the start of "green" in "red green\nblue", away from the end where typing
        // left the caret.
        caret.setPosition(4);
        text->setTextCursor(caret);
        QTest::keyClick(text, Qt::Key_Return, Qt::ControlModifier);
        // The key itself must close the window; this is checked before ShowModal calls `close()`
        // on it.
        EXPECT_FALSE(w.isVisible());
    };
    EditWindowText(*h.app);
    EXPECT_TRUE(h.Of(QStringLiteral("question")).isEmpty());
    // The line break is a bare LF here, while the committed texts in the tests above are expected
    // with CR LF.
    EXPECT_EQ(h.app->session.currentText, QStringLiteral("red green\nblue"));
    // Read on from "green" to the end, not paused on its first word.
    EXPECT_EQ(h.Of(QStringLiteral("show")),
              (QStringList{Json(QStringLiteral("green")), Json(QStringLiteral("blue"))}));
}
