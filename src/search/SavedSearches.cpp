#include "search/SavedSearches.h"

#include "settings/TextCodec.h"
#include "sources/SizeCap.h"

#include <QFile>
#include <QFileInfo>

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

QStringList ReadSavedSearches(const QString& path) {
    // A folder, a pipe or a device is no saved-search file; only a plain file is opened.
    const QFileInfo info(path);
    if (!info.isFile() || info.size() > kMaxLoadBytes) {
        return {};
    }
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) {
        return {};
    }
    const QByteArray bytes = file.read(kMaxLoadBytes + 1);
    if (bytes.size() > kMaxLoadBytes) {
        return {};
    }
    return ParseSavedSearches(bytes);
}
