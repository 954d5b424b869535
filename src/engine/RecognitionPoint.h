// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QStringView>

// The letter a reader's eye recognises a word by: for a word of n letters (and digits), the one
// at index (n + 2) / 4 counted from 0, at most 4. Returns its index in `word`, or -1 when the
// word holds no letter.
qsizetype RecognitionLetter(QStringView word);
