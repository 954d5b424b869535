// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QByteArray>
#include <QString>
#include <QVector>

#include <array>

struct AppState;

// Where the reader left each document (a file, an archive member or a web address), so that
// opening it again continues there. Clipboard and typed texts have no entry.
struct ResumeEntry {
    QString key;        // the file's full path, ARCHIVE>>MEMBER, or the web address
    qint64 length = 0;  // the text's length when it was left; another length starts afresh
    int position = 0;   // the word start the reader was at
    int mode = 0;       // the reading mode then
    qint64 leftAt = 0;  // seconds since 1970 (UTC)
};

struct ResumeTable {
    static constexpr int kMaxEntries = 500;
    // The file holds far less than this; a larger one is damaged and counts as empty.
    static constexpr qint64 kMaxFileBytes = 4 << 20;
    QVector<ResumeEntry>
        entries;  // most recent first: the file as last read, with `unwritten` on top
    // This run's places that are not in the file yet (a write failed), oldest first; each write
    // applies them again to the table as the file then holds it.
    QVector<ResumeEntry> unwritten;
    // The table as the file held it when this run last read or wrote it, and the file's identity
    // and times then: another running copy replaces the file on every write, so while they are
    // the same the file needs no reading.
    QVector<ResumeEntry> fileEntries;
    std::array<qint64, 7> fileStamp{};
    bool fileKnown = false;
    int fileReads = 0;  // how often the file was read and parsed in this run
};

// The file's format: one JSON array of objects (written compact); pure functions, so damaged
// files are testable.
QVector<ResumeEntry> ParseResumeFile(const QByteArray& bytes);
QByteArray ResumeFileBytes(const QVector<ResumeEntry>& entries);
// `table` with `places` (oldest first) put on top, each in place of an older entry of its
// document, and cut to the cap. A place older than the table's entry for its document (one that
// another running copy wrote since) is left out.
QVector<ResumeEntry> WithPlaces(QVector<ResumeEntry> table, const QVector<ResumeEntry>& places);

// The key of the text being handed over now, or empty when it is no document.
QString DocumentKey(const AppState& app);
// Records the place in the current document (if it is one) and writes the file.
void RememberDocumentPlace(AppState& app);
// The text just handed over (or reached in the history) becomes the current document; an empty
// key means it is none.
void BeginDocument(AppState& app, const QString& key);
// For a document just handed over that was left before at the same length, with the setting on:
// sets the reading position there (shown paused) and returns the share already read in percent;
// otherwise -1 and nothing changes.
int ResumePlace(AppState& app);
