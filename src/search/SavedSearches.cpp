// SPDX-License-Identifier: GPL-3.0-or-later
#include "search/SavedSearches.h"

#include "base/FileAccess.h"
#include "base/TextCodec.h"

#include <algorithm>

QStringList ParseSavedSearches(const QByteArray& bytes) {
    const QString text = DecodeFileBytes(bytes);
    QStringList entries;
    qsizetype start = 0;
    const qsizetype n = text.size();
    // Lines end at CR LF, a lone CR or a lone LF, so a file written here reads like one
    // written with CR LF.
    while (start < n) {
        qsizetype end = start;
        while (end < n && text[end] != QLatin1Char('\r') && text[end] != QLatin1Char('\n')) {
            ++end;
        }
        const QStringView line = QStringView(text).mid(start, end - start);
        if (!line.isEmpty() && line[0] != QLatin1Char('\'')) {
            entries.append(line.toString());
        }
        start = end + 1;
        if (end < n && text[end] == QLatin1Char('\r') && start < n &&
            text[start] == QLatin1Char('\n')) {
            ++start;
        }
    }
    return entries;
}

QStringList ReadSavedSearches(const QString& path, bool* cut) {
    if (cut != nullptr) {
        *cut = false;
    }
    // Opened without waiting and only as a plain file: a pipe or a device never ends.
    FileBytes read = ReadRegularFileHead(path, kMaxSavedSearchesBytes);
    if (read.status == FileReadStatus::TooLarge) {
        // A line that runs past the cap is not a search someone saved.
        read.bytes.truncate(std::max(read.bytes.lastIndexOf('\n'), read.bytes.lastIndexOf('\r')) +
                            1);
        if (cut != nullptr) {
            *cut = true;
        }
    } else if (read.status != FileReadStatus::Read) {
        return {};
    }
    return ParseSavedSearches(read.bytes);
}
