#include "bookmarks/BookmarkFile.h"

#include "settings/FileAccess.h"
#include "settings/TextCodec.h"

#include <QFile>
#include <QFileInfo>
#include <QStringView>

namespace {

bool IsLineEnd(QChar c) {
    return c == QLatin1Char('\r') || c == QLatin1Char('\n');
}

void SkipBlanks(QStringView text, qsizetype& pos) {
    while (pos < text.size() && (text[pos] == QLatin1Char(' ') || text[pos] == QLatin1Char('\t'))) {
        ++pos;
    }
}

// Past the line end at `pos` (CR LF counts once).
void SkipLineEnd(QStringView text, qsizetype& pos) {
    if (pos < text.size() && text[pos] == QLatin1Char('\r')) {
        ++pos;
    }
    if (pos < text.size() && text[pos] == QLatin1Char('\n')) {
        ++pos;
    }
}

// A record is one line: a line break inside a field is written as a blank.
QString Quoted(const QString& field) {
    QString out = field;
    out.replace(QLatin1Char('"'), QStringLiteral("\"\""));
    out.replace(QLatin1Char('\r'), QLatin1Char(' '));
    out.replace(QLatin1Char('\n'), QLatin1Char(' '));
    return QLatin1Char('"') + out + QLatin1Char('"');
}

}  // namespace

QByteArray FormatBookmarks(const QVector<BookmarkRecord>& records) {
    QString text;
    for (const BookmarkRecord& r : records) {
        text += Quoted(r.label) + QLatin1Char(',') + Quoted(r.archive) + QLatin1Char(',') +
                Quoted(r.target) + QLatin1Char(',') + Quoted(r.position) + QStringLiteral("\r\n");
    }
    return text.toUtf8();
}

QVector<BookmarkRecord> ParseBookmarks(const QByteArray& bytes) {
    const QString decoded = DecodeFileBytes(bytes);
    const QStringView text(decoded);
    const qsizetype n = text.size();
    QVector<BookmarkRecord> records;
    qsizetype pos = 0;
    while (pos < n) {
        QStringList fields;
        bool damaged = false;
        for (;;) {
            SkipBlanks(text, pos);
            QString value;
            if (pos < n && text[pos] == QLatin1Char('"')) {
                const qsizetype opening = pos;
                ++pos;
                bool closed = false;
                while (pos < n && !IsLineEnd(text[pos])) {
                    if (text[pos] == QLatin1Char('"')) {
                        if (pos + 1 < n && text[pos + 1] == QLatin1Char('"')) {
                            value += QLatin1Char('"');
                            pos += 2;
                            continue;
                        }
                        ++pos;
                        closed = true;
                        break;
                    }
                    value += text[pos];
                    ++pos;
                }
                if (!closed) {
                    // A quote that never closes damages its own line only.
                    damaged = true;
                    pos = opening;
                    while (pos < n && !IsLineEnd(text[pos])) {
                        ++pos;
                    }
                }
                SkipBlanks(text, pos);
                if (!damaged && pos < n && text[pos] != QLatin1Char(',') && !IsLineEnd(text[pos])) {
                    damaged = true;
                    while (pos < n && !IsLineEnd(text[pos])) {
                        ++pos;
                    }
                }
            } else {
                const qsizetype start = pos;
                while (pos < n && text[pos] != QLatin1Char(',') && !IsLineEnd(text[pos])) {
                    ++pos;
                }
                value = text.mid(start, pos - start).trimmed().toString();
            }
            fields.append(value);
            if (pos < n && text[pos] == QLatin1Char(',')) {
                ++pos;
                continue;
            }
            SkipLineEnd(text, pos);
            break;
        }
        if (!damaged && fields.size() == 4) {
            records.append({fields[0], fields[1], fields[2], fields[3]});
        }
    }
    return records;
}

QVector<BookmarkRecord> ReadBookmarkFile(const QString& path) {
    // Only a plain file is read: a pipe or a device of that name would never end.
    if (!QFileInfo(path).isFile()) {
        return {};
    }
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) {
        return {};
    }
    QByteArray bytes = file.read(kMaxBookmarkFileBytes + 1);
    if (bytes.size() > kMaxBookmarkFileBytes) {
        // Over the cap: what comes after the last whole line there is left out.
        bytes.truncate(kMaxBookmarkFileBytes);
        bytes.truncate(bytes.lastIndexOf('\n') + 1);
    }
    return ParseBookmarks(bytes);
}

bool WriteBookmarkFile(const QString& path, const QVector<BookmarkRecord>& records,
                       QString& failure) {
    // A link is followed to a regular file; a device or a FIFO under the name is never replaced.
    failure = RefusedWriteReason(path);
    if (!failure.isEmpty()) {
        return false;
    }
    const QFileInfo info(WriteTarget(path));
    // The save would replace a read-only file by renaming over it; whoever made it read-only
    // (also for a user the system lets write anything) wants it kept as it is.
    if (info.exists() &&
        (!info.isWritable() || !info.permissions().testFlag(QFileDevice::WriteOwner))) {
        failure = QStringLiteral("The file is read-only.");
        return false;
    }
    failure = WriteWholeFile(path, FormatBookmarks(records), true);
    return failure.isEmpty();
}
