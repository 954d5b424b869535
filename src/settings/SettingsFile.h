// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "settings/SettingsState.h"

#include <QByteArray>
#include <QString>
#include <QStringList>

#include <optional>

struct AppState;

inline constexpr int kSlotCount = 5;
inline constexpr int kRecordItems = 90;
// A settings file larger than this is treated as unreadable rather than read into memory.
inline constexpr qint64 kMaxSettingsFileBytes = 64LL * 1024 * 1024;

// What a settings file holds: its items in file order (at most five records) and, after five
// complete records, the caption line.
struct SettingsFileText {
    QStringList items;
    std::optional<QString> caption;

    int CompleteRecords() const { return static_cast<int>(items.size()) / kRecordItems; }
};

// Reads the items of a settings file. Items are separated by commas and line ends alike; leading
// blanks are skipped; a quoted item runs to the next double quote, an unquoted one to the next
// comma or line end. Never fails: damaged input gives fewer items.
SettingsFileText ParseSettingsFile(const QByteArray& bytes);

// The whole file for the table's five slots and an optional caption line, in UTF-8 with CR LF
// line ends. Every item is written between double quotes.
QByteArray SettingsFileBytes(const SettingsTable& table, const QString& caption);

// The format has no escape for a double quote inside an item, so each one is written as an
// apostrophe; the text kept in memory is the one written, so it reads back unchanged.
QString StorableItem(const QString& text);

// The code names of slot 1..5's Save and Load menu items.
QString SaveItemName(int slot);
QString LoadItemName(int slot);
// The slot items' own captions, before a slot name or the language file changes them.
QString SaveItemCaption(int slot);
QString LoadItemCaption(int slot);

// Save the live settings into slot 1..5 of Lexiglide.ini, asking for the slot's name.
void SaveSlot(AppState& app, int slot);
// Apply slot 1..5 of Lexiglide.ini to the live settings.
void LoadSlot(AppState& app, int slot);
