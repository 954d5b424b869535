// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

struct AppState;

// The warm-up of One Word, Multiple Words and Flash Card: the first words of a run that starts or
// goes on after a pause are shown longer, so that the eye finds the pace again.

// A run starts or goes on: the warm-up begins again at its first word.
void RestartWarmUp(AppState& app);
// A unit's time `ms`, made from the display time, as the warm-up stretches it for the next unit:
// the n-th word of the run (n from 1) at (1 + (start - 1) × (N + 1 - n) / N) of it, N the
// warm-up's words; unchanged when the warm-up is off or over.
double WarmedUp(const AppState& app, double ms);
// The unit just timed held `words` words.
void NoteWarmUpWords(AppState& app, int words);
