// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "platform/Documents.h"

// PDF documents through poppler, which lies in a part of its own (lexiglide-pdf.so) loaded with
// the first PDF: a run that opens none never loads it.
class PdfReader : public DocumentReader {
public:
    Result ReadPdf(const QString& path, const QByteArray& password, qint64 maxCharacters,
                   QStringList& pages, QString& title) override;
    QString UnavailableNote() const override;
};

// What the part hands the reader: reads the document open on `fd`, which it takes over.
struct PdfTable {
    DocumentReader::Result (*read)(int fd, const QByteArray& password, qint64 maxCharacters,
                                   QStringList& pages, QString& title);
};

inline constexpr char kPdfTableEntry[] = "LexiglidePdfTable";
