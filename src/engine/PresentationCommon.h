// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "platform/Geometry.h"

#include <QtGlobal>

struct AppState;

// What the One Word, Multiple Words and Flash Card presentations share.

// The band one font size tall, centred vertically, that is erased before each unit.
Rect WordBand(const AppState& app);
// The display font at the current size, spaced as the extra settings say.
FontSpec DisplayFont(const AppState& app);
// Every 58 seconds (or when midnight passed) nudge the mouse while the window is in front, so
// that screen savers and power saving stay away while the reader only watches.
void KeepAwake(AppState& app, double& lastNudge);
// End of the text in One Word and Multiple Words: the reading speed in the caption, or drawn in
// the window in full screen; then the run ends. `position` is the presentation's position.
void EndOfTextWithSpeed(AppState& app, int& position);
// The moment a unit counts as drawn, for its deadline (`dueAt` 0: none) and its own time. A run
// keeps its planned time line: a unit drawn late counts from the time it was due, so the
// following waits make up for the delay and lateness never adds up to drift. The line starts
// afresh from now after a pause (a new pass, `dueAt` 0), after a wait that ended early, and
// after a delay longer than 50 ms or than the unit's own time.
qint64 UnitDrawnAt(AppState& app, qint64 dueAt, qint64 unitMicros);
// A unit's wait: input acts meanwhile (at least every EventPump::kInputLatencyMs), and the wait
// ends as soon as a handler stopped or ended reading, moved `position`, replaced `text`, changed
// the mode, asked to finish a teletype, halted auto scroll or closed the window, so that the
// loop acts on it at once. Returns false when it ended early.
bool WaitForUnit(AppState& app, qint64 deadlineMicros, const QString& text, const int& position);
// The same while processing events continuously (the speech engine talks meanwhile).
bool WaitProcessingForUnit(AppState& app, int ms, const QString& text, const int& position);
