// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "settings/UiText.h"

#include <QByteArray>
#include <QString>

#include <array>

struct AppState;

// Puts the lines of a language file into entries 1, 2, ...; false when there are more than 150.
bool FillUiTextTable(UiTextTable& table, const QByteArray& bytes);
// Reads language.txt from the program's folder into the table. Returns false when the file could
// not be opened or had more than 150 lines (uiTextLoaded stays false).
bool ReadUiTextFile(UiTextTable& table, const QString& path);

// Start-up's last step: built-in texts, then language.txt; sets titleBase from entry 1.
void LoadUiTextTable(AppState& app);
