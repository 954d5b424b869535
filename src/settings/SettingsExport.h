// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QByteArray>
#include <QList>
#include <QString>

struct AppState;

// A settings export (".set") holds one record of 90 typed items on one line: texts in double
// quotes, whole and decimal numbers (always with a period), #TRUE# and #FALSE#, and empty items.
// Besides the settings it names the text being read and the place in it.

struct ExportItem {
    enum class Kind { Empty, Text, Number, Bool };
    Kind kind = Kind::Empty;
    QString text;
    double number = 0;
    bool truth = false;

    // An empty item and an empty text count alike.
    bool IsEmptyText() const {
        return kind == Kind::Empty || (kind == Kind::Text && text.isEmpty());
    }
};

// The items of an export file, at most `maxItems`, in file order. Commas and line ends both end
// an item. Never fails: damaged input gives fewer or other items.
QList<ExportItem> ParseExportItems(const QByteArray& bytes, int maxItems = 90);
// The record of the live settings, the current window placement and the current text's place,
// in UTF-8, ended by CR LF.
QByteArray ExportRecordBytes(AppState& app);

// "Export Settings...": asks for a file name and writes the record, replacing the file. A failed
// write leaves an existing file as it was and tells the reader why.
void ExportSettings(AppState& app);
// Opens the text an imported file names; its path, archive and place are in the session by then.
// Opening texts belongs to the sources above this folder, so the importer is handed it.
using TextOpener = void (*)(AppState& app);
// Imports the settings export file at currentFilePath: the settings, then, unless a text is
// being read, the text it names at its place (through `openText`), then the settings that apply
// to the text once it is open.
void ImportSettings(AppState& app, TextOpener openText);
