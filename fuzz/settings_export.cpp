// SPDX-License-Identifier: GPL-3.0-or-later
// Feeds arbitrary bytes to the reader of settings exports and checks what it promises: at most
// the items asked for, and finite numbers only.

#include "settings/SettingsExport.h"

#include <cmath>
#include <cstdint>
#include <cstdlib>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const QByteArray bytes(reinterpret_cast<const char*>(data), static_cast<qsizetype>(size));
    const QList<ExportItem> items = ParseExportItems(bytes, 90);
    if (items.size() > 90) {
        std::abort();
    }
    for (const ExportItem& item : items) {
        if (item.kind == ExportItem::Kind::Number && !std::isfinite(item.number)) {
            std::abort();
        }
    }
    return 0;
}
