// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QByteArray>
#include <QByteArrayView>
#include <QString>

// Files are UTF-8 when their bytes are valid UTF-8, otherwise Windows-1252, byte for byte (NUL
// and byte 26 included). A byte-order mark at the start of UTF-8, and one more after it, is not
// part of the text.
QString DecodeFileBytes(QByteArrayView bytes);
QString DecodeWindows1252(QByteArrayView bytes);
bool IsValidUtf8(QByteArrayView bytes);
// Valid UTF-8 to text, every character kept (a byte-order mark too); false, with `text` left
// as it was, for bytes that are not valid UTF-8.
bool DecodeUtf8(QByteArrayView bytes, QString& text);
