// SPDX-License-Identifier: GPL-3.0-or-later
// The PDF reader's part: poppler, loaded with the first PDF.
#include "platform/qt/PdfReader.h"

#include <poppler-qt6.h>

#include <QFile>

#include <unistd.h>

#include <algorithm>

namespace {

constexpr qsizetype kMaxPdfPasswordBytes = 127;

// The bounded copy is this function's own: it is overwritten before it is freed.
void WipeBytes(QByteArray& bytes) {
    bytes.fill('\0');
    bytes.clear();
}

DocumentReader::Result ReadPdf(int fd, const QByteArray& password, qint64 maxCharacters,
                               QStringList& pages, QString& title) {
    using Result = DocumentReader::Result;
    // What the library finds wrong with a document ("Incorrect password") is told to the reader
    // by the program's own messages, not on the terminal.
    static const bool quiet = [] {
        Poppler::setDebugErrorFunction([](const QString&, const QVariant&) {}, QVariant());
        return true;
    }();
    Q_UNUSED(quiet);
    QFile file;
    if (!file.open(fd, QIODevice::ReadOnly, QFileDevice::AutoCloseHandle)) {
        ::close(fd);
        return Result::Damaged;
    }
    // AES-256 documents take the first 127 bytes of a password, cut byte-wise as their writers
    // cut it (a character may be split); the library overruns a buffer on anything longer. The
    // older handlers use only the first 32 bytes, so the bound changes nothing for them.
    QByteArray bounded(password.constData(), std::min(password.size(), kMaxPdfPasswordBytes));
    std::unique_ptr<Poppler::Document> document = Poppler::Document::load(&file, bounded, bounded);
    WipeBytes(bounded);
    if (!document) {
        return Result::Damaged;
    }
    if (document->isLocked()) {
        return Result::NeedsPassword;
    }
    title = document->info(QStringLiteral("Title")).simplified();
    pages.clear();
    qint64 total = 0;
    for (int i = 0; i < document->numPages(); ++i) {
        std::unique_ptr<Poppler::Page> page = document->page(i);
        QString text = page ? page->text(QRectF()) : QString();
        total += text.size();
        if (total > maxCharacters) {
            return Result::TooLarge;
        }
        pages.append(std::move(text));
    }
    return Result::Read;
}

}  // namespace

extern "C" __attribute__((visibility("default"))) const void* LexiglidePdfTable() {
    static const PdfTable table{&ReadPdf};
    return &table;
}
