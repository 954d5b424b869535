// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "engine/EngineState.h"

#include <QString>

struct AppState;

// Counts the words between two positions of the text (characters after `from`, up to `to`).
int WordsBetween(const QString& text, int from, int to);
// The measurement after a unit of a word mode was shown at `position`; draws the box when due.
void NoteLivePace(AppState& app, const QString& text, int position);
// A word mode's run starts at `position`.
void RestartLivePace(AppState& app, int position);
