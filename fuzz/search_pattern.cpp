// SPDX-License-Identifier: GPL-3.0-or-later
// Random search texts over random texts: the wildcard translation and every step of a walk
// through the text end in order, each match lies where a step may find one, and the walk ends.

#include "base/TextCodec.h"
#include "search/Pattern.h"

#include <cstdint>
#include <cstdlib>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size < 1) {
        return 0;
    }
    const uint8_t flags = data[0];
    const QByteArray rest(reinterpret_cast<const char*>(data + 1),
                          static_cast<qsizetype>(size - 1));
    const qsizetype split = rest.indexOf('\0');
    const QString search = DecodeFileBytes(split < 0 ? rest : rest.left(split));
    const QString text = split < 0 ? QString() : DecodeFileBytes(rest.mid(split + 1));

    const QString pattern = WildcardsToPattern(search);
    if (!pattern.startsWith(QLatin1String("\\W")) || !pattern.endsWith(QLatin1String("\\W"))) {
        std::abort();
    }
    Matcher matcher;
    matcher.reportFailure = [] {};
    const auto cs = (flags & 1) != 0 ? Qt::CaseSensitive : Qt::CaseInsensitive;
    const bool wildcardsOff = (flags & 2) != 0;
    int start = 1;
    for (qsizetype steps = 0;; ++steps) {
        if (steps > text.size() + 1) {
            std::abort();  // every step moves on, so the walk must have ended
        }
        const int a = matcher.LocateMatch(text, search, start, cs, wildcardsOff);
        if (a == 0) {
            break;
        }
        // An empty match at the very end stands just past the text's end.
        if (a < start || a > text.size() + 2) {
            std::abort();
        }
        start = a + 1;
    }
    return 0;
}
