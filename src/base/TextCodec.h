// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QByteArray>
#include <QString>

// Files are UTF-8 when their bytes are valid UTF-8, otherwise Windows-1252, byte for byte (NUL
// and byte 26 included).
QString DecodeFileBytes(const QByteArray& bytes);
QString DecodeWindows1252(const QByteArray& bytes);
bool IsValidUtf8(const QByteArray& bytes);
