// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "base/Result.h"
#include "settings/SettingsState.h"

#include <QString>

struct AppState;

// Reads the file; a missing file, or a key that is missing or not a value of its type, keeps the
// default.
void LoadExtraSettings(AppState& app);
// Writes the file whole (the old one stays if that fails).
Outcome SaveExtraSettings(const AppState& app);
