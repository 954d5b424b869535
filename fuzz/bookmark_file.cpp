// SPDX-License-Identifier: GPL-3.0-or-later
// The bookmark file reader on any bytes: never crashes, and whatever it reads, the lines it
// could not read included, is written back into lines that read back the same.

#include "bookmarks/BookmarkFile.h"

#include <cstdint>
#include <cstdlib>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    QStringList kept;
    const QVector<BookmarkRecord> records =
        ParseBookmarks(QByteArray(reinterpret_cast<const char*>(data), qsizetype(size)), &kept);
    const QByteArray written = FormatBookmarks(records, kept);
    QStringList keptAgain;
    const QVector<BookmarkRecord> again = ParseBookmarks(written, &keptAgain);
    if (again != records || keptAgain != kept || FormatBookmarks(again, keptAgain) != written) {
        std::abort();
    }
    return 0;
}
