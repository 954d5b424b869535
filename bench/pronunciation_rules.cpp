// SPDX-License-Identifier: GPL-3.0-or-later
// How long the pronunciation rules take on the texts that are spoken: a group of words and a
// whole page, with a full table of 150 word rules. Prints microseconds per spoken text.

#include "speech/PronunciationRules.h"

#include <QElapsedTimer>
#include <QString>

#include <cstdio>

namespace {

QVector<PronunciationRule> FullTable() {
    QVector<PronunciationRule> rules;
    for (int i = 0; i < kMaxPronunciationRules; ++i) {
        rules.append({QStringLiteral("\\bw%1(s?)\\b").arg(i), QStringLiteral("word%1$1").arg(i)});
    }
    return rules;
}

void Measure(const char* name, const QVector<PronunciationRule>& rules, const QString& text,
             int rounds) {
    QElapsedTimer timer;
    timer.start();
    qsizetype total = 0;
    for (int i = 0; i < rounds; ++i) {
        total += ApplyRules(rules, true, text).text.size();
    }
    const double micros = double(timer.nsecsElapsed()) / 1000.0 / rounds;
    std::printf("%-28s %8.1f us per text (%lld characters out)\n", name, micros,
                static_cast<long long>(total / rounds));
}

}  // namespace

int main() {
    const QVector<PronunciationRule> rules = FullTable();
    const QString group = QStringLiteral(" one: two: w7: three: w12s:");
    QString page = QStringLiteral(" ");
    for (int i = 0; i < 300; ++i) {
        page += QStringLiteral("w%1 text of a page, ").arg(i % 200);
    }
    Measure("150 rules, a group", rules, group, 200);
    Measure("150 rules, a 6000-char page", rules, page, 20);
    Measure("1 rule, a 6000-char page", rules.mid(0, 1), page, 200);
    return 0;
}
