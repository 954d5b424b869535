#include "sources/OpenFile.h"

#include "AppState.h"
#include "engine/ReadingRun.h"

void OpenFile(AppState& app) {
    app.windows().NotBuilt(QStringLiteral("OpenFile"));
}
void LoadClipboardText(AppState& app) {
    if (app.settings.InMode(ReadingMode::TypeYourOwn)) {
        app.dialogs().MessageBox(
            app.uiText.Loaded(79, QStringLiteral("Please switch to another mode.")));
        return;
    }
    ReadingSession& s = app.session;
    s.pendingTextReady = false;
    s.textActive = false;
    s.readingPosition = 0;
    Start(app);
}

void LoadAFile(AppState& app) {
    app.windows().NotBuilt(QStringLiteral("mnuOpenFile"));
}
void OpenFolder(AppState& app) {
    app.windows().NotBuilt(QStringLiteral("mnuOpenFolder"));
}
void DropFiles(AppState& app, const QStringList&) {
    app.windows().NotBuilt(QStringLiteral("drops"));
}
void DropText(AppState& app, const QString&) {
    app.windows().NotBuilt(QStringLiteral("drops"));
}
