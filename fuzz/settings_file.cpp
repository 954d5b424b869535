// SPDX-License-Identifier: GPL-3.0-or-later
// Feeds arbitrary bytes to the settings file reader and checks what it promises: at most five
// records, a caption only after five complete ones, and a written table that reads back alike.

#include "settings/SettingsFile.h"

#include <cstdint>
#include <cstdlib>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const QByteArray bytes(reinterpret_cast<const char*>(data), static_cast<qsizetype>(size));
    const SettingsFileText text = ParseSettingsFile(bytes);
    if (text.items.size() > kSlotCount * kRecordItems) {
        std::abort();
    }
    if (text.caption && text.CompleteRecords() != kSlotCount) {
        std::abort();
    }

    SettingsTable table;
    for (qsizetype i = 0; i < text.items.size(); ++i) {
        table.At(static_cast<int>(i / kRecordItems) + 1, static_cast<int>(i % kRecordItems) + 1) =
            StorableItem(text.items[i]);
    }
    const QString caption = text.caption ? StorableItem(*text.caption) : QString();
    const SettingsFileText again = ParseSettingsFile(SettingsFileBytes(table, caption));
    if (again.CompleteRecords() != kSlotCount) {
        std::abort();
    }
    for (qsizetype i = 0; i < again.items.size(); ++i) {
        const QString& cell = table.At(static_cast<int>(i / kRecordItems) + 1,
                                       static_cast<int>(i % kRecordItems) + 1);
        if (again.items[i] != cell) {
            std::abort();
        }
    }
    if (again.caption.value_or(QString()) != caption) {
        std::abort();
    }
    return 0;
}
