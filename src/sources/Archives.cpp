#include "sources/Archives.h"

#include "AppState.h"

void ZippityDooDah(AppState& app) {
    app.sources.memberChoice = -1;
    app.windows().NotBuilt(QStringLiteral("ZippityDooDah"));
}
void ExtractBookmarkedMember(AppState& app) {
    app.windows().NotBuilt(QStringLiteral("ExtractBookmarkedMember"));
}
void GunzipFile(AppState& app) { app.windows().NotBuilt(QStringLiteral("GunzipFile")); }
