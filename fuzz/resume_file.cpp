// SPDX-License-Identifier: GPL-3.0-or-later
// Feeds arbitrary bytes to the reader of the resume table and checks what it promises: at most
// the table's size, no entry that points past its text, and a written table that reads back alike.

#include "engine/Resume.h"

#include <cstdint>
#include <cstdlib>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const QByteArray bytes(reinterpret_cast<const char*>(data), static_cast<qsizetype>(size));
    const QVector<ResumeEntry> entries = ParseResumeFile(bytes);
    if (entries.size() > ResumeTable::kMaxEntries) {
        std::abort();
    }
    for (const ResumeEntry& e : entries) {
        if (e.key.isEmpty() || e.position < 0 || e.position > e.length) {
            std::abort();
        }
    }
    const QVector<ResumeEntry> again = ParseResumeFile(ResumeFileBytes(entries));
    if (again.size() != entries.size()) {
        std::abort();
    }
    for (qsizetype i = 0; i < again.size(); ++i) {
        if (again[i].key != entries[i].key || again[i].position != entries[i].position ||
            again[i].length != entries[i].length || again[i].mode != entries[i].mode) {
            std::abort();
        }
    }
    return 0;
}
