// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "platform/Geometry.h"

struct AppState;
struct Settings;

// Where and how the Page presentation draws: the user's text area when it is in use, else the
// whole drawing area.
Rect PageTextRect(const AppState& app);
// Centred or right-aligned by the one-word-per-line switches, else left-aligned.
Align PageAlign(const Settings& settings);
