// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

struct AppState;

// The sleep timer of One Word, Multiple Words and Flash Card: after the chosen minutes of
// reading, counted from unit to unit only while a run goes on, reading pauses and the voice
// stops.

// A run starts or goes on: the time before its first unit (a pause) is not counted.
void RestartSleepCount(AppState& app);
// Before the next unit of a run: counts the reading since the unit before and shows the minutes
// left beside the live pace. When the chosen minutes are read, reading pauses on the unit shown,
// the voice stops, the caption says so, the count starts again, and this returns true.
bool SleepTimerStops(AppState& app);
// The timer was set anew: what it counted so far is dropped.
void ResetSleepTimer(AppState& app);
