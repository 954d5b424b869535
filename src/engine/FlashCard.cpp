#include "engine/Presentations.h"

#include "AppState.h"

void PresentFlashCard(AppState& app, QString& /*text*/, int& /*position*/) {
    app.windows().NotBuilt(QStringLiteral("PresentFlashCard"));
}
