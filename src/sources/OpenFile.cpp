#include "sources/OpenFile.h"

#include "AppState.h"

void OpenFile(AppState& app) { app.windows().NotBuilt(QStringLiteral("OpenFile")); }
void LoadClipboardText(AppState& app) { app.windows().NotBuilt(QStringLiteral("mnuClipboard")); }
void LoadAFile(AppState& app) { app.windows().NotBuilt(QStringLiteral("mnuOpenFile")); }
void OpenFolder(AppState& app) { app.windows().NotBuilt(QStringLiteral("mnuOpenFolder")); }
void DropFiles(AppState& app, const QStringList&) { app.windows().NotBuilt(QStringLiteral("drops")); }
void DropText(AppState& app, const QString&) { app.windows().NotBuilt(QStringLiteral("drops")); }
