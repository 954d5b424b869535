// SPDX-License-Identifier: GPL-3.0-or-later
#include "settings/SettingsRows.h"

#include <algorithm>
#include <cmath>

// Ties the numbered rows of a settings record to the fields of Settings and converts each field to
// and from its text. SettingsRow is the single map from row number to field, and RowText,
// SetRowFromText and ClampRow all go through it, so a new row starts there. SetRowFromText checks
// only what the field's type can hold; the narrower ranges in RowLimits take effect when ClampRow
// runs afterwards, as ApplySlot does for each row it applies. Decimals follow the locale passed in
// when written, and reading falls back to the C locale.
PauseMultiplierTable PauseMultiplierTable::Defaults() {
    PauseMultiplierTable t;
    // The index is the length that ForLength looks up: length 4 gives 1, length 5 gives 1.1, and
    // 14 to 21 give 2.
    const double start[24] = {1,   1,   1, 1, 1, 1.1, 1.2, 1.3, 1.4, 1.5, 1.6, 1.7,
                              1.8, 1.9, 2, 2, 2, 2,   2,   2,   2,   2,   3,   3};
    for (int i = 0; i < 24; ++i) {
        t.entry[i] = start[i];
    }
    return t;
}

// Negative lengths use entry 0 and lengths above 21 share entry 21, so a length of 40 pauses like
// one of 21. Entries 22 and 23 have rows in the file but are not returned here.
double PauseMultiplierTable::ForLength(int length) const {
    if (length < 0) {
        length = 0;
    }
    return entry[length > 21 ? 21 : length];
}

// Returns the row's kind with a member pointer to its field, so callers can read or write any row
// without a switch of their own. Rows with no case, such as 15 and 22, return r as it was
// constructed.
RowInfo SettingsRow(int row) {
    RowInfo r;
    // Int16 and Int32 rows both live in int fields; the kind matters for the range SetRowFromText
    // accepts, not for storage.
    auto i16 = [&](int Settings::*f) { r.kind = RowKind::Int16, r.intField = f; };
    auto i32 = [&](int Settings::*f) { r.kind = RowKind::Int32, r.intField = f; };
    auto flt = [&](float Settings::*f) { r.kind = RowKind::Float, r.floatField = f; };
    auto txt = [&](QString Settings::*f) { r.kind = RowKind::Text, r.textField = f; };
    auto bln = [&](bool Settings::*f) { r.kind = RowKind::Bool, r.boolField = f; };
    if (row >= 31 && row <= 53) {
        r.kind = RowKind::PauseEntry;
        // Row 31 is entry 1 and row 53 is entry 23. Entry 0 has no row, so it is neither saved nor
        // loaded.
        r.pauseEntry = row - 30;
        return r;
    }
    switch (row) {
        case 1: i32(&Settings::backColor); break;
        case 2: i32(&Settings::textColor); break;
        case 3: i16(&Settings::displayTime); break;
        case 4: i16(&Settings::mode); break;
        case 5: i16(&Settings::fontSize); break;
        case 6: txt(&Settings::fontName); break;
        case 7: i16(&Settings::reservedValue); break;
        case 8: i16(&Settings::groupLength); break;
        case 9: i16(&Settings::windowState); break;
        case 10: flt(&Settings::windowTop); break;
        case 11: flt(&Settings::windowLeft); break;
        case 12: flt(&Settings::windowHeight); break;
        case 13: flt(&Settings::windowWidth); break;
        case 14: i16(&Settings::cycleContinuously); break;
        case 16: txt(&Settings::slotName); break;
        case 17: txt(&Settings::textFilePath); break;
        case 18: i32(&Settings::textPosition); break;
        case 19: bln(&Settings::flashCardWrapped); break;
        case 20: i16(&Settings::emptyClipboardOnExit); break;
        case 21: txt(&Settings::textArchivePath); break;
        case 23: i32(&Settings::fillWindowStep); break;
        case 24: i16(&Settings::useTextToSpeech); break;
        case 25: i16(&Settings::doNotShowLinks); break;
        case 26: i16(&Settings::sendLowerCaseToTts); break;
        case 27: i16(&Settings::teletypeByLetter); break;
        case 28: i16(&Settings::teletypeByWord); break;
        case 29: i16(&Settings::voiceIndex); break;
        case 30: i16(&Settings::observeNewLines); break;
        case 54: i16(&Settings::showPauseLength); break;
        case 55: txt(&Settings::lastFolder); break;
        case 56: i16(&Settings::autoScrollTime); break;
        case 57: txt(&Settings::printFontName); break;
        case 58: i16(&Settings::printFontSize); break;
        case 59: i16(&Settings::phoneticPronunciations); break;
        case 60: i16(&Settings::debugPronunciations); break;
        case 61: i16(&Settings::slowSpeaking); break;
        case 62: i32(&Settings::textAreaBottom); break;
        case 63: i32(&Settings::textAreaLeft); break;
        case 64: i32(&Settings::textAreaRight); break;
        case 65: i32(&Settings::textAreaTop); break;
        case 66: bln(&Settings::useTextArea); break;
        case 67: i16(&Settings::oneWordPerLineCentered); break;
        case 68: i16(&Settings::oneWordPerLineLeft); break;
        case 69: i16(&Settings::flashWords); break;
        case 70: i16(&Settings::processTildes); break;
        case 71: i16(&Settings::blankTime); break;
        case 72: i16(&Settings::searchLoadAllMatches); break;
        case 73: i16(&Settings::searchResultOrder); break;
        case 74: i16(&Settings::oneWordPerLineRight); break;
        case 75: txt(&Settings::searchMatchCase); break;
        default: break;
    }
    return r;
}

