// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QString>

struct AppState;

// Type Your Own: the window is a typing surface whose text is shown page-wise and spoken while
// it is typed.

// Type Your Own begins (OK of the Options dialog with it chosen): an empty typing page from
// the first position, the window cleared, and the caption saying that typing is under way.
void BeginTyping(AppState& app);
// Ctrl+Insert: the text cut last by Ctrl+Backspace put back at the typing position.
void PutBackDeleted(AppState& app);
// Ctrl+Backspace: the word before the typing position cut, never past the page start.
void DeletePreviousWord(AppState& app);
// One typed character: Enter, Backspace or a character to put at the typing position.
void TypeCharacter(AppState& app, int keyAscii);
// What has been typed: the buffer up to, not including, the typing position (the filler
// after it is not part of the text).
QString TypedPart(const AppState& app);
