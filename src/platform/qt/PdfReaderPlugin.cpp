// SPDX-License-Identifier: GPL-3.0-or-later
// The PDF reader's part: poppler, loaded with the first PDF.
#include "platform/qt/PdfReader.h"

#include <poppler-qt6.h>

#include <QFile>

#include <fcntl.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <system_error>
#include <thread>
#include <vector>

namespace {

constexpr qsizetype kMaxPdfPasswordBytes = 127;

// The bounded copy is this function's own: it is overwritten before it is freed.
void WipeBytes(QByteArray& bytes) {
    bytes.fill('\0');
    bytes.clear();
}

// The pages a document is worth reading with more threads from, and how many there are at most.
constexpr int kPagesForHelpers = 24;
constexpr int kMaxHelpers = 7;

// Every page's text, in page order; false when together they come to more than
// `maxCharacters`. The text of a page takes far longer than opening the document again, and
// pages do not depend on each other: other threads read pages too, each through a document of
// its own (one document is never used by two threads at once), opened from the same open file.
bool PageTexts(Poppler::Document& document, int fd, const QByteArray& password,
               qint64 maxCharacters, QStringList& pages) {
    const int count = document.numPages();
    std::vector<QString> texts(size_t(std::max(count, 0)));
    std::atomic<int> next{0};
    std::atomic<qint64> total{0};
    std::atomic<bool> tooLarge{false};
    const auto readPages = [&](Poppler::Document& doc) {
        for (int i = next++; i < count && !tooLarge; i = next++) {
            const std::unique_ptr<Poppler::Page> page = doc.page(i);
            QString text = page ? page->text(QRectF()) : QString();
            if (total += text.size(); total > maxCharacters) {
                tooLarge = true;
            }
            texts[size_t(i)] = std::move(text);
        }
    };
    // The first page is read before any other thread starts: the library sets up state of its
    // own, shared by every document, on the first page it reads, unguarded.
    if (count > 0) {
        next = 1;
        const std::unique_ptr<Poppler::Page> first = document.page(0);
        texts[0] = first ? first->text(QRectF()) : QString();
        total = texts[0].size();
        tooLarge = total > maxCharacters;
    }
    const int helpers = count < kPagesForHelpers
                            ? 0
                            : std::min({kMaxHelpers, int(std::thread::hardware_concurrency()) - 1,
                                        count / (kPagesForHelpers / 2)});
    // The same file through a descriptor of its own (each keeps its own offset), also when the
    // name now leads elsewhere.
    const QString self = QStringLiteral("/proc/self/fd/%1").arg(fd);
    std::vector<std::thread> threads;
    for (int h = 0; h < helpers && !tooLarge; ++h) {
        const int own = ::open(QFile::encodeName(self).constData(), O_RDONLY | O_CLOEXEC);
        if (own < 0) {
            break;
        }
        const auto helper = [&, own] {
            QFile file;
            if (!file.open(own, QIODevice::ReadOnly, QFileDevice::AutoCloseHandle)) {
                ::close(own);
                return;
            }
            const std::unique_ptr<Poppler::Document> doc =
                Poppler::Document::load(&file, password, password);
            if (doc && !doc->isLocked() && doc->numPages() == count) {
                readPages(*doc);
            }
        };
        try {
            threads.emplace_back(helper);
        } catch (const std::system_error&) {
            ::close(own);  // no thread to spare: the pages left are read here
            break;
        }
    }
    readPages(document);
    for (std::thread& thread : threads) {
        thread.join();
    }
    if (tooLarge) {
        return false;
    }
    pages.clear();
    pages.reserve(count);
    for (QString& text : texts) {
        pages.append(std::move(text));
    }
    return true;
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
    if (!document || document->isLocked()) {
        WipeBytes(bounded);
        return document ? Result::NeedsPassword : Result::Damaged;
    }
    title = document->info(QStringLiteral("Title")).simplified();
    const bool read = PageTexts(*document, fd, bounded, maxCharacters, pages);
    WipeBytes(bounded);
    return read ? Result::Read : Result::TooLarge;
}

}  // namespace

extern "C" __attribute__((visibility("default"))) const void* LexiglidePdfTable() {
    static const PdfTable table{&ReadPdf};
    return &table;
}
