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

// Conversions in the forms the settings rows use.
bool ParseWholeNumber(const QString& text, const QLocale& numbers, qint64& out);
bool ParseDecimal(const QString& text, const QLocale& numbers, double& out);
bool ParseTruth(const QString& text, bool& out);
QString DecimalText(double value, const QLocale& numbers);
QString SingleText(float value, const QLocale& numbers);
