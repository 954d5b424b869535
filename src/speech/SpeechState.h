// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QString>
#include <QVector>

struct PronunciationRule {
    QString pattern;
    QString replacement;
};

// Up to 150 rules from phonetics.txt, in file order.
struct PronunciationRuleTable {
    QVector<PronunciationRule> rules;
    bool rulesLoaded = false;
    QString scriptEngineVersion;
};

constexpr int kMaxPronunciationRules = 150;
