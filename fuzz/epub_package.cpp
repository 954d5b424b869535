// Feeds arbitrary bytes to the readers of a book's container and package files and checks what
// they promise: every document named stays inside the book.

#include "sources/Epub.h"

#include <cstdint>
#include <cstdlib>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const QByteArray bytes(reinterpret_cast<const char*>(data), static_cast<qsizetype>(size));
    const QString packagePath = EpubPackagePath(bytes);
    const EpubPackage package = ParseEpubPackage(
        bytes, packagePath.isEmpty() ? QStringLiteral("OEBPS/p.opf") : packagePath);
    for (const QString& document : package.documents) {
        if (document.isEmpty() || document.startsWith(QLatin1String("../")) ||
            document == QLatin1String("..") || document.startsWith(QLatin1Char('/'))) {
            std::abort();
        }
    }
    return 0;
}
