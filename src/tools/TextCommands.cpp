#include "tools/TextCommands.h"

#include "AppState.h"
#include "engine/Typing.h"
#include "settings/FileAccess.h"

#include <QSaveFile>

bool TypedTextUnsaved(const AppState& app) {
    return app.typing.typingPosition > 1 && !app.typing.typedTextSaved;
}

bool WriteTextFile(const QString& path, const QString& text) {
    // Only a regular file, or a link to one, is written; a device under the name stays as it is.
    if (!RefusedWriteReason(path).isEmpty()) {
        return false;
    }
    QSaveFile file(WriteTarget(path));
    if (!file.open(QIODevice::WriteOnly)) {
        return false;
    }
    file.write(text.toUtf8());
    return file.commit();
}

void SaveText(AppState& app) {
    const QString path = app.dialogs().SaveFileName(
        app.uiText.Text(88),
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
    if (!WriteTextFile(path, text + QStringLiteral("\r\n"))) {
        app.dialogs().MessageBox(QStringLiteral("Couldn't save ") + path);
        return;
    }
    if (app.settings.typingActive) {
        app.typing.typedTextSaved = true;
    }
}
