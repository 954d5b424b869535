#include "settings/SettingsFile.h"

#include "AppState.h"

void SaveSlot(AppState& app, int) { app.windows().NotBuilt(QStringLiteral("SaveSlot")); }
void LoadSlot(AppState&, int) {}
