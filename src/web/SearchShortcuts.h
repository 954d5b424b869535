// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QString>

// A two-letter code of the Open URL dialog and the query address it stands for.
struct SearchShortcut {
    const char* code;
    const char* host;
    const char* pathAndQuery;  // follows the host; the search words follow it
    const char* suffix;        // follows the words; empty when none
};

// The entry of a code (any case); null when the code is not in the table.
const SearchShortcut* FindSearchShortcut(const QString& code);
// The words split at blanks (runs count once), "+" and "?" encoded, each appended to `start`
// followed by "+", then the last character dropped: "a  b+" gives start + "a+b%2B".
QString EncodeQuery(const QString& words, const QString& start);
// "http://", the host, the path and query, the encoded words and the suffix.
QString SearchShortcutAddress(const SearchShortcut& shortcut, const QString& words);
