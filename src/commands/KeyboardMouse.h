// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "platform/Keys.h"

#include <QString>

struct AppState;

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
