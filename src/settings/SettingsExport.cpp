#include "settings/SettingsExport.h"

#include "AppState.h"

void ImportSettings(AppState& app) {
    app.windows().NotBuilt(QStringLiteral("ImportSettings"));
}
