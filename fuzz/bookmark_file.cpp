// The bookmark file reader on any bytes: never crashes, and whatever it reads is written back
// into lines that read back as the same records.

#include "bookmarks/BookmarkFile.h"

#include <cstdint>
#include <cstdlib>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const QVector<BookmarkRecord> records =
        ParseBookmarks(QByteArray(reinterpret_cast<const char*>(data), qsizetype(size)));
    const QByteArray written = FormatBookmarks(records);
    const QVector<BookmarkRecord> again = ParseBookmarks(written);
    if (again.size() != records.size() || FormatBookmarks(again) != written) {
        std::abort();
    }
    return 0;
}
