// SPDX-License-Identifier: GPL-3.0-or-later
#include "commands/FullScreen.h"

#include "AppState.h"
#include "commands/Startup.h"

namespace {

// Moves the main window into and out of full screen and carries the caption across. Enter saves
// the caption that Leave later restores, and session.fullScreen decides which way a call goes.
// Both directions raise switchingFullScreen around the window calls and lower it afterwards.
void Enter(AppState& app) {
    Surface& surface = app.surface();
    app.session.fullScreenCaption = surface.Caption();
    app.session.fullScreen = true;
    app.sources.switchingFullScreen = true;
    surface.SetWindowState(0);
    surface.SetFullScreen(true);
    app.sources.switchingFullScreen = false;
    FormResize(app);
}

void Leave(AppState& app, bool maximise) {
    Surface& surface = app.surface();
    ReadingSession& s = app.session;
    s.fullScreen = false;
    // The caption of the text being read, with what changed in full screen.
    surface.SetCaption(s.fullScreenCaption.isEmpty() ? s.titleBase : s.fullScreenCaption);
    app.sources.switchingFullScreen = true;
    surface.SetFullScreen(false);
    const double twips = app.platform.twipsPerPixel;
    surface.SetGeometryTwips(QRectF(0, 0, app.sources.initialClientWidth * twips,
                                    app.sources.initialClientHeight * twips));
    surface.SetWindowState(0);
    app.sources.switchingFullScreen = false;
    // Maximising comes last, once the designed geometry and the normal state are set and the
    // switching flag is down again.
    if (maximise) {
        surface.SetWindowState(2);
    }
}

}  // namespace

void FullScreen(AppState& app) {
    if (app.session.fullScreen) {
        Leave(app, true);
    } else {
        Enter(app);
    }
}

void LeaveFullScreenForSlot(AppState& app) {
    if (app.session.fullScreen) {
        Leave(app, false);
    }
}
