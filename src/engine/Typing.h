#pragma once

#include <QString>

struct AppState;

// Type Your Own: the window is a typing surface whose text is shown page-wise and spoken while
// it is typed.

// The keys that act while typing (Ctrl+Insert, Ctrl+Backspace, Ctrl+C, Ctrl+S, F11, F5); every
// other key does nothing here and its character arrives in TypeCharacter.
void TypingKeyDown(AppState& app, int keyCode, int shift);
// One typed character: Enter, Backspace or a character to put at the typing position.
void TypeCharacter(AppState& app, int keyAscii);
// What has been typed: the buffer up to, not including, the typing position (the filler
// after it is not part of the text).
QString TypedPart(const AppState& app);
