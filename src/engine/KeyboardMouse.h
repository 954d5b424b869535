#pragma once

#include <QString>

struct AppState;

// Shift states: 1 Shift, 2 Ctrl, 4 Alt. Key codes are the platform's virtual-key codes.
enum ShiftState { kShift = 1, kCtrl = 2, kAlt = 4 };
enum MouseButton { kLeftButton = 1, kRightButton = 2 };

namespace vk {
enum : int {
    Back = 8,
    Tab = 9,
    Return = 13,
    Shift = 16,
    Control = 17,
    Menu = 18,
    Escape = 27,
    Space = 32,
    PageUp = 33,
    PageDown = 34,
    End = 35,
    Home = 36,
    Left = 37,
    Up = 38,
    Right = 39,
    Down = 40,
    Insert = 45,
    Delete = 46,
    Key0 = 48,
    KeyA = 65,
    Apps = 93,
    Add = 107,
    Subtract = 109,
    F1 = 112,
    F2 = 113,
    F5 = 116,
    F8 = 119,
    F9 = 120,
    F11 = 122,
    F12 = 123,
    Equals = 187,
    Comma = 188,
    Period = 190,
    Slash = 191
};
}  // namespace vk

void KeyDown(AppState& app, int keyCode, int shift);
void KeyPress(AppState& app, int keyAscii);
void MouseDown(AppState& app, int button, int shift, int x, int y);
// "S&top (Esc)".
void StopReading(AppState& app);

// F8: each character preceded by three commas, which the speech engine takes as pauses.
QString SpellText(const QString& text);
// Opens one of the program's windows modally; one this version lacks is reported.
void ShowProgramWindow(AppState& app, const QString& codeName);
// Full screen on or off (F11).
void FullScreenCommand(AppState& app);
