// SPDX-License-Identifier: GPL-3.0-or-later
#include "TestSupport.h"
#include "search/HiLite.h"
#include "search/SavedSearches.h"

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
        SCOPED_TRACE(testing::Message() << "case " << (&c - &*std::begin(cases)));
        EXPECT_EQ(ParseSavedSearches(c.bytes), c.entries) << c.bytes.toStdString();
    }
}

// A list of searches is read up to its cap: the whole lines within it count, the rest of the
// file is left out and `cut` says so; a FIFO, a folder or a missing file give nothing.
TEST(SavedSearches, OnlyAPlainFileIsReadAndOnlyUpToItsCap) {
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("searches.txt"));
    bool cut = true;
    EXPECT_TRUE(ReadSavedSearches(path, &cut).isEmpty());  // missing
    EXPECT_FALSE(cut);
    WriteFile(path, "one\r\ntwo\r\n");
    EXPECT_EQ(ReadSavedSearches(path, &cut),
              (QStringList{QStringLiteral("one"), QStringLiteral("two")}));
    EXPECT_FALSE(cut);
    {
        QFile huge(path);
        ASSERT_TRUE(huge.open(QIODevice::ReadWrite));
        ASSERT_TRUE(huge.resize(400LL * 1024 * 1024));  // sparse: no disk is used
    }
    EXPECT_EQ(ReadSavedSearches(path, &cut),
              (QStringList{QStringLiteral("one"), QStringLiteral("two")}));
    EXPECT_TRUE(cut);
    // One line longer than the cap is no search; a file just at the cap is whole.
    WriteFile(path, QByteArray(kMaxSavedSearchesBytes + 1, 'x'));
    EXPECT_TRUE(ReadSavedSearches(path, &cut).isEmpty());
    EXPECT_TRUE(cut);
    WriteFile(path, "a\r\n" + QByteArray(kMaxSavedSearchesBytes - 3, 'x'));
    EXPECT_EQ(ReadSavedSearches(path, &cut).size(), 2);
    EXPECT_FALSE(cut);

    const QString fifo = dir.filePath(QStringLiteral("fifo"));
    ASSERT_EQ(mkfifo(QFile::encodeName(fifo).constData(), 0600), 0);
    EXPECT_TRUE(ReadSavedSearches(fifo).isEmpty());  // and does not wait for a writer
    EXPECT_TRUE(ReadSavedSearches(dir.path()).isEmpty());
}

// The Find window lists the searches within the cap of a huge file and says once that the rest
// was left out.
TEST(SavedSearches, TheFindWindowSaysOnceThatAHugeFileWasCut) {
    QTemporaryDir dir;
    const QByteArray line = "th*\r\n";
    const QString path = dir.filePath(QStringLiteral("searches.txt"));
    WriteFile(path, line.repeated(kMaxSavedSearchesBytes / line.size()) + "cut*here\r\n");
    {
        QFile huge(path);
        ASSERT_TRUE(huge.open(QIODevice::ReadWrite));
        ASSERT_TRUE(huge.resize(400LL * 1024 * 1024));  // sparse: no disk is used
    }
    CliOptions options;
    options.programDir = dir.path();
    const CliRun run = RunCli(QStringLiteral("key Q\ninspect frmSearch\n"), options);
    ASSERT_EQ(run.exitCode, 0) << run.errors.toStdString();
    EXPECT_EQ(run.Of(QStringLiteral("message")),
              QStringList{Json(QStringLiteral(
                  "searches.txt holds more than 1 MiB: only the searches in its first 1 MiB "
                  "are listed."))});
    const QStringList windows = run.Of(QStringLiteral("window"));
    ASSERT_EQ(windows.size(), 1);
    const QString listed = windows[0];
    EXPECT_EQ(listed.count(QStringLiteral("\"th*\"")), kMaxSavedSearchesBytes / line.size());
    EXPECT_FALSE(listed.contains(QLatin1String("cut*here")));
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
        SCOPED_TRACE(testing::Message() << "case " << (&c - &*std::begin(cases)));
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
        SCOPED_TRACE(testing::Message() << "case " << (&c - &*std::begin(cases)));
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
