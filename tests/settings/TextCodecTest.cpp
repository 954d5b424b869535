// SPDX-License-Identifier: GPL-3.0-or-later
#include "base/TextCodec.h"

#include <gtest/gtest.h>

#include <string_view>

namespace {

// Checks that the bytes of a file become the right text: UTF-8 when the whole input is valid,
// Windows-1252 for the whole input when it is not. Tables and built-up strings pair raw bytes with
// the expected UTF-16, and Bytes and Text turn both into Qt types before comparison.
// DecodeFileBytes is tested as the complete route, and its result is held against DecodeUtf8,
// IsValidUtf8 and DecodeWindows1252 so that the parts agree with the whole. The two routes differ
// on a leading byte-order mark, which DecodeUtf8 keeps.
QByteArray Bytes(std::string_view s) {
    return QByteArray(s.data(), qsizetype(s.size()));
}

// The length is passed explicitly, so a NUL inside does not end the text. The cast relies on QChar
// and char16_t both being 16 bits wide.
QString Text(std::u16string_view s) {
    return QString(reinterpret_cast<const QChar*>(s.data()), qsizetype(s.size()));
}

// The decoder takes ASCII 16 bytes at a time; these put a character across such a block's end.
const std::string kA13(13, 'a');
// After 14 letters a three-byte character takes offsets 14 to 16, so its last byte starts the next
// block. 15 letters do the same for two bytes and 13 for four.
const std::string kA14(14, 'a');
const std::string kA15(15, 'a');
const std::u16string kU13(13, u'a');
const std::u16string kU14(14, u'a');
const std::u16string kU15(15, u'a');
const std::string kLong(1000, 'x');
const std::u16string kULong(1000, u'x');

}  // namespace

