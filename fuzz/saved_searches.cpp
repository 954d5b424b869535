// SPDX-License-Identifier: GPL-3.0-or-later
// The saved-search file reader on any bytes: never crashes, and no entry is empty, starts with
// an apostrophe or holds a line break.

#include "search/SavedSearches.h"

#include <cstdint>
#include <cstdlib>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const QStringList entries = ParseSavedSearches(
        QByteArray(reinterpret_cast<const char*>(data), static_cast<qsizetype>(size)));
    for (const QString& e : entries) {
        if (e.isEmpty() || e.startsWith(QLatin1Char('\'')) || e.contains(QLatin1Char('\r')) ||
            e.contains(QLatin1Char('\n'))) {
            std::abort();
        }
    }
    return 0;
}
