// SPDX-License-Identifier: GPL-3.0-or-later
// The pronunciation rule file reader and the rules applied to a spoken text.
// Input: one byte of switches, then the bytes of phonetics.txt, a NUL, and the text to speak.

#include "speech/PronunciationRules.h"

#include <QByteArray>
#include <QString>

#include <cstddef>
#include <cstdint>
#include <cstdlib>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    if (size == 0) {
        return 0;
    }
    const bool ignoreCase = (data[0] & 1) != 0;
    const QByteArray rest(reinterpret_cast<const char*>(data + 1), qsizetype(size - 1));
    const qsizetype split = rest.indexOf('\0');
    const QByteArray file = split < 0 ? rest : rest.left(split);
    const QString text =
        split < 0 ? QStringLiteral("the text to speak") : QString::fromUtf8(rest.mid(split + 1));

    const std::optional<QVector<PronunciationRule>> rules = ParsePronunciationRules(file);
    if (!rules) {
        return 0;
    }
    if (rules->size() > kMaxPronunciationRules) {
        std::abort();
    }
    for (const PronunciationRule& rule : *rules) {
        // Every rule has a pattern without a space and a replacement.
        if (rule.pattern.isEmpty() || rule.pattern.contains(QLatin1Char(' ')) ||
            rule.replacement.isEmpty() || rule.replacement.startsWith(QLatin1Char(' '))) {
            std::abort();
        }
    }
    const RuleRun run = ApplyRules(*rules, ignoreCase, QLatin1Char(' ') + text);
    if (run.failed >= int(rules->size())) {
        std::abort();
    }
    return 0;
}
