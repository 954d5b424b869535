// SPDX-License-Identifier: GPL-3.0-or-later
#include "tools/EditWindow.h"

#include "AppState.h"
#include "engine/Presentations.h"
#include "engine/ReadingRun.h"
#include "engine/Typing.h"

namespace {

// The editor keeps one character per line break; CR LF and a lone CR become LF.
QString ToEditor(const QString& text) {
    QString out;
    out.reserve(text.size());
    for (qsizetype i = 0; i < text.size(); ++i) {
        if (text[i] == QLatin1Char('\r')) {
            if (i + 1 < text.size() && text[i + 1] == QLatin1Char('\n')) {
                ++i;
            }
            out += QLatin1Char('\n');
        } else {
            out += text[i];
        }
    }
    return out;
}

// The edited text and caret in the line breaks the text had.
void FromEditor(const EditWindowState& e, QString& text, int& caret) {
    text = e.editedText;
    caret = e.editedCaret;
    if (!e.crlf) {
        return;
    }
    caret += static_cast<int>(text.left(caret).count(QLatin1Char('\n')));
    text.replace(QLatin1Char('\n'), QStringLiteral("\r\n"));
}

void CommitTyped(AppState& app, const QString& edited) {
    TypingState& t = app.typing;
    ReadingSession& s = app.session;
    if (edited != TypedPart(app)) {
        t.typedTextSaved = false;
    }
    t.typedText = edited + QStringLiteral("\r\n\r\n");
    t.typingPosition = static_cast<int>(edited.size()) + 1;
    if (t.typingPageStart > t.typingPosition - 1) {
        t.typingPageStart = 0;
    }
    // The typed page is shown as the next keystroke would show it.
    if (app.settings.typingActive) {
        QString shown = t.typedText.left(t.typingPosition + 2);
        int from = t.typingPageStart;
        PresentPage(app, shown, from);
    }
    s.readingPosition = edited.isEmpty() ? 0 : t.typingPosition;
}

}  // namespace

bool LoadEditWindow(AppState& app) {
    EditWindowState& e = app.tools.edit;
    const ReadingSession& s = app.session;
    QString text;
    int caret = 0;
    if (app.settings.InMode(ReadingMode::TypeYourOwn)) {
        text = TypedPart(app);
        caret = static_cast<int>(text.size());
    } else {
        text = s.currentText;
        caret = std::clamp(s.readingPosition, 0, static_cast<int>(text.size()));
    }
    if (text.size() > app.tools.editorCapacity) {
        app.dialogs().MessageBox(app.uiText.Text(UiText::MessageTextTooLongForEditor));
        e.editLoadFailed = true;
        return false;
    }
    // Typed text breaks its lines with CR LF; a loaded text goes back the way it came.
    e.crlf = app.settings.InMode(ReadingMode::TypeYourOwn) || text.contains(QLatin1String("\r\n"));
    e.text = ToEditor(text);
    e.caret = static_cast<int>(ToEditor(text.left(caret)).size());
    // From here on the text counts as changed: closing always asks whether to commit.
    e.commitAsked = true;
    return true;
}

void EditWindowText(AppState& app) {
    app.tools.edit = EditWindowState{};
    if (!app.windows().ShowModal(app, QStringLiteral("frmEdit"))) {
        app.windows().NotBuilt(QStringLiteral("frmEdit"));
        return;
    }
    EditWindowState& e = app.tools.edit;
    if (!e.committed) {
        return;
    }
    QString text;
    int caret = 0;
    FromEditor(e, text, caret);
    if (app.settings.InMode(ReadingMode::TypeYourOwn)) {
        CommitTyped(app, text);
        return;
    }
    ReadingSession& s = app.session;
    s.readingPosition = caret;
    s.currentText = text;
    if (e.continueReading) {
        s.stopRequested = false;
    }
    Modes(app);
}
