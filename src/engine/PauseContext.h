// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "platform/Surface.h"

#include <QString>

struct AppState;

// The context on pause: while a run of One Word, Multiple Words or Flash Card is paused, the
// sentence around the unit shown appears below it, in at most three lines at the window's width.
//
// A presentation takes a turn as it begins, notes each unit it draws, and as it returns asks for
// the context: it is shown only when the run rests paused on the last unit drawn, and only by the
// presentation that drew it (a key handled during a wait may have run another presentation).

// A new turn for a presentation that begins.
int BeginUnitTurn(AppState& app);
// The unit just drawn: the characters [from, to) of `text`, 0-based.
void NoteShownUnit(AppState& app, int turn, const QString& text, qsizetype from, qsizetype to);
// As the presentation of `turn` returns on `text`: the context, when the setting is on and the
// run rests paused on its unit.
void ShowContextIfPaused(AppState& app, int turn, const QString& text);

// What is shown for the unit [from, to) of `text` on `surface`, whose unit band ends at
// `bandBottom` and whose context may reach down to `bottom`; no lines when nothing fits. Words
// are found from the unit, never by scanning the whole text, so a sentence of any length costs
// what three lines hold.
PauseContext ContextAround(Surface& surface, const QString& text, qsizetype from, qsizetype to,
                           const QString& face, int fontSize, int bandBottom, int bottom);
// The context's cell height for a display font of `fontSize` pixels.
int ContextFontHeight(int fontSize);
