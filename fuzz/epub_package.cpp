// SPDX-License-Identifier: GPL-3.0-or-later
// Feeds arbitrary bytes to the readers of a book's container and package files and checks what
// they promise: every document named is a clean member name that never climbs out of the book.
// A name may begin with "/" (from an href "//a"): it is only ever looked up inside the archive.

#include "sources/Epub.h"

#include <QDir>

#include <cstdint>
#include <cstdlib>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const QByteArray bytes(reinterpret_cast<const char*>(data), static_cast<qsizetype>(size));
    const QString packagePath = EpubPackagePath(bytes);
    const EpubPackage package = ParseEpubPackage(
        bytes, packagePath.isEmpty() ? QStringLiteral("OEBPS/p.opf") : packagePath);
    for (const QString& document : package.documents) {
        if (document.isEmpty() || QDir::cleanPath(document) != document ||
            document.startsWith(QLatin1String("../")) || document == QLatin1String("..") ||
            document.startsWith(QLatin1String("/../")) || document == QLatin1String("/..")) {
            std::abort();
        }
    }
    return 0;
}
