#include "engine/Presentations.h"

#include "AppState.h"

void PresentGroups(AppState& app, QString& /*text*/, int& /*position*/) {
    app.windows().NotBuilt(QStringLiteral("PresentGroups"));
}
