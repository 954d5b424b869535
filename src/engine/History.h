// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

struct AppState;

// Moving through the ten most recent texts with the keys of the main window.

// Left: the entry before the current one (entry 9 from entry 0, when it holds a text).
void HistoryPrevious(AppState& app);
// Right: the entry after the current one, when it holds a text (9 wraps to 0).
void HistoryNext(AppState& app);
// R: back to the entry that was current before, toggling between two texts.
void HistoryToggle(AppState& app);
// H: the entry marked with Ctrl+H.
void HistoryMarked(AppState& app);
// Ctrl+H: marks the current entry, so new texts never overwrite it.
void HistoryMark(AppState& app);
// "0" typed, then Enter or "=": entry 0.
void HistoryFirst(AppState& app);
