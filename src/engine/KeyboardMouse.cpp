/*
 * Opens the popup menu for the menu keys and the right mouse button, and stops a running
 * presentation. Other keys and buttons are only passed to NotBuilt under the handler's name.
 * Stopping works through the shared session: a flag is raised here, and the presentation loops
 * leave by themselves when they next look at it.
 */
#include "engine/KeyboardMouse.h"

#include "AppState.h"
#include "engine/ReadingRun.h"
#include "tools/PopupMenu.h"

void KeyDown(AppState& app, int keyCode, int /*shift*/) {
    if (keyCode == vk::Apps || keyCode == vk::Slash) {
        OpenPopupMenu(app, 0, 0);
        return;
    }
    app.windows().NotBuilt(QStringLiteral("KeyDown"));
}

void KeyPress(AppState& app, int /*keyAscii*/) { app.windows().NotBuilt(QStringLiteral("KeyPress")); }

void MouseDown(AppState& app, int button, int /*shift*/, int x, int y) {
    if (button == kRightButton) {
        OpenPopupMenu(app, x, y);
        return;
    }
    app.windows().NotBuilt(QStringLiteral("MouseDown"));
}

void StopReading(AppState& app) {
    ReadingSession& s = app.session;
    s.stopRequested = true;
    s.textActive = false;
    s.textHasFile = false;
    HideProgress(app, -1);
    const ReadingMode mode = app.settings.Mode();
    // These two modes get a caption without words per minute and display time.
    if (mode == ReadingMode::Page || mode == ReadingMode::FlashCard) {
        SetCaption(app, s.titleBase + QStringLiteral("... ") + app.uiText.Text(81));
    } else {
        // Must come before the caption is put together, which reads wordsPerMinute.
        UpdateWordsPerMinute(app);
        SetCaption(app, s.titleBase + QStringLiteral("... ") + app.uiText.Text(81) +
                            QStringLiteral("  ") + QString::number(s.wordsPerMinute) +
                            QStringLiteral(" wpm ") + QString::number(app.settings.displayTime) +
                            QStringLiteral(" ms"));
    }
}
