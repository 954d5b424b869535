// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QString>

// A text shaped like the King James Bible, of about `size` characters: numbered verses on
// lines of their own, a blank line after each chapter of 30.
inline QString MadeBook(qsizetype size) {
    const char* verses[] = {
        "In the beginning God created the heaven and the earth.",
        "And the earth was without form, and void; and darkness was upon the face of the deep.",
        "And God said, Let there be light: and there was light.",
        "And he said unto them, Go ye into all the world, and preach the gospel to every "
        "creature.",
    };
    QString book;
    book.reserve(size + 200);
    int chapter = 1;
    int verse = 1;
    while (book.size() < size) {
        book += QStringLiteral("%1:%2 %3\r\n")
                    .arg(chapter)
                    .arg(verse)
                    .arg(QString::fromLatin1(verses[verse % 4]));
        if (++verse > 30) {
            book += QStringLiteral("\r\n");
            verse = 1;
            ++chapter;
        }
    }
    return book;
}