// Returns false and leaves lo and hi alone for a row without limits of its own; such a row is
// bounded by its type alone.
bool RowLimits(int row, double& lo, double& hi) {
    // A window is at most 16777215 pixels each way, 15 twips each.
    constexpr double kLargestWindow = 16777215;
    // 16777215 * 15 = 251658225, for the placement rows 10 to 13. The text area rows 62 to 65 take
    // the limit without the factor.
    constexpr double kLargestWindowTwips = kLargestWindow * 15;
    struct Limits {
        int row;
        double lo;
        double hi;
    };
    static constexpr Limits kLimits[] = {
        {1, 0, 0xFFFFFF},  // colours
        {2, 0, 0xFFFFFF},
        {3, 0, 5000},  // the Options dialog's display time
        {4, static_cast<int>(ReadingMode::OneWord), static_cast<int>(ReadingMode::TypeYourOwn)},
        // The keys make the font larger than the font dialog's 72, up to what the row holds.
        {5, 1, 32767},
        {8, 1, 50},  // the Up and Down keys
        {9, 0, 2},
        {10, -kLargestWindowTwips, kLargestWindowTwips},
        {11, -kLargestWindowTwips, kLargestWindowTwips},
        {12, 0, kLargestWindowTwips},
        {13, 0, kLargestWindowTwips},
        {18, 0, INT32_MAX},  // a position in a text
        {23, 1, 9},          // the fill-window dialog's steps
        {56, 0, 8000},       // the Options dialog's auto-scroll time
        {58, 1, 32767},      // the printing font, as the display font
        // The text area is drawn inside the window.
        {62, 0, kLargestWindow},
        {63, 0, kLargestWindow},
        {64, 0, kLargestWindow},
        {65, 0, kLargestWindow},
        {71, 0, 32767},  // the Options dialog's blank time
    };
    for (const Limits& l : kLimits) {
        if (l.row == row) {
            lo = l.lo;
            hi = l.hi;
            return true;
        }
    }
    return false;
}

// Moves an outlying value to the nearest bound instead of rejecting it: a group length of 60
// becomes 50, a font size of 0 becomes 1.
void ClampRow(Settings& s, int row) {
    double lo = 0;
    double hi = 0;
    if (!RowLimits(row, lo, hi)) {
        return;
    }
    const RowInfo r = SettingsRow(row);
    if (r.intField != nullptr) {
        // A double holds every int exactly, so the round trip through it changes nothing within
        // the limits.
        s.*r.intField = static_cast<int>(std::clamp(double(s.*r.intField), lo, hi));
    } else if (r.floatField != nullptr) {
        // A NaN compares false both ways and would stay: it becomes the low end.
        const float v = s.*r.floatField;
        s.*r.floatField = std::isnan(v) ? float(lo) : float(std::clamp(double(v), lo, hi));
    }
}

void ClampSettings(Settings& s) {
    for (int row = 1; row <= kSettingsRowCount; ++row) {
        ClampRow(s, row);
    }
}

QString DecimalText(double value, const QLocale& numbers) {
    QLocale plain = numbers;
    // Group separators must stay out, because ParseDecimal refuses them: "1,234.5" would not read
    // back.
    plain.setNumberOptions(QLocale::OmitGroupSeparator);
    // Writes the fewest digits that still read back as the same double, so 1.1 stays "1.1", or
    // "1,1" under a decimal-comma locale.
    return plain.toString(value, 'g', QLocale::FloatingPointShortest);
}

// Seven significant digits hide the noise of widening a float: 0.1f is 0.10000000149 as a double
// but is written as 0.1. Longer values are rounded, so 12345678 reads back as 12345680.
QString SingleText(float value, const QLocale& numbers) {
    QLocale plain = numbers;
    plain.setNumberOptions(QLocale::OmitGroupSeparator);
    return plain.toString(static_cast<double>(value), 'g', 7);
}

