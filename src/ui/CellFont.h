// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QFont>
#include <QString>

// The program gives every font as a cell height (ascent + descent) in pixels. Qt's pixel size is
// the em height, which is smaller than the cell of most faces, so the pixel size is chosen so
// that one line of text measures the cell height: the largest size whose line does not exceed
// it, so one line always fits the cell and two never do.
QFont CellHeightFont(const QString& face, int cellHeight);

// The settings' default face is Tahoma. Debian's fonts-wine package holds a free, metric-
// compatible one, but outside the folders fontconfig reads: when fontconfig has no Tahoma, that
// one is made known to Qt. Needs the application object. Done once per process, by the first
// CellHeightFont or printer font at the latest.
void AddDefaultFace();
