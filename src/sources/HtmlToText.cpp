#include "sources/HtmlToText.h"

#include "AppState.h"

QString HtmlToText(AppState& app, const QString& html) {
    app.windows().NotBuilt(QStringLiteral("HtmlToText"));
    return html;
}
