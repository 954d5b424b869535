// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QByteArray>
#include <QString>
#include <QStringList>

struct AppState;

// What a book's package file says: its title and the spine's documents in reading order, as
// member names of the archive.
struct EpubPackage {
    QString title;
    QStringList documents;
};

// Reads META-INF/container.xml: the member name of the package file, or empty.
QString EpubPackagePath(const QByteArray& containerXml);
// Reads the package file found at `packagePath`: title and spine, hrefs resolved against the
// package file's folder (fragments cut, %-escapes decoded). Items that are not XHTML or HTML are
// left out.
EpubPackage ParseEpubPackage(const QByteArray& packageXml, const QString& packagePath);

// Unavailable: the archive reader could not be loaded (ZipUnavailableNote tells why).
enum class EpubResult { Read, Damaged, TooLarge, Unavailable };
// Reads the EPUB book at `path` into `text`: each spine document converted as a web page would be,
// with link numbers left out and nothing fetched, joined by a blank line as the converter writes
// one; `title` is the book's title (the file's name part when it has none). The unpacked bytes stay
// under the size cap.
EpubResult ReadEpub(AppState& app, const QString& path, QString& text, QString& title);
