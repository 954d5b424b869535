// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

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
