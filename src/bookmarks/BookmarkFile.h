// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "base/Result.h"

#include <QByteArray>
#include <QString>
#include <QStringList>
#include <QVector>

// One entry of the bookmark list. A note has an empty target and bookmarks nothing.
struct BookmarkRecord {
    QString label;     // with four spaces in front for each step of indentation
    QString archive;   // the zip archive the text came from; empty otherwise
    QString target;    // the member's name in the archive, else the file path or web address
    QString position;  // the reading position in decimal; empty for a note
    // Lines of the file just above this record that hold no record (damaged ones), written back
    // as they were so that a save never loses what the program could not read.
    QStringList keptLines = {};

    bool IsNote() const { return target.isEmpty(); }
    bool operator==(const BookmarkRecord&) const = default;
};

// The most of Lexiglide.bkm that is read; a longer file is read up to its last whole line there
// and is not written over.
inline constexpr qint64 kMaxBookmarkFileBytes = 16 * 1024 * 1024;

// Each record is a line of four double-quoted fields separated by commas, ending in CR LF. A
// double quote inside a field is written twice; a line break inside a field closes the quotes,
// stands as #13 (CR) or #10 (LF) and opens them again ("two"#10"lines"), so that the record stays
// one line and reads back as it was. The kept lines of each record go above it, `keptAtEnd`
// after the last one.
QByteArray FormatBookmarks(const QVector<BookmarkRecord>& records,
                           const QStringList& keptAtEnd = {});
// Reads every whole record of the file's text. A damaged line (fewer or more than four fields, a
// stray character after a closing quote, a quote that never closes) becomes a kept line of the
// next record, or of `keptAtEnd` after the last; empty and blank lines go. Unquoted fields are
// taken as they stand up to the next comma or line end.
QVector<BookmarkRecord> ParseBookmarks(const QByteArray& bytes, QStringList* keptAtEnd = nullptr);

// What was read of the file.
struct BookmarkFileContent {
    QVector<BookmarkRecord> records;
    QStringList keptAtEnd;
    // Why the file must not be written over (it was not read whole), or empty when it may.
    QString notReadWhole;
};

// Reads the file; a missing or special file is an empty list, one that could not be read whole
// says so in `notReadWhole`.
BookmarkFileContent ReadBookmarkFile(const QString& path);
// Replaces the file as a whole, for its owner only. On failure the old file stays as it was.
Outcome WriteBookmarkFile(const QString& path, const QVector<BookmarkRecord>& records,
                          const QStringList& keptAtEnd = {});