// One invalid byte changes the reading of valid sequences too: C3 A9 E9 gives three characters,
// not two. Some literals are split after an escape because a following a or b would be taken as
// another hex digit.
TEST(DecodeFileBytes, Utf8WhenValidElseWindows1252) {
    const struct {
        const char* what;
        std::string bytes;
        std::u16string text;
    } cases[] = {
        {"empty", "", u""},
        {"ASCII, NUL and byte 26 kept", std::string("plain\0text\x1a", 11) + kLong,
         std::u16string(u"plain\0text\x1a", 11) + kULong},
        {"two bytes across a block end", kA15 + "\xc3\xa9" + kA15, kU15 + u"\u00e9" + kU15},
        {"three bytes across a block end", kA14 + "\xe2\x82\xac" + kA14, kU14 + u"\u20ac" + kU14},
        {"four bytes across a block end", kA13 + "\xf0\x9f\x98\x80" + kA13,
         kU13 + u"\U0001F600" + kU13},
        {"a character last", "abc\xe2\x80\x9d", u"abc\u201d"},
        {"short runs between characters",
         "caf\xc3\xa9 na\xc3\xafve \xe2\x80\x9cq\xe2\x80\x9d \xf0\x9f\x98\x80 \xc3\xa9\xc3\xa9",
         u"caf\u00e9 na\u00efve \u201cq\u201d \U0001F600 \u00e9\u00e9"},
        {"the highest characters", "\xef\xbf\xbf\xf4\x8f\xbf\xbf", u"\uffff\U0010FFFF"},
        {"a byte-order mark is dropped",
         "\xef\xbb\xbf"
         "ab",
         u"ab"},
        {"and a second one",
         "\xef\xbb\xbf\xef\xbb\xbf"
         "ab",
         u"ab"},
        {"but not a third",
         "\xef\xbb\xbf\xef\xbb\xbf\xef\xbb\xbf"
         "ab",
         u"\ufeffab"},
        {"nor one inside",
         "a\xef\xbb\xbf"
         "b",
         u"a\ufeffb"},
        {"Windows-1252", "\x93quoted\x94 caf\xe9", u"\u201cquoted\u201d caf\u00e9"},
        {"undefined Windows-1252 bytes", "\x81\x8d\x8f\x90\x9d", u"\u0081\u008d\u008f\u0090\u009d"},
        {"a lone continuation byte", "a\x80", u"a\u20ac"},
        {"overlong two bytes", "\xc0\xaf", u"\u00c0\u00af"},
        {"overlong three bytes", "\xe0\x80\xaf", u"\u00e0\u20ac\u00af"},
        {"overlong four bytes", "\xf0\x8f\xbf\xbf", u"\u00f0\u008f\u00bf\u00bf"},
        {"a surrogate", "\xed\xa0\x80", u"\u00ed\u00a0\u20ac"},
        {"past U+10FFFF", "\xf4\x90\x80\x80", u"\u00f4\u0090\u20ac\u20ac"},
        {"a byte no character begins with", "\xf5\x80\x80\x80", u"\u00f5\u20ac\u20ac\u20ac"},
        {"cut off at the end", "ab\xe2\x82", u"ab\u00e2\u201a"},
        {"a lead without its continuation", "\xc3(", u"\u00c3("},
        {"one wrong byte far in: all of it", kLong + "\xc3\xa9\xe9",
         kULong + u"\u00c3\u00a9\u00e9"},
        {"the mark of a text that is not UTF-8 is text", "\xef\xbb\xbf\xe9",
         u"\u00ef\u00bb\u00bf\u00e9"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        EXPECT_EQ(DecodeFileBytes(Bytes(c.bytes)), Text(c.text));
        // Filled beforehand to show that a failed DecodeUtf8 leaves its output as it was.
        QString text = QStringLiteral("before");
        const bool utf8 = DecodeUtf8(Bytes(c.bytes), text);
        EXPECT_EQ(utf8, IsValidUtf8(Bytes(c.bytes)));
        if (!utf8) {
            EXPECT_EQ(text, QStringLiteral("before"));
            EXPECT_EQ(DecodeWindows1252(Bytes(c.bytes)), Text(c.text));
        } else if (c.bytes.find("\xef\xbb\xbf") != 0) {
            // The table's texts have up to two leading marks removed, which DecodeUtf8 does not
            // do, so valid cases that begin with a mark are left out here.
            EXPECT_EQ(text, Text(c.text));
        }
    }
}

// A large text is decoded in pieces by several threads; the pieces' seams fall inside
// characters of every length, and one wrong byte at the very end makes all of it Windows-1252.
TEST(DecodeFileBytes, LargeTextsReadTheSameInPieces) {
    const std::string unit = "ab\xc3\xa9\xe2\x82\xac\xf0\x9f\x98\x80 ";  // 12 bytes
    const std::u16string unitText = u"ab\u00e9\u20ac\U0001F600 ";
    std::string bytes;
    std::u16string text;
    // Whole units are added until 40 MiB is reached, so the text ends on a complete character and
    // stays valid.
    while (bytes.size() < (size_t(40) << 20)) {
        bytes += unit;
        text += unitText;
    }
    // Compared inside EXPECT_TRUE because EXPECT_EQ would print both huge texts on a failure.
    EXPECT_TRUE(DecodeFileBytes(Bytes(bytes)) == Text(text));
    QString decoded;
    ASSERT_TRUE(DecodeUtf8(Bytes(bytes), decoded));
    EXPECT_TRUE(decoded == Text(text));

    // E9 announces a three-byte character, and nothing follows it.
    bytes += "\xe9";
    std::u16string cp1252;
    for (const char c : bytes) {
        // Where char is signed, E9 would otherwise widen to U+FFE9.
        const auto b = static_cast<unsigned char>(c);
        // Of the bytes from 80 to 9F, the unit contains just these four; its other bytes equal
        // their code points. A changed unit may need more cases.
        switch (b) {
            case 0x80: cp1252 += u'\u20ac'; break;
            case 0x82: cp1252 += u'\u201a'; break;
            case 0x98: cp1252 += u'\u02dc'; break;
            case 0x9f: cp1252 += u'\u0178'; break;
            default: cp1252 += char16_t(b); break;
        }
    }
    EXPECT_TRUE(DecodeFileBytes(Bytes(bytes)) == Text(cp1252));
    EXPECT_FALSE(DecodeUtf8(Bytes(bytes), decoded));
}

// Valid UTF-8 read as text keeps every character, a byte-order mark too.
TEST(DecodeUtf8, KeepsTheByteOrderMark) {
    QString text;
    ASSERT_TRUE(DecodeUtf8(QByteArrayView("\xef\xbb\xbfx"), text));
    EXPECT_EQ(text, Text(u"\ufeffx"));
}
