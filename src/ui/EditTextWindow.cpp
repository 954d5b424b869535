// SPDX-License-Identifier: GPL-3.0-or-later
#include "ui/EditTextWindow.h"

#include "AppState.h"
#include "tools/EditWindow.h"
#include "ui/ColorOf.h"

#include <QKeyEvent>
#include <QPlainTextEdit>
#include <QScreen>
#include <QScrollBar>
#include <QTextBlock>

// An editor window over the state in `app_.tools.edit`: the constructor loads the text and caret
// through LoadEditWindow, and TakeText writes the edited text and caret back with `committed` set.
// Two ways out lead to TakeText: Ctrl+Enter, which also sets `continueReading`, and reject, which
// asks first once the text has changed. After a failed load neither takes anything, so the
// editor's content cannot replace the real text.
EditTextWindow::EditTextWindow(AppState& app, QWidget* parent) : ProgramWindow(parent), app_(app) {
    setObjectName(QStringLiteral("frmEdit"));
    Text1_ = new QPlainTextEdit(this);
    Text1_->setObjectName(QStringLiteral("Text1"));
    Text1_->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    resize(800, 600);
    LayOut();
    QPalette p = palette();
    p.setColor(QPalette::Window, ColorOf(app.settings.backColor));
    p.setColor(QPalette::Base, ColorOf(app.settings.backColor));
    p.setColor(QPalette::Text, ColorOf(app.settings.textColor));
    p.setColor(QPalette::WindowText, ColorOf(app.settings.textColor));
    setPalette(p);
    setAutoFillBackground(true);
    Text1_->setPalette(p);
    QFont font(app.settings.fontName);
    font.setPointSize(24);
    Text1_->setFont(font);
    setWindowTitle(app.uiText.Text(UiText::EditTitle));

    if (LoadEditWindow(app)) {
        const EditWindowState& e = app.tools.edit;
        Text1_->setPlainText(e.text);
        QTextCursor caret = Text1_->textCursor();
        caret.setPosition(std::clamp(e.caret, 0, Text1_->document()->characterCount() - 1));
        Text1_->setTextCursor(caret);
    }
    // Connected after the text is filled in, so loading does not count as a change; only later
    // edits make reject ask its question.
    connect(Text1_, &QPlainTextEdit::textChanged, this,
            [this] { app_.tools.edit.commitAsked = true; });
    Text1_->installEventFilter(this);
}

bool EditTextWindow::eventFilter(QObject* watched, QEvent* event) {
    if (watched == Text1_ && event->type() == QEvent::KeyPress) {
        const auto* key = static_cast<QKeyEvent*>(event);
        if ((key->key() == Qt::Key_Return || key->key() == Qt::Key_Enter) &&
            key->modifiers() == Qt::ControlModifier && !app_.tools.edit.editLoadFailed) {
            TakeText();
            app_.tools.edit.continueReading = true;
            // The base reject is called directly, because this class's own would ask the question
            // and take the text again.
            ProgramWindow::reject();
            return true;
        }
    }
    return ProgramWindow::eventFilter(watched, event);
}

void EditTextWindow::TakeText() {
    EditWindowState& e = app_.tools.edit;
    // The editor's own paragraph marks are line feeds in the text; its raw text keeps
    // non-breaking spaces as they were.
    QString text = Text1_->document()->toRawText();
    // One character replaces one character, so the caret position stored below still fits the
    // text.
    text.replace(QChar::ParagraphSeparator, QLatin1Char('\n'));
    e.editedText = text;
    e.editedCaret = Text1_->textCursor().position();
    e.committed = true;
}

void EditTextWindow::LayOut() {
    // A margin of 50 pixels on each side: a width of 800 gives an editor 700 wide, and one below
    // 100 gives 0 instead of a negative width.
    Text1_->setGeometry(50, 0, std::max(0, width() - 100), height());
}

void EditTextWindow::resizeEvent(QResizeEvent* event) {
    ProgramWindow::resizeEvent(event);
    LayOut();
}

void EditTextWindow::showEvent(QShowEvent* event) {
    if (const QScreen* s = screen()) {
        move(s->availableGeometry().center() - QPoint(width() / 2, height() / 2));
    }
    ProgramWindow::showEvent(event);
    Text1_->setFocus();
    Text1_->ensureCursorVisible();
}

void EditTextWindow::reject() {
    EditWindowState& e = app_.tools.edit;
    // An unchanged text is taken without a question; answering no closes the window and leaves the
    // edit state uncommitted.
    if (isVisible() && !e.editLoadFailed &&
        (!e.commitAsked || app_.dialogs().Question(app_.uiText.Text(UiText::QuestionCommitEdit)))) {
        TakeText();
    }
    ProgramWindow::reject();
}
