#include "TestSupport.h"
#include "search/HiLite.h"
#include "search/SavedSearches.h"
#include "sources/SizeCap.h"

#include <QFile>
#include <QTemporaryDir>

#include <sys/stat.h>

#include <gtest/gtest.h>

TEST(SavedSearches, LinesOfTheFile) {
    const struct {
        QByteArray bytes;
        QStringList entries;
    } cases[] = {
        {"th*\r\n#@#\r\n", {QStringLiteral("th*"), QStringLiteral("#@#")}},
        {"th*\n#@#", {QStringLiteral("th*"), QStringLiteral("#@#")}},  // written with LF
        {"a\rb\r\n\r\n\nc", {QStringLiteral("a"), QStringLiteral("b"), QStringLiteral("c")}},
        {"'a comment\r\n ' not one\r\n  lead\r\n",
         {QStringLiteral(" ' not one"), QStringLiteral("  lead")}},
        {"", {}},
        {"caf\xe9\r\n", {QStringLiteral("caf\u00e9")}},  // not UTF-8: Windows-1252
        {QByteArray("a\0b\r\n", 5), {QString::fromUtf8("a\0b", 3)}},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(ParseSavedSearches(c.bytes), c.entries) << c.bytes.toStdString();
    }
}

TEST(SavedSearches, OnlyAPlainFileWithinTheSizeCapIsRead) {
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("searches.txt"));
    EXPECT_TRUE(ReadSavedSearches(path).isEmpty());  // missing
    WriteFile(path, "one\r\ntwo\r\n");
    EXPECT_EQ(ReadSavedSearches(path), (QStringList{QStringLiteral("one"), QStringLiteral("two")}));
    {
        QFile huge(path);
        ASSERT_TRUE(huge.open(QIODevice::ReadWrite));
        ASSERT_TRUE(huge.resize(kMaxLoadBytes + 1));  // sparse: no disk is used
    }
    EXPECT_TRUE(ReadSavedSearches(path).isEmpty());
    const QString fifo = dir.filePath(QStringLiteral("fifo"));
    ASSERT_EQ(mkfifo(QFile::encodeName(fifo).constData(), 0600), 0);
    EXPECT_TRUE(ReadSavedSearches(fifo).isEmpty());  // and does not wait for a writer
    EXPECT_TRUE(ReadSavedSearches(dir.path()).isEmpty());
}

TEST(HiLite, CodesOfTheLetters) {
    const struct {
        char16_t letter;
        int code;
    } cases[] = {
        {u'A', 161}, {u'L', 172}, {u'M', 174}, {u'U', 182}, {u'V', 184}, {u'Z', 188}, {u'a', 189},
        {u'g', 195}, {u'h', 197}, {u'm', 202}, {u'n', 204}, {u'p', 206}, {u'q', 208}, {u'v', 213},
        {u'w', 215}, {u'z', 218}, {0xe4, 229}, {0xeb, 236}, {0xef, 240}, {0xf6, 245}, {0xfc, 251},
        {0xdf, 224}, {0xdc, 221}, {0xc4, 222}, {0xcb, 227}, {0xd6, 238},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(HiLiteCode(QChar(c.letter)).unicode(), c.code) << int(c.letter);
    }
    for (char16_t none : {u'0', u'-', u' ', char16_t(0xcf), char16_t(0xe9)}) {
        EXPECT_TRUE(HiLiteCode(QChar(none)).isNull()) << int(none);
    }
}

TEST(HiLite, PiecesAreReplacedWhereverTheyStand) {
    const QString the = HiLiteForm(QStringLiteral("the"));
    EXPECT_EQ(the, QString(QChar(char16_t(u't' + 95))) + QChar(char16_t(u'h' + 93)) +
                       QChar(char16_t(u'e' + 92)));
    const struct {
        const char* text;
        const char* pieces;
        QString result;
    } cases[] = {
        // Inside longer words too, case-sensitively.
        {"the other The", "the", the + QStringLiteral(" o") + the + QStringLiteral("r The")},
        {"a b", "", QStringLiteral("a b")},
        {"a b", "   ", QStringLiteral("a b")},
        // A character without a code stays, so nothing of the text is lost.
        {"co-op 42", "co-op 42",
         HiLiteForm(QStringLiteral("co")) + QLatin1Char('-') + HiLiteForm(QStringLiteral("op")) +
             QStringLiteral(" 42")},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(HiLiteText(QString::fromUtf8(c.text), QString::fromUtf8(c.pieces)), c.result)
            << c.text;
    }
}

TEST(HiLite, TheStarCoversEveryLetterWithACode) {
    const QString text = QStringLiteral("Abc \u00cb\u00cf\u00e4 Zz 9");
    const QString all = HiLiteText(text, kHiLiteAllLetters);
    EXPECT_EQ(all.size(), text.size());
    for (qsizetype i = 0; i < text.size(); ++i) {
        const QChar code = HiLiteCode(text[i]);
        EXPECT_EQ(all[i], code.isNull() ? text[i] : code) << i;
    }
    EXPECT_TRUE(HiLiteFont(QStringLiteral("Lexiglide Hi")));
    EXPECT_FALSE(HiLiteFont(QStringLiteral("lexiglide")));
    EXPECT_FALSE(HiLiteFont(QStringLiteral("Tahoma")));
}
