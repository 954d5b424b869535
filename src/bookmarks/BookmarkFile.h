#pragma once

#include <QByteArray>
#include <QString>
#include <QVector>

// One entry of the bookmark list. A note has an empty target and bookmarks nothing.
struct BookmarkRecord {
    QString label;     // with four spaces in front for each step of indentation
    QString archive;   // the zip archive the text came from; empty otherwise
    QString target;    // the member's name in the archive, else the file path or web address
    QString position;  // the reading position in decimal; empty for a note

    bool IsNote() const { return target.isEmpty(); }
    bool operator==(const BookmarkRecord&) const = default;
};

// The most of Lexiglide.bkm that is read; a longer file is read up to its last whole line there.
inline constexpr qint64 kMaxBookmarkFileBytes = 16 * 1024 * 1024;

// Each record is a line of four double-quoted fields separated by commas, ending in CR LF. A
// double quote inside a field is written twice, so that it reads back as it was; a line break
// inside a field (which no label or path the program makes holds) is written as a blank.
QByteArray FormatBookmarks(const QVector<BookmarkRecord>& records);
// Reads every whole record of the file's text. A damaged line (fewer or more than four fields, a
// stray character after a closing quote, a quote that never closes) is passed over and reading
// goes on with the next line. Unquoted fields are taken as they stand up to the next comma or line
// end.
QVector<BookmarkRecord> ParseBookmarks(const QByteArray& bytes);

// Reads the file; a missing, unreadable or special file is an empty list.
QVector<BookmarkRecord> ReadBookmarkFile(const QString& path);
// Replaces the file as a whole, for its owner only. On failure the old file stays as it was and
// `failure` says why.
bool WriteBookmarkFile(const QString& path, const QVector<BookmarkRecord>& records,
                       QString& failure);
