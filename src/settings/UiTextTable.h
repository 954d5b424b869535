// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QByteArray>
#include <QString>

#include <array>

struct AppState;

// The 150 numbered captions and messages; entries 81..147 have built-in English texts and
// language.txt can replace all of them. Entries 144..147 are texts of the program's own
// additions: the start hint (144) and the pass-phrase window's "Password for" (145) followed by
// a file name, "the clipboard text" (146) or "the dropped text" (147).
struct UiTextTable {
    std::array<QString, 151> entry;  // 1..150; 0 is never used
    bool uiTextLoaded = false;
    QString savePrefix;
    QString loadPrefix;

    const QString& Text(int n) const { return entry[static_cast<size_t>(n)]; }
    // The entry when language.txt was read, otherwise the window's own text.
    QString Loaded(int n, const QString& own) const { return uiTextLoaded ? Text(n) : own; }
    void StoreBuiltInTexts();
    // An entry of the additions (144 on): its text, or the English one when the language file
    // leaves it empty, as a file written before the entry existed does.
    QString Extension(int n) const;
};

// Puts the lines of a language file into entries 1, 2, ...; false when there are more than 150.
bool FillUiTextTable(UiTextTable& table, const QByteArray& bytes);
// Reads language.txt from the program's folder into the table. Returns false when the file could
// not be opened or had more than 150 lines (uiTextLoaded stays false).
bool ReadUiTextFile(UiTextTable& table, const QString& path);

// Start-up's last step: built-in texts, then language.txt; sets titleBase from entry 1.
void LoadUiTextTable(AppState& app);
