// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "base/Result.h"

#include <QByteArray>
#include <QString>
#include <QStringList>
#include <QStringView>

#include <functional>

// Reading and writing files by name where the name may lead anywhere: to a FIFO, a device, a
// folder or a link. Nothing here blocks on opening, reads without end or writes over a device.

enum class FileReadStatus {
    Read,
    Missing,     // no such file, or it could not be opened
    NotRegular,  // a FIFO, a device, a socket or a folder
    TooLarge,    // more bytes than the cap
    Failed,      // a read error part-way
};

struct FileBytes {
    FileReadStatus status = FileReadStatus::Missing;
    QByteArray bytes;
    QString error;  // the system's reason, for the failures that have one
};

// Opens `path` for reading without blocking (a FIFO with no writer never holds the program) and
// gives the descriptor only when it is a regular file; -1 otherwise.
int OpenRegularFile(const QString& path);

// The whole regular file at `path`, at most `cap` bytes; a file that grows past the cap while it
// is read is TooLarge too.
FileBytes ReadRegularFile(const QString& path, qint64 cap);
// The same from a descriptor OpenRegularFile gave; the descriptor stays open.
FileBytes ReadOpenFile(int fd, qint64 cap);
// The first `cap` bytes of the regular file at `path`, for files whose use needs no more: Read
// when that was the whole file, TooLarge with the first `cap` bytes when more followed.
FileBytes ReadRegularFileHead(const QString& path, qint64 cap);

// Whether the program may write a file at `path`, or why not: the path must name nothing yet, a
// regular file, or a link that ends at one (followed, so users' links keep working). Anything
// else (a device, a FIFO, a folder, a dangling link) is refused.
Outcome CheckWritable(const QString& path);
// Where a write to `path` goes: a link's final target, else the path itself.
QString WriteTarget(const QString& path);

// Makes `bytes` the whole content of the file at `path`, written beside it and renamed over it,
// so that a crash, a full disk or a size limit leaves the old file whole; what CheckWritable
// refuses is not touched. `ownerOnly` makes the new file readable by the owner alone.
Outcome WriteWholeFile(const QString& path, const QByteArray& bytes, bool ownerOnly = false);

// What QSaveFile (and so WriteWholeFile) names the file it writes beside `fileName` before it
// renames it over: the name, a dot and six letters. Only names that mix capitals and small
// letters are taken for one, so that a person's "Lexiglide.ini.backup" never is.
bool IsSaveTemporaryName(QStringView name, QStringView fileName);

// Removes from `folder` what saves of the program's own files left when the program was killed
// between writing and renaming: this user's regular files (never a link, a folder or anything
// else) whose name is the save temporary of a name `isOwnFile` accepts and that were last changed
// before this process started. Returns the names removed.
QStringList RemoveStaleSaveTemporaries(const QString& folder,
                                       const std::function<bool(QStringView)>& isOwnFile);
