#pragma once

#include <QString>
#include <QVector>

struct AppState;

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

// Reads phonetics.txt from the program's folder (start-up and refresh).
void LoadPronunciationRules(AppState& app);
// Rewrites a text about to be spoken.
QString ApplyPronunciationRules(AppState& app, const QString& text);
