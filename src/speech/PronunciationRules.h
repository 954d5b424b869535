// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "speech/SpeechState.h"

#include <QByteArray>
#include <QString>
#include <QVector>

#include <optional>

struct AppState;

// The rules in the bytes of a phonetics.txt, or nothing when it holds more than 150 rules.
std::optional<QVector<PronunciationRule>> ParsePronunciationRules(const QByteArray& bytes);

// One rule applied to every match in `text`; nothing when the pattern is invalid, the engine
// gave up on it (its match limit) or the result would grow past a sane size.
std::optional<QString> ApplyRule(const PronunciationRule& rule, bool ignoreCase,
                                 const QString& text);

struct RuleRun {
    QString text;     // as the rules before a failing one left it
    int failed = -1;  // index of the failing rule, or -1
};
// The rules in order, each on the result of the one before, until an empty pattern or a failure.
RuleRun ApplyRules(const QVector<PronunciationRule>& rules, bool ignoreCase, const QString& text);

// The regular-expression engine's name and version, empty when it cannot be used.
QString RegexEngineVersion();

// Reads phonetics.txt from the program's folder (start-up and refresh).
void LoadPronunciationRules(AppState& app);
// Empties the table and reads the file again.
void RefreshPronunciationRules(AppState& app);
// Rewrites a text about to be spoken.
QString ApplyPronunciationRules(AppState& app, const QString& text);
