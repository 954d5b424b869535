// SPDX-License-Identifier: GPL-3.0-or-later
#include "base/TrimBlanks.h"

// Moves two indexes inward past code 32 only, so tabs stay; all-blank text gives an empty string.
QString TrimBlanks(const QString& text) {
    qsizetype a = 0;
    qsizetype b = text.size();
    while (a < b && text[a] == QLatin1Char(' ')) {
        ++a;
    }
    while (b > a && text[b - 1] == QLatin1Char(' ')) {
        --b;
    }
    return text.mid(a, b - a);
}
