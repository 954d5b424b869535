// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "platform/Documents.h"

// PDF documents through poppler.
class PdfReader : public DocumentReader {
public:
    PdfReader();
    Result ReadPdf(const QString& path, const QByteArray& password, qint64 maxCharacters,
                   QStringList& pages, QString& title) override;
};
