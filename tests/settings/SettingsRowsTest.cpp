// SPDX-License-Identifier: GPL-3.0-or-later
#include "settings/SettingsRows.h"

#include <gtest/gtest.h>

#include <functional>

namespace {

// Ties a row number to the field behind it: the change sets the field directly, and the texts say
// what the row must then read in each locale.
struct RowCase {
    int row;
    std::function<void(Settings&)> change;  // a value other than the default
    const char* textC;                      // its text in the C locale
    const char* textGerman;                 // its text with a decimal comma
};

// Colours are packed with red in the lowest byte: Rgb(255, 0, 17) is 255 + 17 * 65536 = 1114367.
// The float 12345.67f must come out as its short form, not with the digits of its exact binary
// value.
const RowCase kRowCases[] = {
    {1, [](Settings& s) { s.backColor = Rgb(255, 0, 17); }, "1114367", "1114367"},
    {3, [](Settings& s) { s.displayTime = -150; }, "-150", "-150"},
    {6, [](Settings& s) { s.fontName = QStringLiteral("DejaVu Sans, Bold"); }, "DejaVu Sans, Bold",
     "DejaVu Sans, Bold"},
    {10, [](Settings& s) { s.windowTop = 540.5f; }, "540.5", "540,5"},
    {13, [](Settings& s) { s.windowWidth = 12345.67f; }, "12345.67", "12345,67"},
    {18, [](Settings& s) { s.textPosition = 2000000000; }, "2000000000", "2000000000"},
    {19, [](Settings& s) { s.flashCardWrapped = true; }, "True", "True"},
    {23, [](Settings& s) { s.fillWindowStep = 9; }, "9", "9"},
    {31, [](Settings& s) { s.pauseMultipliers.entry[1] = 0.1; }, "0.1", "0,1"},
    {53, [](Settings& s) { s.pauseMultipliers.entry[23] = 7.5; }, "7.5", "7,5"},
    {55, [](Settings& s) { s.lastFolder = QStringLiteral("/home/reader/My Books"); },
     "/home/reader/My Books", "/home/reader/My Books"},
    {66, [](Settings& s) { s.useTextArea = true; }, "True", "True"},
    {75, [](Settings& s) { s.searchMatchCase = QStringLiteral("1"); }, "1", "1"},
};

TEST(SettingsRows, EveryKindOfRowWritesItsTextAndReadsItBack) {
    for (const QLocale& locale : {QLocale::c(), QLocale(QLocale::German)}) {
        const bool german = locale.language() == QLocale::German;
        for (const RowCase& c : kRowCases) {
            SCOPED_TRACE(testing::Message() << "row " << c.row << (german ? " german" : " C"));
            Settings changed;
            c.change(changed);
            const QString text = RowText(changed, c.row, locale);
            EXPECT_EQ(text, QString::fromUtf8(german ? c.textGerman : c.textC));
            Settings back;
            // Reading goes into a fresh record, so the text can match afterwards only if the row
            // was really set.
            ASSERT_TRUE(SetRowFromText(back, c.row, text, locale));
            EXPECT_EQ(RowText(back, c.row, locale), text);
            // A case that left the row at its default would pass even if reading did nothing.
            EXPECT_NE(RowText(Settings{}, c.row, locale), text) << "the case must change the row";
        }
    }
}

TEST(SettingsRows, DefaultRecordHasTheDocumentedTexts) {
    const Settings s;
    const QLocale c = QLocale::c();
    // With red in the lowest byte, 12615680 is 0xC08000: red 0, green 128, blue 192.
    EXPECT_EQ(RowText(s, 1, c), QStringLiteral("12615680"));
    EXPECT_EQ(RowText(s, 2, c), QStringLiteral("12632256"));
    EXPECT_EQ(RowText(s, 3, c), QStringLiteral("200"));
    EXPECT_EQ(RowText(s, 4, c), QStringLiteral("4"));
    // A whole number in a float row is written without a decimal point.
    EXPECT_EQ(RowText(s, 10, c), QStringLiteral("540"));
    EXPECT_EQ(RowText(s, 19, c), QStringLiteral("False"));
    const char* const pauses[23] = {"1",   "1",   "1",   "1",   "1.1", "1.2", "1.3", "1.4",
                                    "1.5", "1.6", "1.7", "1.8", "1.9", "2",   "2",   "2",
                                    "2",   "2",   "2",   "2",   "2",   "3",   "3"};
    for (int n = 1; n <= 23; ++n) {
        // Pause entry n lives in row 30 + n, so entries 1 to 23 take rows 31 to 53.
        EXPECT_EQ(RowText(s, 30 + n, c), QString::fromLatin1(pauses[n - 1])) << "entry " << n;
    }
    // These rows have no text in a default record.
    for (int row : {15, 22, 76, 90}) {
        EXPECT_EQ(RowText(s, row, c), QString()) << "row " << row;
    }
}

TEST(SettingsRows, TextsThatDoNotConvertChangeNothing) {
    struct Bad {
        int row;
        const char* text;
    };
    // Besides words and empty texts there are numbers too big for their row: 3000000000 is above
    // 2147483647, and 1e39 is above the largest float, about 3.4e38.
    const Bad cases[] = {{3, "fast"}, {3, "40000"}, {3, ""},   {1, "3000000000"}, {10, "1e39"},
                         {19, "Yes"}, {31, ""},     {31, "x"}, {66, "maybe"},     {8, "nan"}};
    for (const Bad& b : cases) {
        SCOPED_TRACE(testing::Message() << "row " << b.row << " '" << b.text << "'");
        Settings s;
        EXPECT_FALSE(SetRowFromText(s, b.row, QString::fromUtf8(b.text), QLocale::c()));
        // Compares the whole record, not just the row that was addressed, so a stray write to
        // another row shows too.
        for (int row = 1; row <= kSettingsRowCount; ++row) {
            EXPECT_EQ(RowText(s, row, QLocale::c()), RowText(Settings{}, row, QLocale::c()));
        }
    }
}

TEST(SettingsRows, DecimalCommaFileStillReadsWithDecimalPoint) {
    // A file written under a decimal-point locale and read under a decimal-comma one.
    Settings s;
    // In German the point groups thousands, so "1.234" could pass as 1234. It must be read as the
    // fraction.
    for (const char* text : {"1.5", "1.234", "1234.5"}) {
        ASSERT_TRUE(SetRowFromText(s, 35, QString::fromLatin1(text), QLocale(QLocale::German)));
        EXPECT_DOUBLE_EQ(s.pauseMultipliers.entry[5], QByteArray(text).toDouble()) << text;
    }
    // Thousands marks are never written, so they are not taken either.
    EXPECT_FALSE(SetRowFromText(s, 3, QStringLiteral("1,000"), QLocale(QLocale::English)));
}

}  // namespace
