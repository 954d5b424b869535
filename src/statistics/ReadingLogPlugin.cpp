// SPDX-License-Identifier: GPL-3.0-or-later
// The reading log for the script driver, loaded at the first run that ends.
#include "statistics/ReadingLog.h"
#include "statistics/ReadingLogPart.h"

extern "C" __attribute__((visibility("default"))) const void* LexiglideReadingLogTable() {
    static const ReadingLogTable table{
        [](const QString& path) -> RunLog* { return new ReadingLog(path); },
    };
    return &table;
}
