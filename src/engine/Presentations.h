// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QString>

struct AppState;

// The five presentations. Each takes the text and the position by reference and moves the
// position as it goes, so the caller's variable always holds the current place. The page only
// reads its text: a non-const index into a text shared with its history entry would copy it.
void PresentOneWord(AppState& app, QString& text, int& position);
void PresentGroups(AppState& app, QString& text, int& position);
void PresentFlashCard(AppState& app, QString& text, int& position);
void PresentPage(AppState& app, const QString& text, int& position);
void AutoScrollPages(AppState& app);
void TeletypePages(AppState& app);
