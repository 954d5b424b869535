// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QByteArray>
#include <QString>
#include <QStringList>

// Reads document formats whose libraries need the desktop toolkit (PDF).
class DocumentReader {
public:
    // Unavailable: the reader's library could not be loaded; UnavailableNote tells why.
    enum class Result { Read, Damaged, NeedsPassword, TooLarge, Unavailable };
    virtual ~DocumentReader() = default;
    // " (REASON)" after the message that the document could not be opened.
    virtual QString UnavailableNote() const { return {}; }
    // The text of each page in reading order and the document's title (empty when it has none).
    // `password` opens an encrypted document; NeedsPassword when it is missing or wrong. The
    // pages together hold at most `maxCharacters`.
    virtual Result ReadPdf(const QString& path, const QByteArray& password, qint64 maxCharacters,
                           QStringList& pages, QString& title) = 0;
};
