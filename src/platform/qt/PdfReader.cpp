// SPDX-License-Identifier: GPL-3.0-or-later
#include "platform/qt/PdfReader.h"

#include "base/FileAccess.h"
#include "platform/Plugin.h"

#include <unistd.h>

namespace {

const PluginEntry& PdfPart() {
    static const PluginEntry part = LoadPlugin("pdf", kPdfTableEntry);
    return part;
}

}  // namespace

DocumentReader::Result PdfReader::ReadPdf(const QString& path, const QByteArray& password,
                                          qint64 maxCharacters, QStringList& pages,
                                          QString& title) {
    const auto* pdf = static_cast<const PdfTable*>(PdfPart().table);
    if (pdf == nullptr) {
        return Result::Unavailable;
    }
    // Opened here, without waiting and only as a regular file, and handed over open: a FIFO or a
    // device, also one swapped in under the name, would block or never end.
    const int fd = OpenRegularFile(path);
    if (fd < 0) {
        return Result::Damaged;
    }
    return pdf->read(fd, password, maxCharacters, pages, title);
}

QString PdfReader::UnavailableNote() const {
    return QStringLiteral(" (the PDF reader could not be loaded: ") + PdfPart().error + u')';
}
