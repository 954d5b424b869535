// SPDX-License-Identifier: GPL-3.0-or-later
#include "settings/UiTextTable.h"

#include "AppState.h"
#include "base/FileAccess.h"
#include "base/TextCodec.h"

#include <QFile>

// Fills the table of numbered interface texts in two layers: built-in English for part of the
// range, then the lines of language.txt over it, where line n becomes entry n. LoadUiTextTable
// drives the whole sequence: it stores the built-in texts, has ReadUiTextFile read the bytes and
// FillUiTextTable split them, and sets uiTextLoaded once that has succeeded. Loaded() depends on
// that flag to choose between an entry and a window's own text. Extension() covers entries from
// 144 on that a language file leaves empty, using a separate English-only table.
void UiTextTable::StoreBuiltInTexts() {
    // Position alone gives each text its number: the first element is entry 81 and the last is
    // 148. A new text goes at the end, since one inserted in the middle would shift all that
    // follow it. A nullptr keeps the place of a number that has no built-in text.
    static const char* const kBuiltIn[] = {
        "Finished",                                                   // 81
        "Typing",                                                     // 82
        "Clipboard Text",                                             // 83
        "Dropped Text",                                               // 84
        "Couldn't Open",                                              // 85
        "There's no text on the clipboard",                           // 86
        "Loading File",                                               // 87
        "Save File",                                                  // 88
        nullptr,                                                      // 89
        nullptr,                                                      // 90
        nullptr,                                                      // 91
        "Nothing to bookmark",                                        // 92
        "This is a header. Nothing is bookmarked here.",              // 93
        "Problem with bookmark. Lexiglide.bkm is probably corrupt.",  // 94
        "Do you want to save changes?",                               // 95
        "Note",                                                       // 96
        nullptr,                                                      // 97
        "Pages",                                                      // 98
        "Characters",                                                 // 99
        "Font",                                                       // 100
        "Fontsize",                                                   // 101
        "Send To Printer?",                                           // 102
        "Preparing to Print",                                         // 103
        "Phonetic Pronunciations",                                    // 104
        nullptr,                                                      // 105
        "caused a problem",                                           // 106
        "Print...",                                                   // 107
        "Slow Speaking",                                              // 108
        nullptr,                                                      // 109
        "Edit",                                                       // 110
        "Load Clipboard Text",                                        // 111
        "Edit Text...",                                               // 112
        "Text is too long for the editor",                            // 113
        "Do you want to save typed text?",                            // 114
        "Commit changes to main window?",                             // 115
        "One Word Per Line, Centered",                                // 116
        "One Word Per Line, Left-Justified",                          // 117
        "Flash Words",                                                // 118
        "Process Tildes",                                             // 119
        "Blank Time",                                                 // 120
        "Wildcards",                                                  // 121
        "matches a single character",                                 // 122
        "matches zero or more characters",                            // 123
        "combines searches",                                          // 124
        "matches a single vowel",                                     // 125
        "matches a single consonent",                                 // 126
        "Load all matches",                                           // 127
        "Copy Full Text To Clipboard",                                // 128
        "matches the inside of ( )",                                  // 129
        "Turn off wildcards",                                         // 130
        "Drop Down List",                                             // 131
        "Error Saving: Lexiglide.bkm may be read-only",               // 132
        "Search Results",                                             // 133
        "search subtraction",                                         // 134
        "Order of Appearance",                                        // 135
        "Alphabetical Order",                                         // 136
        "Right to Left Alphabetical Order",                           // 137
        "Word Length",                                                // 138
        "Frequency of Appearance",                                    // 139
        "One Word Per Line, Right-Justified",                         // 140
        "Hi-lite Text",                                               // 141
        "(* hi-lites all letters)",                                   // 142
        "Hi-lite",                                                    // 143
        // The program's additions.
        "Right-click or press / for the menu; Ctrl+V reads the text on the clipboard",  // 144
        "Password for",                                                                 // 145
        "the clipboard text",                                                           // 146
        "the dropped text",                                                             // 147
        "Statistics...",                                                                // 148
    };
    int n = 81;
    for (const char* text : kBuiltIn) {
        // A nullptr row leaves its entry as it was, so entry 89, for example, stays empty in a new
        // table.
        if (text != nullptr) {
            entry[static_cast<size_t>(n)] = QString::fromUtf8(text);
        }
        // Counts nullptr rows too; otherwise "Nothing to bookmark" would land in 89 instead of 92.
        ++n;
    }
}

