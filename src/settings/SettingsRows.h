// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "settings/Settings.h"

#include <QLocale>
#include <QString>

// The 90 numbered rows every stored settings record has, and the text form of each row.

enum class RowKind { Empty, Int16, Int32, Float, Text, Bool, PauseEntry };

struct RowInfo {
    RowKind kind = RowKind::Empty;
    int Settings::*intField = nullptr;
    float Settings::*floatField = nullptr;
    QString Settings::*textField = nullptr;
    bool Settings::*boolField = nullptr;
    int pauseEntry = 0;  // for PauseEntry rows: row 30 + n holds entry n
};

// Row 1..90; any other number gives an Empty row.
RowInfo SettingsRow(int row);

// The row's text as the settings file stores it. Numbers with a decimal part use the decimal
// separator of `numbers`.
QString RowText(const Settings& settings, int row, const QLocale& numbers);

// Converts `text` to the row's type and stores it. Returns false, changing nothing, when the text
// does not convert (or is out of range for a 16-bit row). Empty rows accept anything.
bool SetRowFromText(Settings& settings, int row, const QString& text, const QLocale& numbers);

// The range the program's own controls give the number in `row`: the Options dialog, the font
// dialog, the keys, a text area drawn inside the window, a window no larger than a window can be.
// False for rows without one: texts, truths, and the switches and choices, which are tested
// where they are used and never reach arithmetic.
bool RowLimits(int row, double& lo, double& hi);
// Brings the number in `row` into its range, so that nothing past what the controls can give
// reaches the code that uses it. Every value that comes from outside (a settings slot, an export
// file, the driver) passes through here as it is taken.
void ClampRow(Settings& settings, int row);
// The same for every row.
void ClampSettings(Settings& settings);

// Conversions in the forms the settings rows use.
bool ParseWholeNumber(const QString& text, const QLocale& numbers, qint64& out);
bool ParseDecimal(const QString& text, const QLocale& numbers, double& out);
bool ParseTruth(const QString& text, bool& out);
QString DecimalText(double value, const QLocale& numbers);
QString SingleText(float value, const QLocale& numbers);
