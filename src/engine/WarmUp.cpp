// SPDX-License-Identifier: GPL-3.0-or-later
#include "engine/WarmUp.h"

#include "AppState.h"

#include <algorithm>

void RestartWarmUp(AppState& app) {
    app.session.warmUpWordsShown = 0;
}

double WarmedUp(const AppState& app, double ms) {
    const ExtraSettings& x = app.extras;
    const qint64 words = x.warmUpWords;
    const qint64 shown = app.session.warmUpWordsShown;
    if (!x.warmUp || words < 1 || shown >= words) {
        return ms;
    }
    // In hundredths of the display time, so that the even steps give whole milliseconds
    // wherever the display time allows it.
    const qint64 hundredths = 100 * words + (x.warmUpPercent - 100) * (words - shown);
    return ms * double(hundredths) / double(100 * words);
}

void NoteWarmUpWords(AppState& app, int words) {
    int& shown = app.session.warmUpWordsShown;
    if (app.extras.warmUp && shown < app.extras.warmUpWords) {
        shown += std::max(0, words);
    }
}
