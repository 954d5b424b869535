// SPDX-License-Identifier: GPL-3.0-or-later
#include "search/HiLite.h"

#include "engine/ReadingRun.h"

#include <QStringList>

// "Ë" stands in the list where "Ï" would be: "Ï" has no hi-lite code, "Ë" has one.
const QString kHiLiteAllLetters = QStringLiteral(
    "a b c d e f g h i j k l m n o p q r s t u v w x y z "
    "A B C D E F G H I J K L M N O P Q R S T U V W X Y Z "
    "\u00c4 \u00e4 \u00eb \u00ef \u00f6 \u00fc \u00cb \u00d6 \u00dc \u00df ");

QChar HiLiteCode(QChar ch) {
    const char16_t c = ch.unicode();
    int code = 0;
    if (c >= 'A' && c <= 'L') {
        code = c + 96;
    } else if (c >= 'M' && c <= 'U') {
        code = c + 97;
    } else if (c >= 'V' && c <= 'Z') {
        code = c + 98;
    } else if (c >= 'a' && c <= 'g') {
        code = c + 92;
    } else if (c >= 'h' && c <= 'm') {
        code = c + 93;
    } else if (c >= 'n' && c <= 'p') {
        code = c + 94;
    } else if (c >= 'q' && c <= 'v') {
        code = c + 95;
    } else if (c >= 'w' && c <= 'z') {
        code = c + 96;
    } else {
        switch (c) {
            case 0xe4: code = 229; break;  // ä
            case 0xeb: code = 236; break;  // ë
            case 0xef: code = 240; break;  // ï
            case 0xf6: code = 245; break;  // ö
            case 0xfc: code = 251; break;  // ü
            case 0xdf: code = 224; break;  // ß
            case 0xdc: code = 221; break;  // Ü
            case 0xc4: code = 222; break;  // Ä
            case 0xcb: code = 227; break;  // Ë
            case 0xd6: code = 238; break;  // Ö
            default: break;
        }
    }
    return code == 0 ? QChar() : QChar(char16_t(code));
}

QString HiLiteForm(const QString& piece) {
    QString form;
    form.reserve(piece.size());
    for (const QChar ch : piece) {
        const QChar code = HiLiteCode(ch);
        // A character without a code is kept: leaving it out would take it out of the text.
        form += code.isNull() ? ch : code;
    }
    return form;
}

QString HiLiteText(const QString& text, const QString& pieces) {
    QString result = text;
    for (const QString& part : pieces.split(QLatin1Char(' '))) {
        const QString piece = TrimBlanks(part);
        if (piece.isEmpty()) {
            continue;
        }
        result.replace(piece, HiLiteForm(piece), Qt::CaseSensitive);
    }
    return result;
}

bool HiLiteFont(const QString& fontName) {
    return fontName.startsWith(QLatin1String("Lexiglide"), Qt::CaseSensitive);
}