// The counterpart of SetRowFromText. Text comes back as stored, double quotes included; WriteSlot
// passes it through StorableItem before writing.
QString RowText(const Settings& s, int row, const QLocale& numbers) {
    const RowInfo r = SettingsRow(row);
    switch (r.kind) {
        case RowKind::Empty: return {};
        case RowKind::Int16:
        // Whole numbers are written the same way under every locale.
        case RowKind::Int32: return QString::number(s.*r.intField);
        case RowKind::Float: return SingleText(s.*r.floatField, numbers);
        case RowKind::Text: return s.*r.textField;
        case RowKind::Bool:
            return s.*r.boolField ? QStringLiteral("True") : QStringLiteral("False");
        case RowKind::PauseEntry:
            return DecimalText(s.pauseMultipliers.entry[r.pauseEntry], numbers);
    }
    return {};
}

// Tries the given locale, then the C locale. With a decimal comma, "1,5" reads at the first
// attempt and "1.5" at the second. On failure, empty text included, out keeps its value.
bool ParseDecimal(const QString& text, const QLocale& numbers, double& out) {
    const QString t = text.trimmed();
    if (t.isEmpty()) {
        return false;
    }
    // The program never writes group separators; accepting them would read a decimal point
    // as a thousands mark under a decimal-comma locale ("1.234" as 1234).
    QLocale strict = numbers;
    strict.setNumberOptions(QLocale::RejectGroupSeparator);
    bool ok = false;
    double v = strict.toDouble(t, &ok);
    if (!ok) {
        QLocale c = QLocale::c();  // a file written under another locale
        c.setNumberOptions(QLocale::RejectGroupSeparator);
        v = c.toDouble(t, &ok);
    }
    // Infinity and NaN count as failures, so callers receive finite values only.
    if (!ok || !std::isfinite(v)) {
        return false;
    }
    out = v;
    return true;
}

// Accepts decimals and rounds them: "12.6" gives 13, "2.5" gives 2 and "3.5" gives 4. The bound
// lies just under the largest qint64, which keeps the cast defined.
bool ParseWholeNumber(const QString& text, const QLocale& numbers, qint64& out) {
    double v = 0;
    if (!ParseDecimal(text, numbers, v) || std::fabs(v) > 9.2e18) {
        return false;
    }
    out = static_cast<qint64>(std::nearbyint(v));  // halves to even
    return true;
}

// Takes True and False in any letter case, or a number, where nonzero is true: "-1" is true, while
// "0.4" rounds to 0 and is false. Other text, empty text included, fails and leaves out alone.
bool ParseTruth(const QString& text, bool& out) {
    const QString t = text.trimmed();
    if (t.compare(QLatin1String("True"), Qt::CaseInsensitive) == 0) {
        out = true;
        return true;
    }
    if (t.compare(QLatin1String("False"), Qt::CaseInsensitive) == 0) {
        out = false;
        return true;
    }
    qint64 n = 0;
    if (ParseWholeNumber(t, QLocale::c(), n)) {
        out = n != 0;
        return true;
    }
    return false;
}

// On false the field keeps its old value. Success means only that the value fits the type, so
// ClampRow has to follow.
bool SetRowFromText(Settings& s, int row, const QString& text, const QLocale& numbers) {
    const RowInfo r = SettingsRow(row);
    switch (r.kind) {
        // A row without a field accepts any text and stores nothing, so it does not count as a
        // failed conversion.
        case RowKind::Empty: return true;
        case RowKind::Int16:
        case RowKind::Int32: {
            qint64 n = 0;
            if (!ParseWholeNumber(text, numbers, n)) {
                return false;
            }
            // For the font size in row 5, "40000" is refused here, while "0" passes and ClampRow
            // then raises it to 1.
            const qint64 lo = r.kind == RowKind::Int16 ? -32768 : INT32_MIN;
            const qint64 hi = r.kind == RowKind::Int16 ? 32767 : INT32_MAX;
            if (n < lo || n > hi) {
                return false;
            }
            s.*r.intField = static_cast<int>(n);
            return true;
        }
        case RowKind::Float: {
            double v = 0;
            // The bound is just below the largest float, so the narrowing cast stays in range.
            if (!ParseDecimal(text, numbers, v) || std::fabs(v) > 3.4e38) {
                return false;
            }
            s.*r.floatField = static_cast<float>(v);
            return true;
        }
        // Taken untrimmed, and empty text is a value too, so text rows cannot fail.
        case RowKind::Text: s.*r.textField = text; return true;
        case RowKind::Bool: {
            bool b = false;
            if (!ParseTruth(text, b)) {
                return false;
            }
            s.*r.boolField = b;
            return true;
        }
        case RowKind::PauseEntry: {
            double v = 0;
            if (!ParseDecimal(text, numbers, v)) {
                return false;
            }
            s.pauseMultipliers.entry[r.pauseEntry] = v;
            return true;
        }
    }
    return false;
}
