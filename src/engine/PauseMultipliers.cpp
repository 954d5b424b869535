// SPDX-License-Identifier: GPL-3.0-or-later
#include "engine/PauseMultipliers.h"

#include "settings/Settings.h"

bool IsSentenceEnd(QChar c) {
    return c == QLatin1Char('.') || c == QLatin1Char('?') || c == QLatin1Char('!') ||
           c == QLatin1Char('"');
}

bool IsCommaClass(QChar c) {
    return c == QLatin1Char(',') || c == QLatin1Char(';') || c == QLatin1Char(')') ||
           c == QLatin1Char(':') || c == QLatin1Char('\'');
}

double WordTime(const Settings& s, int length, QChar last) {
    const PauseMultiplierTable& t = s.pauseMultipliers;
    if (IsSentenceEnd(last)) {
        // Here the entry is the whole factor, while LengthTime adds its entry to one full
        // displayTime: with a displayTime of 200 ms, an entry of 0.5 gives 100 ms here and 300 ms
        // there. The length of the word plays no part.
        return s.displayTime * t.entry[23];
    }
    if (IsCommaClass(last)) {
        return s.displayTime * t.entry[22];
    }
    return LengthTime(s, length);
}

double LengthTime(const Settings& s, int length) {
    return s.displayTime + s.displayTime * s.pauseMultipliers.ForLength(length);
}
