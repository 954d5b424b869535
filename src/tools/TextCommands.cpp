// SPDX-License-Identifier: GPL-3.0-or-later
#include "tools/TextCommands.h"

#include "AppState.h"
#include "base/FileAccess.h"
#include "engine/ReadingRun.h"
#include "engine/Typing.h"
#include "web/HandOver.h"

#include <QDir>
#include <QFileInfo>

namespace {

// Carries out the reader's commands on the text: saving it, copying it, going back through it, and
// opening the help. The commands keep no state of their own; they work on the session, typing and
// tools state in AppState. Going back takes two steps: ShowPrevious350 stores an excerpt and its
// offset in the tools state and opens a modal window, ResumeFromPrevious turns a click there into
// a position, and ShowPrevious350 picks that up once the window has closed.
bool Typing(const AppState& app) {
    return app.settings.InMode(ReadingMode::TypeYourOwn);
}

void ShowWindow(AppState& app, const QString& codeName) {
    if (!app.windows().ShowModal(app, codeName)) {
        app.windows().NotBuilt(codeName);
    }
}

}  // namespace

// CommitTyped sets the position to the length of the text plus one, so "abc" gives 4 and an empty
// text gives 1, which never counts as unsaved.
bool TypedTextUnsaved(const AppState& app) {
    return app.typing.typingPosition > 1 && !app.typing.typedTextSaved;
}

Outcome WriteTextFile(const QString& path, const QString& text) {
    return WriteWholeFile(path, text.toUtf8());
}

void SaveText(AppState& app) {
    const QString path = app.dialogs().SaveFileName(
        app.uiText.Text(UiText::SaveFileTitle),
        {FileFilter{QStringLiteral("Text Files (*.txt)"), QStringLiteral("*.txt")}},
        QStringLiteral("txt"), app.platform.workingDir);
    if (path.isEmpty()) {
        return;
    }
    QString text;
    if (app.settings.typingActive) {
        text = TypedPart(app);
    } else {
        text = app.session.currentText;
    }
    // The closing CR LF goes into the file alone. A failed write returns before the saved mark is
    // set, so typed text still counts as unsaved.
    if (const Outcome written = WriteTextFile(path, text + QStringLiteral("\r\n")); !written) {
        app.dialogs().MessageBox(QStringLiteral("Couldn't save ") + path + QStringLiteral(": ") +
                                 written.Reason());
        return;
    }
    if (app.settings.typingActive) {
        app.typing.typedTextSaved = true;
    }
}

QString ShownText(const AppState& app) {
    if (app.settings.InMode(ReadingMode::OneWord) || app.settings.InMode(ReadingMode::FlashCard)) {
        return app.session.visibleText;
    }
    return app.session.visibleGroup;
}

void CopyFullText(AppState& app) {
    app.clipboard().SetText(Typing(app) ? TypedPart(app) : app.session.currentText);
}

void CopyVisibleText(AppState& app) {
    app.clipboard().Clear();
    app.clipboard().SetText(ShownText(app));
}

void AppendVisibleText(AppState& app) {
    Clipboard& clipboard = app.clipboard();
    if (!clipboard.HasText()) {
        clipboard.Clear();
    }
    // Words are not appended to the whole text that was just loaded from the clipboard.
    if (app.session.firstCopyPending) {
        clipboard.Clear();
        app.session.firstCopyPending = false;
    }
    // Asked again because the clipboard may just have been cleared. "one" followed by "two" gives
    // "one two"; with nothing held, the result is " two", blank included.
    const QString sofar = clipboard.HasText() ? clipboard.Text() : QString();
    clipboard.SetText(sofar + QLatin1Char(' ') + ShownText(app));
}

void ShowPrevious350(AppState& app) {
    if (Typing(app)) {
        app.dialogs().MessageBox(app.uiText.Loaded(
            UiText::MessageSwitchToAnotherMode, QStringLiteral("Please switch to another mode.")));
        return;
    }
    const QString& text = app.session.currentText;
    const int r = std::clamp(app.session.readingPosition, 0, static_cast<int>(text.size()));
    // A 1-based first character: position 1000 gives 651, so the excerpt is the 350 characters at
    // indices 650 to 999. At position 100 it is 1, and the excerpt is just the first 100.
    const int from = std::max(1, r - 349);
    app.tools.previousText = r == 0 ? QString() : text.mid(from - 1, r - from + 1);
    app.tools.previousFrom = from - 1;
    // -1 stands for no choice, since 0 is a valid place to resume. Without the reset, a choice
    // from an earlier showing would be taken again.
    app.tools.resumeAt = -1;
    ShowWindow(app, QStringLiteral("ShowPrev"));
    if (app.tools.resumeAt >= 0) {
        ReadingSession& s = app.session;
        s.readingPosition = app.tools.resumeAt;
        s.stopRequested = false;
        Modes(app);
    }
}

void ResumeFromPrevious(AppState& app, int excerptIndex) {
    const QString& text = app.session.currentText;
    int at = app.tools.previousFrom + excerptIndex;
    // Returning here or below leaves resumeAt as it was, so a click that hits no word changes
    // nothing.
    if (excerptIndex < 0 || at >= text.size()) {
        return;
    }
    // A click on a blank means the word after it; the word may begin before the excerpt.
    while (at < text.size() && text[at].unicode() <= 32) {
        ++at;
    }
    if (at >= text.size()) {
        return;
    }
    // Backs up to the first letter of the word, stopping after a space, tab or line break, or at
    // the start of the text.
    while (at > 0 && text[at - 1].unicode() > 32) {
        --at;
    }
    app.tools.resumeAt = at;
}

QString HelpDocumentPath(const Platform& platform) {
    // QDir takes an empty path as the current directory, so the search would otherwise look there.
    if (platform.executableDir.isEmpty()) {
        return {};
    }
    const QDir dir(platform.executableDir);
    const QString name = QStringLiteral("lexiglide.html");
    // The copy beside the program wins. From /opt/app/bin the second candidate is
    // /opt/app/share/doc/lexiglide/lexiglide.html once cleanPath has resolved the "..".
    for (const QString& candidate :
         {dir.filePath(name), dir.filePath(QStringLiteral("../share/doc/lexiglide/") + name)}) {
        if (QFileInfo(candidate).isFile()) {
            return QDir::cleanPath(QFileInfo(candidate).absoluteFilePath());
        }
    }
    return {};
}

void Help(AppState& app) {
    // Set before the lookup, so reading pauses even when no document is found.
    app.session.stopRequested = true;
    const QString document = HelpDocumentPath(app.platform);
    if (document.isEmpty()) {
        const QDir dir(app.platform.executableDir);
        app.dialogs().MessageBox(
            QStringLiteral(
                "Could not open the help page: lexiglide.html is neither in %1 nor in %2.")
                .arg(QDir::cleanPath(dir.absolutePath()),
                     QDir::cleanPath(
                         dir.absoluteFilePath(QStringLiteral("../share/doc/lexiglide")))));
        return;
    }
    // The reason decides, not success: an outcome with an empty reason brings up no message.
    if (const Outcome opened = OpenWithShell(app, document); !opened.Reason().isEmpty()) {
        app.dialogs().MessageBox(
            QStringLiteral("Could not open the help page %1: %2.").arg(document, opened.Reason()));
    }
}

void About(AppState& app) {
    ShowWindow(app, QStringLiteral("Form2"));
}
