// SPDX-License-Identifier: GPL-3.0-or-later
#include "engine/PresentationCommon.h"

#include "AppState.h"
#include "engine/ReadingRun.h"

Rect WordBand(const AppState& app) {
    const Surface& surface = *app.platform.surface;
    // fontSize × 20 is formed as a 16-bit value.
    const auto twentieths = static_cast<qint16>(qint64(app.settings.fontSize) * 20);
    // Half the height of the band, in whole pixels: a fontSize of 48 at 15 twips per pixel gives
    // 960 / 30 = 32, so the band is 64 pixels tall around the middle.
    const int h = twentieths / (2 * app.platform.twipsPerPixel);
    const int middle = surface.Height() / 2;
    return Rect{0, middle - h, surface.Width(), middle + h};
}

FontSpec DisplayFont(const AppState& app) {
    return FontSpec{app.settings.fontName, app.settings.fontSize,
                    TextSpacing{app.extras.letterSpacing, app.extras.wordSpacing}};
}

void KeepAwake(AppState& app, double& lastNudge) {
    const double now = app.clock().SecondsSinceMidnight();
    if (now > lastNudge + 58 || now < lastNudge) {
        if (app.surface().IsForeground()) {
            app.surface().NudgeMouse();
        }
        // Set even when the window was not in front, so the next attempt comes after another 58
        // seconds and not at the next unit.
        lastNudge = now;
    }
}

void EndOfTextWithSpeed(AppState& app, int& position) {
    ReadingSession& s = app.session;
    // Must come first: the caption and the drawn figures both use the wordsPerMinute it brings up
    // to date.
    UpdateWordsPerMinute(app);
    const QString wpm = QString::number(s.wordsPerMinute);
    const QString ms = QString::number(app.settings.displayTime);
    SetCaption(app, s.titleBase + QStringLiteral("... ") +
                        app.uiText.Text(UiText::CaptionFinished) + QStringLiteral("  ") + wpm +
                        QStringLiteral("wpm  ") + ms + QStringLiteral("ms"));
    if (s.fullScreen) {
        const Rect figures{12, 12, 250, 62};
        app.surface().DrawCentered(
            QLatin1Char(' ') + wpm + QStringLiteral(" wpm  ") + ms + QStringLiteral(" ms"), figures,
            FontSpec{app.settings.fontName, 22}, DrawRole::Decoration);
        app.surface().Invalidate(figures);
    }
    // With textActive off, ShowContextIfPaused draws nothing, although stopRequested is set below
    // as it is for a pause.
    s.textActive = false;
    app.control.typedNumber.clear();
    s.textHasFile = false;
    position = 0;
    s.stopRequested = true;
}

qint64 UnitDrawnAt(AppState& app, qint64 dueAt, qint64 unitMicros) {
    // Up to this late the run catches up on the following waits; later than that the reader
    // saw a halt, and the words after it are not rushed to make it good.
    constexpr qint64 kCatchUpMicros = 50'000;
    const qint64 now = app.pump().NowMicros();
    const qint64 late = now - dueAt;
    // A unit that lost its whole time to the delay would flash by: it starts the line afresh.
    if (dueAt > 0 && late >= 0 && late <= kCatchUpMicros && (late == 0 || late < unitMicros)) {
        return dueAt;
    }
    return now;
}

namespace {

// What a loop reads back after input was handled during its wait.
struct RunSnapshot {
    bool stopRequested;
    bool escapeRequested;
    bool textActive;
    int position;
    // The address and the size stand for the text. They are only compared, never read through, so
    // a check costs the same for a text of any length.
    const QChar* textData;
    qsizetype textSize;
    int mode;
    bool finishTeletype;
    int autoScrollHalted;
    int autoScroll;
    int pagesPresented;
    bool closed;

    static RunSnapshot Of(const AppState& app, const QString& text, int position) {
        const ReadingSession& s = app.session;
        // The values are matched to the fields by order alone, so a new field needs its value at
        // the same place here.
        return RunSnapshot{s.stopRequested,
                           s.escapeRequested,
                           s.textActive,
                           position,
                           text.constData(),
                           text.size(),
                           app.settings.mode,
                           app.control.finishTeletypeRequested,
                           app.page.autoScrollHalted,
                           app.settings.autoScroll,
                           app.page.pagesPresented,
                           app.mainWindowClosed};
    }
    bool operator==(const RunSnapshot&) const = default;
};

// The snapshot is taken when the callback is made, while app, text and position are held by
// reference and read again at each call. All three must therefore outlive the wait, and a copy of
// position would hide a handler's move.
EventPump::Changed RunChanged(const AppState& app, const QString& text, const int& position) {
    return [&app, &text, &position, before = RunSnapshot::Of(app, text, position)] {
        return !(RunSnapshot::Of(app, text, position) == before);
    };
}

}  // namespace

bool WaitForUnit(AppState& app, qint64 deadlineMicros, const QString& text, const int& position) {
    return app.pump().WaitUntil(deadlineMicros, RunChanged(app, text, position));
}

// Takes a duration in milliseconds, where WaitForUnit takes a moment in microseconds.
bool WaitProcessingForUnit(AppState& app, int ms, const QString& text, const int& position) {
    return app.pump().WaitProcessing(ms, RunChanged(app, text, position));
}
