// SPDX-License-Identifier: GPL-3.0-or-later
#include "settings/SettingsFile.h"

#include <QMap>
#include <QRandomGenerator>

#include <gtest/gtest.h>

namespace {

// A record of 90 quoted items whose item r is `r` unless given.
QByteArray Record(const QMap<int, QByteArray>& items = {}) {
    // Items without an entry in the map fall back to their own row number, so a misplaced item
    // shows at once in a failing comparison.
    QByteArrayList parts;
    // Rows count from 1, so row r ends up at list index r - 1.
    for (int r = 1; r <= kRecordItems; ++r) {
        parts.append('"' + items.value(r, QByteArray::number(r)) + '"');
    }
    return parts.join(',') + "\r\n";
}

// Whole records back to back, each closed by CR LF, so whatever a test appends starts on a new
// line.
QByteArray Records(int count) {
    QByteArray out;
    for (int i = 0; i < count; ++i) {
        out += Record();
    }
    return out;
}

TEST(SettingsFileFormat, ReadsItemsInTheirForms) {
    struct Case {
        const char* name;
        QByteArray bytes;
        QStringList items;
    };
    // Blanks before an item are skipped, but those after an unquoted one belong to it: `12, 34 ,x
    // y` gives "12", "34 " and "x y".
    const Case cases[] = {
        {"quoted", "\"a\",\"b, c\"\r\n\"\"", {"a", "b, c", ""}},
        {"unquoted", "12, 34 ,x y\r\nz", {"12", "34 ", "x y", "z"}},
        {"leading spaces skipped", "   \"a\",   b", {"a", "b"}},
        {"line ends separate like commas", "a\r\nb\nc\rd", {"a", "b", "c", "d"}},
        {"text after a closing quote is dropped", "\"a\"junk,\"b\"", {"a", "b"}},
        {"a quoted item spans lines", "\"one\r\ntwo\",x", {"one\r\ntwo", "x"}},
        {"missing closing quote runs to the end", "\"a\",\"b,c\r\nd", {"a", "b,c\r\nd"}},
        {"empty line is an empty item", "a\r\n\r\nb", {"a", "", "b"}},
        {"quote inside an unquoted item", "ab\"c,d", {"ab\"c", "d"}},
        {"nothing", "", {}},
        {"only blanks", "    ", {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const SettingsFileText text = ParseSettingsFile(c.bytes);
        EXPECT_EQ(text.items, c.items);
        // None of these inputs comes near five whole records, so a caption may not be reported for
        // them.
        EXPECT_FALSE(text.caption.has_value());
    }
}

TEST(SettingsFileFormat, CaptionOnlyAfterFiveCompleteRecords) {
    struct Case {
        const char* name;
        QByteArray bytes;
        int records;
        std::optional<QString> caption;
    };
    // With 90 items to a record, a caption can begin only after item 450. Behind three records the
    // same quoted line is merely item 271. In the last case the 100 bytes hold items 1 to 22 of
    // the fourth record, so the count stays at 3.
    const Case cases[] = {
        {"five records", Records(5), 5, std::nullopt},
        {"caption line", Records(5) + "\"My Reader\"\r\n", 5, QStringLiteral("My Reader")},
        {"caption without line end", Records(5) + "\"My Reader\"", 5, QStringLiteral("My Reader")},
        {"blank lines are no caption", Records(5) + "\r\n\r\n  \r\n", 5, std::nullopt},
        {"caption after blank lines", Records(5) + "\r\n\"Late\"\r\n", 5, QStringLiteral("Late")},
        {"three records", Records(3) + "\"Not a caption\"\r\n", 3, std::nullopt},
        {"fourth record cut short", Records(3) + Record().left(100), 3, std::nullopt},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const SettingsFileText text = ParseSettingsFile(c.bytes);
        EXPECT_EQ(text.CompleteRecords(), c.records);
        EXPECT_EQ(text.caption, c.caption);
        // The caption has its own field and must not turn up as an extra item as well.
        EXPECT_LE(text.items.size(), kSlotCount * kRecordItems);
    }
}

TEST(SettingsFileFormat, DecodesWindows1252WhenNotUtf8) {
    // Neither 0xE9 before a quote nor 0x80 on its own is valid UTF-8, so the bytes have to be read
    // as Windows-1252, where they are é and €.
    const SettingsFileText latin = ParseSettingsFile("\"Caf\xE9\",\"\x80\"");
    EXPECT_EQ(latin.items, (QStringList{QStringLiteral("Café"), QStringLiteral("€")}));
    // The UTF-8 byte order mark in front must vanish, or it would hide the opening quote of the
    // first item.
    const SettingsFileText utf8 = ParseSettingsFile("\xEF\xBB\xBF\"Caf\xC3\xA9\"");
    EXPECT_EQ(utf8.items, QStringList{QStringLiteral("Café")});
}

TEST(SettingsFileFormat, WrittenFileReadsBackCellForCell) {
    SettingsTable table;
    for (int s = 1; s <= kSlotCount; ++s) {
        // Fills rows 1, 8, 15 and so on up to 85, so both filled and untouched cells make the
        // round trip.
        for (int r = 1; r <= kRecordItems; r += 7) {
            table.At(s, r) = QStringLiteral("s%1 r%2, ç €").arg(s).arg(r);
        }
    }
    // The blanks survive only because the writer puts quotes around items; the parser skips them
    // before an unquoted one.
    table.At(2, 16) = QStringLiteral("  leading blanks");
    table.At(3, 55) = QStringLiteral("two\r\nlines");
    const QByteArray bytes = SettingsFileBytes(table, QStringLiteral("Title, with comma"));
    const QList<QByteArray> lines = bytes.split('\n');
    ASSERT_EQ(lines.size(), 8);  // five records, one item holding a line end, the caption, ""
    // The bound leaves out the last piece, which is the empty rest after the final line feed.
    for (qsizetype i = 0; i + 1 < lines.size(); ++i) {
        EXPECT_TRUE(lines[i].endsWith('\r')) << "line " << i;
    }
    EXPECT_TRUE(lines.last().isEmpty());

    const SettingsFileText text = ParseSettingsFile(bytes);
    ASSERT_EQ(text.CompleteRecords(), kSlotCount);
    for (int s = 1; s <= kSlotCount; ++s) {
        for (int r = 1; r <= kRecordItems; ++r) {
            // Items lie record after record: slot 2, row 16 is at 1 * 90 + 16 - 1 = 105.
            EXPECT_EQ(text.items[(s - 1) * kRecordItems + r - 1], table.At(s, r));
        }
    }
    EXPECT_EQ(text.caption, QStringLiteral("Title, with comma"));
}

TEST(SettingsFileFormat, DoubleQuotesAreStoredAsApostrophes) {
    SettingsTable table;
    table.At(1, 16) = QStringLiteral("My \"fast\" one");
    const SettingsFileText text =
        ParseSettingsFile(SettingsFileBytes(table, QStringLiteral("\"Quoted\"")));
    ASSERT_EQ(text.CompleteRecords(), kSlotCount);
    EXPECT_EQ(text.items[15], QStringLiteral("My 'fast' one"));
    // Row 17 must still be empty: a quote left inside the name would have ended its item early and
    // upset what follows.
    EXPECT_EQ(text.items[16], QString());
    EXPECT_EQ(text.caption, QStringLiteral("'Quoted'"));
    // Converting stored text again changes nothing, so repeated saves keep a name stable.
    EXPECT_EQ(StorableItem(text.items[15]), text.items[15]);
}

TEST(SettingsFileFormat, AnEmptyTableGivesFiveLinesOfEmptyItems) {
    const QByteArray bytes = SettingsFileBytes(SettingsTable{}, QString());
    // Starts with the item of row 1; the loop adds a comma and an item for rows 2 to 90.
    QByteArray line = "\"\"";
    for (int r = 2; r <= kRecordItems; ++r) {
        line += ",\"\"";
    }
    // An empty caption adds no sixth line.
    EXPECT_EQ(bytes, (line + "\r\n").repeated(5));
}

TEST(SettingsFileFormat, DamagedInputEndsQuietly) {
    QByteArray garbage(10 * 1024 * 1024, '\0');
    // The fixed seed gives the same bytes on each run, so a failure can be repeated.
    QRandomGenerator generator(7);
    for (qsizetype i = 0; i < garbage.size(); ++i) {
        garbage[i] = static_cast<char>(generator.bounded(256));
    }
    // The long runs of one character would give millions of items or one endless item. The last
    // input states its length because its first byte is zero, where a C string would end.
    const QByteArray inputs[] = {
        garbage,
        QByteArray(10 * 1024 * 1024, '"'),
        QByteArray(10 * 1024 * 1024, ','),
        QByteArray(10 * 1024 * 1024, '\n'),
        QByteArray("\"") + QByteArray(1024 * 1024, 'x'),
        QByteArray("\x00\x01\x02\xff\xfe", 5),
    };
    for (const QByteArray& input : inputs) {
        SCOPED_TRACE(testing::Message() << "case " << (&input - &*std::begin(inputs)));
        const SettingsFileText text = ParseSettingsFile(input);
        EXPECT_LE(text.items.size(), kSlotCount * kRecordItems);
    }
}

}  // namespace
