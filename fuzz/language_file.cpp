// SPDX-License-Identifier: GPL-3.0-or-later
// The language file reader on any bytes: never crashes, never fills more than 150 entries.

#include "settings/UiTextTable.h"

#include <cstdint>
#include <cstdlib>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    UiTextTable table;
    table.StoreBuiltInTexts();
    const bool accepted =
        FillUiTextTable(table, QByteArray(reinterpret_cast<const char*>(data), qsizetype(size)));
    for (int n = 1; n <= 150; ++n) {
        if (table.entry[size_t(n)].contains(QLatin1Char('\r'))) {
            std::abort();  // a CR always ends a line
        }
    }
    (void)accepted;
    return 0;
}
