// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

struct AppState;

// "Edit Window Text..." (and F5): the text in the edit window, taken back into the main window
// when the reader commits it on closing.
void EditWindowText(AppState& app);
// The edit window's Load: fills the text and the caret it opens with (the caret where reading
// stopped, or at the end of the typed text). A text too long for the editor is reported and
// the window opens empty; returns false then.
bool LoadEditWindow(AppState& app);
