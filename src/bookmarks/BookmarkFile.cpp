// SPDX-License-Identifier: GPL-3.0-or-later
#include "bookmarks/BookmarkFile.h"

#include "base/FileAccess.h"
#include "base/TextCodec.h"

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

// A record is one line: a line break inside a field leaves the quotes as #13 or #10.
QString Quoted(const QString& field) {
    QString out;
    out.reserve(field.size() + 2);
    out += QLatin1Char('"');
    for (const QChar c : field) {
        if (c == QLatin1Char('"')) {
            out += QStringLiteral("\"\"");
        } else if (c == QLatin1Char('\r')) {
            out += QStringLiteral("\"#13\"");
        } else if (c == QLatin1Char('\n')) {
            out += QStringLiteral("\"#10\"");
        } else {
            out += c;
        }
    }
    out += QLatin1Char('"');
    return out;
}

// The line break a closing quote at `pos` - 1 is followed by before the next quoted piece of
// the same field, or a null character when none is.
QChar LineBreakAfterQuote(QStringView text, qsizetype pos) {
    const QStringView rest = text.mid(pos);
    if (rest.startsWith(u"#13\"")) {
        return QLatin1Char('\r');
    }
    if (rest.startsWith(u"#10\"")) {
        return QLatin1Char('\n');
    }
    return {};
}

// One record's fields from the line at `pos`, which is left past the line's end. False when the
// line is damaged.
bool ParseLine(QStringView text, qsizetype& pos, QStringList& fields) {
    const qsizetype n = text.size();
    bool damaged = false;
    for (;;) {
        SkipBlanks(text, pos);
        QString value;
        if (pos < n && text[pos] == QLatin1Char('"')) {
            const qsizetype opening = pos;
            bool closed = false;
            // Quoted pieces, joined by the line breaks between them.
            for (;;) {
                ++pos;
                closed = false;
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
                const QChar lineBreak = closed ? LineBreakAfterQuote(text, pos) : QChar();
                if (lineBreak.isNull()) {
                    break;
                }
                value += lineBreak;
                pos += 3;  // to the quote that opens the next piece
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
        return !damaged && fields.size() == 4;
    }
}

bool IsBlankLine(QStringView line) {
    return line.trimmed().isEmpty();
}

}  // namespace

QByteArray FormatBookmarks(const QVector<BookmarkRecord>& records, const QStringList& keptAtEnd) {
    QString text;
    const auto keep = [&text](const QStringList& lines) {
        for (const QString& line : lines) {
            text += line + QStringLiteral("\r\n");
        }
    };
    for (const BookmarkRecord& r : records) {
        keep(r.keptLines);
        text += Quoted(r.label) + QLatin1Char(',') + Quoted(r.archive) + QLatin1Char(',') +
                Quoted(r.target) + QLatin1Char(',') + Quoted(r.position) + QStringLiteral("\r\n");
    }
    keep(keptAtEnd);
    // The reader drops up to two byte-order marks at the start of a file: a kept line that
    // begins with one keeps it only behind two written for the reader to drop.
    if (text.startsWith(QChar(0xFEFF))) {
        text.prepend(QString(2, QChar(0xFEFF)));
    }
    return text.toUtf8();
}

QVector<BookmarkRecord> ParseBookmarks(const QByteArray& bytes, QStringList* keptAtEnd) {
    const QString decoded = DecodeFileBytes(bytes);
    const QStringView text(decoded);
    const qsizetype n = text.size();
    QVector<BookmarkRecord> records;
    QStringList kept;
    qsizetype pos = 0;
    while (pos < n) {
        const qsizetype lineStart = pos;
        qsizetype lineEnd = pos;
        while (lineEnd < n && !IsLineEnd(text[lineEnd])) {
            ++lineEnd;
        }
        const QStringView line = text.mid(lineStart, lineEnd - lineStart);
        QStringList fields;
        if (ParseLine(text, pos, fields)) {
            records.append({fields[0], fields[1], fields[2], fields[3], kept});
            kept.clear();
        } else if (!IsBlankLine(line)) {
            // Written back as it stands: what the program cannot read is not its to drop.
            kept.append(line.toString());
        }
    }
    if (keptAtEnd != nullptr) {
        *keptAtEnd = kept;
    }
    return records;
}

BookmarkFileContent ReadBookmarkFile(const QString& path) {
    BookmarkFileContent content;
    // Opened without waiting and only as a regular file: a pipe or a device of that name would
    // never end.
    FileBytes read = ReadRegularFileHead(path, kMaxBookmarkFileBytes);
    switch (read.status) {
        case FileReadStatus::Read: break;
        case FileReadStatus::TooLarge:
            // What comes after the last whole line at the cap is left out, and so the file is
            // never written anew from what was read.
            read.bytes.truncate(read.bytes.lastIndexOf('\n') + 1);
            content.notReadWhole =
                QStringLiteral(
                    "It holds more than %1 MiB and only its first %1 MiB were read: "
                    "writing it anew would lose the bookmarks after them.")
                    .arg(kMaxBookmarkFileBytes >> 20);
            break;
        case FileReadStatus::Missing:
            if (QFileInfo::exists(path) || QFileInfo(path).isSymLink()) {
                content.notReadWhole = QStringLiteral(
                                           "It could not be read (%1): writing it "
                                           "anew would lose the bookmarks in it.")
                                           .arg(read.error);
            }
            return content;
        case FileReadStatus::NotRegular:
            content.notReadWhole = QStringLiteral("It is not a regular file.");
            return content;
        case FileReadStatus::Failed:
            content.notReadWhole = QStringLiteral(
                                       "It could not be read to its end (%1): writing "
                                       "it anew would lose the bookmarks in it.")
                                       .arg(read.error);
            return content;
    }
    content.records = ParseBookmarks(read.bytes, &content.keptAtEnd);
    return content;
}

Outcome WriteBookmarkFile(const QString& path, const QVector<BookmarkRecord>& records,
                          const QStringList& keptAtEnd) {
    // A link is followed to a regular file; a device or a FIFO under the name is never replaced.
    if (Outcome writable = CheckWritable(path); !writable) {
        return writable;
    }
    const QFileInfo info(WriteTarget(path));
    // The save would replace a read-only file by renaming over it; whoever made it read-only
    // (also for a user the system lets write anything) wants it kept as it is.
    if (info.exists() &&
        (!info.isWritable() || !info.permissions().testFlag(QFileDevice::WriteOwner))) {
        return Failure(QStringLiteral("The file is read-only."));
    }
    return WriteWholeFile(path, FormatBookmarks(records, keptAtEnd), true);
}
