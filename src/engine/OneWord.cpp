#include "engine/Presentations.h"

#include "AppState.h"

void PresentOneWord(AppState& app, QString& /*text*/, int& /*position*/) {
    app.windows().NotBuilt(QStringLiteral("PresentOneWord"));
}
