// SPDX-License-Identifier: GPL-3.0-or-later
#include "engine/SleepTimer.h"

#include "AppState.h"
#include "engine/FollowVoice.h"
#include "engine/ReadingRun.h"

namespace {

constexpr qint64 kMinuteMicros = 60'000'000;

// Left of the live pace's box, as tall as it is.
Rect SleepBox(const Surface& surface) {
    return Rect{surface.Width() - 612, surface.Height() - 62, surface.Width() - 442,
                surface.Height() - 22};
}

// "sleep in 12 min", beside the live pace while that is shown; drawn again only when it changed.
void ShowMinutesLeft(AppState& app, qint64 leftMicros) {
    ReadingSession& s = app.session;
    if (app.settings.showPauseLength != 1 || !app.extras.livePace) {
        s.sleepTimerText.clear();
        return;
    }
    // Rounded up: "0 min" would say it has stopped already.
    const qint64 minutes = (leftMicros + kMinuteMicros - 1) / kMinuteMicros;
    const QString shown = QStringLiteral("sleep in %1 min").arg(minutes);
    if (shown == s.sleepTimerText) {
        return;
    }
    s.sleepTimerText = shown;
    Surface& surface = app.surface();
    const Rect box = SleepBox(surface);
    surface.Fill(box);
    surface.DrawCentered(shown, box, FontSpec{app.settings.fontName, 22}, DrawRole::Decoration);
    surface.Invalidate(box);
}

}  // namespace

void RestartSleepCount(AppState& app) {
    app.session.sleepLastUnitAt = -1;
    // The presentation has cleared the window: the minutes left are drawn again.
    app.session.sleepTimerText.clear();
}

bool SleepTimerStops(AppState& app) {
    ReadingSession& s = app.session;
    if (!app.extras.sleepTimer) {
        return false;
    }
    // A unit shown while paused (Space, PgUp) is no reading that goes on.
    if (s.stopRequested) {
        s.sleepLastUnitAt = -1;
        return false;
    }
    const qint64 now = app.pump().NowMicros();
    if (s.sleepLastUnitAt >= 0 && now > s.sleepLastUnitAt) {
        s.sleepReadMicros += now - s.sleepLastUnitAt;
    }
    s.sleepLastUnitAt = now;
    const qint64 limit = qint64(app.extras.sleepTimerMinutes) * kMinuteMicros;
    if (s.sleepReadMicros < limit) {
        ShowMinutesLeft(app, limit - s.sleepReadMicros);
        return false;
    }

    s.stopRequested = true;
    ResetSleepTimer(app);
    StopFollowingVoice(app);
    if (s.speechAvailable && app.settings.useTextToSpeech != 0 && app.speech) {
        app.speech->AudioReset();
    }
    // A caption that tells of an earlier stop is not told again.
    const QString suffix = QStringLiteral("... the sleep timer stopped reading");
    QString caption = CurrentCaption(app);
    if (const qsizetype earlier = caption.indexOf(suffix); earlier >= 0) {
        caption.truncate(earlier);
    }
    SetCaption(
        app, caption + suffix + QStringLiteral(" after %1 min").arg(app.extras.sleepTimerMinutes));
    ShowMinutesLeft(app, limit);
    return true;
}

void ResetSleepTimer(AppState& app) {
    app.session.sleepReadMicros = 0;
    app.session.sleepLastUnitAt = -1;
}
