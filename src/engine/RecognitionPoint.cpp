// SPDX-License-Identifier: GPL-3.0-or-later
#include "engine/RecognitionPoint.h"

#include <algorithm>

// Counts letters and digits first, then walks to the wanted one, so punctuation only shifts the
// index: "(hello)" has 5, 7 / 4 is 1, and e at index 2 is returned.
qsizetype RecognitionLetter(QStringView word) {
    qsizetype letters = 0;
    for (const QChar c : word) {
        letters += c.isLetterOrNumber() ? 1 : 0;
    }
    if (letters == 0) {
        return -1;
    }
    qsizetype wanted = std::min<qsizetype>((letters + 2) / 4, 4);
    for (qsizetype i = 0; i < word.size(); ++i) {
        if (word[i].isLetterOrNumber() && wanted-- == 0) {
            return i;
        }
    }
    return -1;
}
