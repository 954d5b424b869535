#pragma once

#include <QByteArray>
#include <QString>
#include <QStringList>

// searches.txt: one saved search per line; empty lines and lines beginning with an apostrophe
// are skipped, every other line is an entry exactly as written.
QStringList ParseSavedSearches(const QByteArray& bytes);
// The entries of the file; none when it is missing, unreadable, not a plain file or larger than
// the program's size cap.
QStringList ReadSavedSearches(const QString& path);
