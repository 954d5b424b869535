// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "platform/Geometry.h"

#include <QFont>
#include <QString>

class QPaintDevice;

// The program gives every font as a cell height (ascent + descent) in pixels. Qt's pixel size is
// the em height, which is smaller than the cell of most faces, so the pixel size is chosen so
// that one line of text measures the cell height: the largest size whose line does not exceed
// it, so one line always fits the cell and two never do.
QFont CellHeightFont(const QString& face, int cellHeight);

// `font` with the spacing set: letter spacing as a percentage of each advance, word spacing as
// that share of a blank's (spaced) advance added to every blank, in the pixels of `device` (the
// screen when none). At 100 % each way the font is left exactly as it is.
void ApplySpacing(QFont& font, const TextSpacing& spacing, const QPaintDevice* device = nullptr);

// The settings' default face is Tahoma. Debian's fonts-wine package holds a free, metric-
// compatible one, but outside the folders fontconfig reads: when fontconfig has no Tahoma, that
// one is made known to Qt. Needs the application object. Done once per process, by the first
// CellHeightFont or printer font at the latest.
void AddDefaultFace();
