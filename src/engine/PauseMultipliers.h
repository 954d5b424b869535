// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QChar>

struct Settings;

// How the presentations stretch displayTime by the pause multiplier table.

// A period, question mark, exclamation mark or double quote: entry 23.
bool IsSentenceEnd(QChar c);
// A comma, semicolon, closing parenthesis, colon or apostrophe: entry 22.
bool IsCommaClass(QChar c);
// A word ended by a separator (One Word; Page teletype by word): the sentence-end and comma
// classes by its last character, else displayTime + displayTime × entry L. Unrounded ms.
double WordTime(const Settings& settings, int length, QChar last);
// A group or a card: displayTime + displayTime × entry L, L counted up to 21. Unrounded ms.
double LengthTime(const Settings& settings, int length);
