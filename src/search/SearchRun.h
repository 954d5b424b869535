// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "search/Pattern.h"

#include <QString>
#include <QStringList>
#include <QVector>

#include <functional>

struct AppState;

// What a search run reads from and does to the Find dialog.
class SearchDialog {
public:
    virtual ~SearchDialog() = default;
    virtual QString SearchBoxText() const = 0;
    virtual bool MatchCase() const = 0;
    virtual bool WildcardsOff() const = 0;
    virtual bool LoadAllMatches() const = 0;
    // The selected sort option, 1 to 5.
    virtual int ResultOrder() const = 0;
    virtual void SetPrompt(const QString& text) = 0;
    virtual void SetSearchEnabled(bool enabled) = 0;
    virtual void SetBusy(bool busy) = 0;
    // Top edge at three quarters of the screen height, out of the reading area's way.
    virtual void MoveOutOfTheWay() = 0;
    // Hidden while the engine's failure message is shown, then shown again.
    virtual void SetHidden(bool hidden) = 0;
    virtual void CloseDialog() = 0;
};

// The Find dialog's search state.
struct SearchState {
    QString searchText;
    QString subtractionText;
    int startPosition = 1;
    Qt::CaseSensitivity compareMode = Qt::CaseInsensitive;
    bool cancelRequested = false;
    QString matchedWord;
    bool running = false;
    Matcher matcher;  // holds regexEngineAvailable
    // The run has said that part of the text was too complex to search.
    bool toldTooComplex = false;
};

enum class RunKind { FindNext, Collect };

// One search step. Returns false when nothing more was found (startPosition is back at 1).
bool FindNext(AppState& app, SearchState& state, SearchDialog& dialog, RunKind kind);
// The Search button.
void SearchClick(AppState& app, SearchState& state, SearchDialog& dialog);

// Punctuation taken out of a collected word.
QString StripCollectedWord(const QString& word);
// Puts collected words in a result order (1 to 5) over `text`; the order is stable. `keepGoing`
// is asked every few milliseconds and ends the work (returning false) when it says no.
bool OrderMatches(QStringList& words, int order, const QString& text,
                  const std::function<bool()>& keepGoing);
// For each word, the places of the text where a blank, the word and a blank stand (case
// ignored, neighbours sharing their blank, line feeds and . , ? ! ; " counted as blanks).
bool CountOccurrences(const QStringList& words, const QString& text, QVector<int>& counts,
                      const std::function<bool()>& keepGoing);

// The Find command of the menu and the Q key.
void FindCommand(AppState& app);
