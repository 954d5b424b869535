// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QColor>

// A colour of the settings (red + 256 * green + 65536 * blue) as Qt's colour.
inline QColor ColorOf(int rgb) {
    return QColor(rgb & 0xFF, (rgb >> 8) & 0xFF, (rgb >> 16) & 0xFF);
}
