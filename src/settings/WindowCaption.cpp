// SPDX-License-Identifier: GPL-3.0-or-later
#include "settings/WindowCaption.h"

#include "AppState.h"

// While full screen is on, captions are kept in the session instead of going to the surface, and
// reading follows the same switch.
void SetCaption(AppState& app, const QString& caption) {
    if (!app.session.fullScreen) {
        app.surface().SetCaption(caption);
    } else {
        app.session.fullScreenCaption = caption;
    }
}

QString CurrentCaption(const AppState& app) {
    return app.session.fullScreen ? app.session.fullScreenCaption : app.platform.surface->Caption();
}
