// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QByteArray>
#include <QString>
#include <QStringList>

// searches.txt: one saved search per line; empty lines and lines beginning with an apostrophe
// are skipped, every other line is an entry exactly as written.
QStringList ParseSavedSearches(const QByteArray& bytes);
// A list of searches needs no more; past it the rest of the file is left out.
inline constexpr qint64 kMaxSavedSearchesBytes = 1024 * 1024;

// The entries of the file; none when it is missing, unreadable or not a plain file. Of a file
// larger than the cap only the whole lines within it are read, and `cut` is set.
QStringList ReadSavedSearches(const QString& path, bool* cut = nullptr);
