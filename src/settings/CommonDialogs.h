// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "platform/Desktop.h"

#include <QList>
#include <QString>

struct AppState;

// Option bits of the open-file dialog; the program's own callers pass 0 (no existence check).
inline constexpr int kOpenFileMustExist = 0x1000;
// The font sizes the font dialog offers, in points.
inline constexpr int kSmallestFontSize = 10;
inline constexpr int kLargestFontSize = 72;

// The display font (fontName, fontSize) or, when choosingPrintFont, the printing font
// (printFontName, printFontSize). On OK both fields take the choice; on Cancel nothing changes.
void ChooseFontSetting(AppState& app, bool choosingPrintFont);
// The chosen colour on OK, `rgb` on Cancel.
int ChooseColorSetting(AppState& app, int rgb);
// The chosen path or empty on Cancel. Starts in lastFolder (the working folder when it is empty)
// and leaves the chosen file's folder there, with a trailing "/".
QString AskOpenFileName(AppState& app, const QString& title, int flags,
                        const QList<FileFilter>& filters);
// The chosen path or empty on Cancel. Starts in the working folder; `defaultExt` is appended
// when the typed name has no extension. Replaces an existing file without asking.
QString AskSaveFileName(AppState& app, const QList<FileFilter>& filters, const QString& defaultExt);

// The character height (negative pixels, at 96 dots per inch) a point size starts the font dialog
// with: 32 points give -43.
int FontDialogHeight(int pointSize);
// A point size chosen in the dialog as a whole number of points: tenths rounded, then halves to
// the even neighbour (11.5 and 12.5 both give 12).
int ChosenPointSize(double pointSize);