QString UiTextTable::Extension(UiText n) const {
    // Entries below 144 come back as they are, even when empty; only the later ones go on to the
    // English fallback.
    if (!Text(n).isEmpty() || n < UiText::StartHint) {
        return Text(n);
    }
    // Built once, on the first call that needs it, and never filled from a file, so a blank line
    // in language.txt cannot reach the fallback.
    static const UiTextTable kEnglish = [] {
        UiTextTable table;
        table.StoreBuiltInTexts();
        return table;
    }();
    return kEnglish.Text(n);
}

// Splits the decoded text into lines and stores them from entry 1 up. Returns false at a 151st
// line. A shorter file is accepted and leaves the entries past its last line untouched: with 100
// lines, 101 and up keep what they held.
bool FillUiTextTable(UiTextTable& table, const QByteArray& bytes) {
    const QString text = DecodeFileBytes(bytes);
    // A line ends at CR LF or at a lone CR; a lone LF is part of the line.
    int n = 0;
    qsizetype start = 0;
    const qsizetype length = text.size();
    while (start < length) {
        qsizetype end = text.indexOf(QLatin1Char('\r'), start);
        // The last line may lack a CR; it then runs to the end of the text.
        if (end < 0) {
            end = length;
        }
        // Counts before storing, so the first line goes to entry 1 and n stays within the array's
        // last index, 150.
        if (++n > 150) {
            return false;
        }
        // A blank line is stored as an empty text and replaces the built-in one, which keeps later
        // lines at their own numbers.
        table.entry[static_cast<size_t>(n)] = text.mid(start, end - start);
        start = end + 1;
        // Skips the LF of a CR LF pair. In "A\r\nB" the first CR is at 1, start becomes 2 and then
        // 3, and entry 2 is "B". The bounds test matters when a CR is the last character: there is
        // no next character to look at, and no extra line is counted.
        if (end < length && start < length && text[start] == QLatin1Char('\n')) {
            ++start;
        }
    }
    return true;
}

bool ReadUiTextFile(UiTextTable& table, const QString& path) {
    // 150 lines never come near a mebibyte; anything larger, or anything but a regular file, is
    // a damaged file and the built-in texts stay.
    constexpr qint64 kMaxLanguageFileBytes = 1024 * 1024;
    const FileBytes loaded = ReadRegularFile(path, kMaxLanguageFileBytes);
    // The table is touched only after a successful read, because && skips the filling otherwise.
    return loaded.status == FileReadStatus::Read && FillUiTextTable(table, loaded.bytes);
}

void LoadUiTextTable(AppState& app) {
    UiTextTable& table = app.uiText;
    // Must come before the file is read: stored afterwards, the English texts would overwrite the
    // translated ones.
    table.StoreBuiltInTexts();
    // Cleared first, so that after a failed load Loaded() gives each window its own text, even if
    // an earlier load had succeeded.
    table.uiTextLoaded = false;
    if (!ReadUiTextFile(table, app.ProgramFile(QStringLiteral("language.txt")))) {
        return;
    }
    // Reached only with a file that was read in full; otherwise the caption, its base text and
    // both slot prefixes keep their previous values.
    app.session.titleBase = table.Text(UiText::Title);
    app.surface().SetCaption(app.session.titleBase);
    table.savePrefix = table.Text(UiText::SaveSlotPrefix);
    table.loadPrefix = table.Text(UiText::LoadSlotPrefix);
    table.uiTextLoaded = true;
}
