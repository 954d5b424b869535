#include "engine/Presentations.h"

#include "AppState.h"

void PresentPage(AppState& app, QString& /*text*/, int& /*position*/) {
    app.windows().NotBuilt(QStringLiteral("PresentPage"));
}

void AutoScrollPages(AppState& app) { app.windows().NotBuilt(QStringLiteral("AutoScrollPages")); }

void TeletypePages(AppState& app) { app.windows().NotBuilt(QStringLiteral("TeletypePages")); }
