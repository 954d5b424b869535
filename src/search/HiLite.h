// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QString>

// Hi-lite: letters rewritten to the character codes at which a display font whose name begins
// with "Lexiglide" shows them highlighted.

// What "*" in the hi-lite box stands for: every letter that has a hi-lite code.
extern const QString kHiLiteAllLetters;
// The hi-lite code of a character, or a null QChar when it has none.
QChar HiLiteCode(QChar ch);
// A piece in hi-lite form; characters without a code stay as they are.
QString HiLiteForm(const QString& piece);
// Replaces every occurrence of each space-separated piece (case-sensitively, also inside longer
// words) by its hi-lite form, piece after piece.
QString HiLiteText(const QString& text, const QString& pieces);
// True when the hi-lite tool can be used with this display font.
bool HiLiteFont(const QString& fontName);
