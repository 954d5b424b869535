#include "web/Download.h"

#include "AppState.h"

QString Download(AppState& app, QString& /*address*/) {
    app.windows().NotBuilt(QStringLiteral("Download"));
    return {};
}
