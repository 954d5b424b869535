#include "platform/qt/PdfReader.h"

#include <poppler-qt6.h>

#include <QFileInfo>

PdfReader::PdfReader() {
    // What the library finds wrong with a document ("Incorrect password") is told to the reader
    // by the program's own messages, not on the terminal.
    Poppler::setDebugErrorFunction([](const QString&, const QVariant&) {}, QVariant());
}

DocumentReader::Result PdfReader::ReadPdf(const QString& path, const QByteArray& password,
                                          qint64 maxCharacters, QStringList& pages,
                                          QString& title) {
    // Only regular files: a FIFO or a device would block or never end.
    if (!QFileInfo(path).isFile()) {
        return Result::Damaged;
    }
    std::unique_ptr<Poppler::Document> document = Poppler::Document::load(path, password, password);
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
