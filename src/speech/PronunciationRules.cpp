#include "speech/PronunciationRules.h"

#include "AppState.h"

void LoadPronunciationRules(AppState& app) { app.pronunciation.rulesLoaded = false; }

QString ApplyPronunciationRules(AppState& app, const QString& text) {
    app.windows().NotBuilt(QStringLiteral("ApplyPronunciationRules"));
    return QLatin1Char(' ') + text;
}
