#include "sources/OpenFile.h"

#include "AppState.h"
#include "engine/ReadingRun.h"

void OpenFile(AppState& app) { app.windows().NotBuilt(QStringLiteral("OpenFile")); }
// Every command that brings in a text refuses while the reader types.
bool RefuseInTypeYourOwn(AppState& app) {
    if (!app.settings.InMode(ReadingMode::TypeYourOwn)) {
        return false;
    }
    app.dialogs().MessageBox(
        app.uiText.Loaded(79, QStringLiteral("Please switch to another mode.")));
    return true;
}

void LoadClipboardText(AppState& app) {
    if (RefuseInTypeYourOwn(app)) {
        return;
    }
    app.session.pendingTextReady = false;
    app.session.textActive = false;
    app.session.readingPosition = 0;
    Start(app);
}
void LoadAFile(AppState& app) { app.windows().NotBuilt(QStringLiteral("mnuOpenFile")); }
void OpenFolder(AppState& app) { app.windows().NotBuilt(QStringLiteral("mnuOpenFolder")); }
void DropFiles(AppState& app, const QStringList&) { app.windows().NotBuilt(QStringLiteral("drops")); }
void DropText(AppState& app, const QString&) { app.windows().NotBuilt(QStringLiteral("drops")); }
