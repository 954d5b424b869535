// SPDX-License-Identifier: GPL-3.0-or-later
#include "search/SearchRun.h"

#include <QRandomGenerator>

#include <gtest/gtest.h>

namespace {

// Direct transcriptions of the exchange sorts and of the counting: n - 1 passes, neighbours
// swapped only when the later one is strictly smaller.
template <typename Smaller>
void ExchangeSort(QStringList& words, Smaller smaller) {
    // Each pass carries the largest word still out of place to its end position, so n - 1 passes
    // are enough. Equal words never pass each other, which makes the result stable and lets the
    // tests compare ties exactly. An empty or one-word list skips the loop.
    for (qsizetype pass = 0; pass + 1 < words.size(); ++pass) {
        for (qsizetype i = 0; i + 1 < words.size(); ++i) {
            if (smaller(words[i + 1], words[i])) {
                words.swapItemsAt(i, i + 1);
            }
        }
    }
}

// Reverses UTF-16 units, not characters, so a surrogate pair comes out with its halves swapped. A
// second call restores the word, which the ending sort relies on.
QString Backwards(const QString& w) {
    QString r;
    for (qsizetype i = w.size() - 1; i >= 0; --i) {
        r += w[i];
    }
    return r;
}

// Counts a word only where a blank stands on both sides after the listed punctuation has become
// blanks, so a word touching either end of the text does not count. With "go" in " go go " the
// needle " go " is found at 0, the search resumes at 3 on the shared blank, and the count is 2.
int LiteralCount(const QString& word, const QString& text) {
    QString copy = text;
    for (const char* p : {"\n", ".", ",", "?", "!", ";", "\""}) {
        copy.replace(QLatin1String(p), QLatin1String(" "));
    }
    const QString needle = QLatin1Char(' ') + word + QLatin1Char(' ');
    int count = 0;
    qsizetype from = 0;
    for (;;) {
        // A case-insensitive hit has the length of the needle, so the step below lands on the
        // closing blank.
        const qsizetype at = copy.indexOf(needle, from, Qt::CaseInsensitive);
        if (at < 0) {
            return count;
        }
        ++count;
        from = at + word.size() + 1;  // the blank after it may start the next one
    }
}

// The slow reference for `OrderMatches`. Order 1, like any number without a branch, hands the
// words back as they came.
QStringList LiteralOrder(QStringList words, int order, const QString& text) {
    if (order == 2) {
        ExchangeSort(words,
                     [](const QString& a, const QString& b) { return a.toLower() < b.toLower(); });
    } else if (order == 3) {
        // Sorting the reversed words orders them by their endings: "cat" and "dog" become "tac"
        // and "god", sort as "god", "tac", and turn back into "dog", "cat".
        for (QString& w : words) {
            w = Backwards(w);
        }
        ExchangeSort(words,
                     [](const QString& a, const QString& b) { return a.toLower() < b.toLower(); });
        for (QString& w : words) {
            w = Backwards(w);
        }
    } else if (order == 4) {
        ExchangeSort(words, [](const QString& a, const QString& b) { return a.size() < b.size(); });
    } else if (order == 5) {
        // Counts are taken once, before sorting, and travel with their words.
        QVector<QPair<QString, int>> pairs;
        for (const QString& w : words) {
            pairs.append({w, LiteralCount(w, text)});
        }
        for (qsizetype pass = 0; pass + 1 < pairs.size(); ++pass) {
            for (qsizetype i = 0; i + 1 < pairs.size(); ++i) {
                // Strictly greater puts the highest count first and leaves words with equal counts
                // in their given order.
                if (pairs[i + 1].second > pairs[i].second) {
                    pairs.swapItemsAt(i, i + 1);
                }
            }
        }
        words.clear();
        for (const auto& p : pairs) {
            words.append(p.first);
        }
    }
    return words;
}

// Answers the question whether to go on with yes each time, so the call runs to its end.
const auto kAlways = [] { return true; };

}  // namespace

TEST(ResultOrder, FastOrdersGiveTheExchangeSortsListsOnRandomTexts) {
    // Words differing only in case tie when lowered, words of one length tie in order 4, and
    // reversed pairs such as "cat" and "tac" tell order 2 from order 3.
    const QStringList vocabulary = {
        QStringLiteral("the"),        QStringLiteral("The"),    QStringLiteral("THE"),
        QStringLiteral("cat"),        QStringLiteral("tac"),    QStringLiteral("act"),
        QStringLiteral("a"),          QStringLiteral("ab"),     QStringLiteral("Ab"),
        QStringLiteral("ba"),         QStringLiteral("dog"),    QStringLiteral("god"),
        QStringLiteral("\u00e4rger"), QStringLiteral("Zed"),    QStringLiteral("zed"),
        QStringLiteral("x1"),         QStringLiteral("longer"), QStringLiteral("rengol")};
    const QStringList separators = {
        QStringLiteral(" "),  QStringLiteral("  "), QStringLiteral("\n"),  QStringLiteral(". "),
        QStringLiteral(", "), QStringLiteral("\t"), QStringLiteral("\" "), QStringLiteral("; ")};
    // The fixed seed repeats the same texts on each run, so a failing round can be reproduced.
    QRandomGenerator rng(11);
    for (int round = 0; round < 150; ++round) {
        QString text;
        const int length = 1 + int(rng.bounded(60));
        for (int i = 0; i < length; ++i) {
            text += vocabulary[int(rng.bounded(vocabulary.size()))];
            text += separators[int(rng.bounded(separators.size()))];
        }
        QStringList words;
        // The limit is drawn again at each check. It is at least 1, so the list gets at least one
        // word.
        for (int i = 0; i < 1 + int(rng.bounded(vocabulary.size())); ++i) {
            const QString w = vocabulary[int(rng.bounded(vocabulary.size()))];
            // This check is case-sensitive: "the" and "The" may both be in the list, but no exact
            // duplicate.
            if (!words.contains(w)) {
                words.append(w);
            }
        }
        for (int order = 1; order <= 5; ++order) {
            QStringList fast = words;
            ASSERT_TRUE(OrderMatches(fast, order, text, kAlways));
            ASSERT_EQ(fast, LiteralOrder(words, order, text))
                << "order " << order << " text " << text.toStdString();
        }
    }
}

TEST(ResultOrder, ManyWordsSortLikeTheExchangeSort) {
    // More words than one piece of the merge sort holds, with many ties.
    QRandomGenerator rng(5);
    QStringList words;
    for (int i = 0; i < 5000; ++i) {
        QString w;
        const int length = 1 + int(rng.bounded(4));
        for (int k = 0; k < length; ++k) {
            w += QChar(char16_t(u'a' + rng.bounded(3)));
        }
        // The index makes each word unique, so two tied words in the wrong order show up. Lengths
        // run only from 2 to 8.
        words.append(w + QString::number(i));
    }
    QStringList fast = words;
    ASSERT_TRUE(OrderMatches(fast, 4, QString(), kAlways));
    // Gives what `ExchangeSort` would, as both are stable under the same comparison, without its
    // roughly 25 million comparisons for 5000 words.
    std::stable_sort(words.begin(), words.end(),
                     [](const QString& a, const QString& b) { return a.size() < b.size(); });
    EXPECT_EQ(fast, words);
}

TEST(ResultOrder, CountingRules) {
    const struct {
        const char* word;
        const char* text;
        int count;
    } cases[] = {
        {"go", "go go go ", 2},                // the first word has no blank before it
        {"go", " go go go ", 3},               // neighbours share their blank
        {"go", " Go, GO. go\ngo;\"go\" ", 5},  // case ignored; punctuation counts as blanks
        {"go", " go! go? gone ago ", 2},       // whole pieces only
        {"go", " go\tgo ", 0},                 // a tab is no blank
        {"go", " go", 0},                      // no blank after it
        {"\xc3\xa4rger",
         " \xc3\x84rger \xc3\x84RGER stra\xc3\x9f"
         "e ",
         2},
        {"stra\xc3\x9f"
         "e",
         " STRASSE Stra\xc3\x9f"
         "e ",
         1},                                                             // one letter each way
        {"\xf0\x90\x90\xa8", " \xf0\x90\x90\x80 \xf0\x90\x90\xa8 ", 2},  // a folded pair
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << "case " << (&c - &*std::begin(cases)));
        QVector<int> counts;
        const QString text = QString::fromUtf8(c.text);
        ASSERT_TRUE(CountOccurrences({QString::fromUtf8(c.word)}, text, counts, kAlways));
        // `value(0)` yields 0 for an empty vector instead of reading out of range.
        EXPECT_EQ(counts.value(0), c.count) << c.text;
        // The reference must meet the same fixed numbers, since the random test trusts it.
        EXPECT_EQ(LiteralCount(QString::fromUtf8(c.word), text), c.count) << c.text;
    }
}

TEST(ResultOrder, FrequencyTiesKeepTheOrderOfAppearance) {
    QStringList words = {QStringLiteral("b"), QStringLiteral("a"), QStringLiteral("The"),
                         QStringLiteral("the"), QStringLiteral("c")};
    // Ignoring case, "The", "the" and "c" count 3 each and "a" counts 2. "b" counts 0, because its
    // only place is the start of the text with no blank before it.
    ASSERT_TRUE(OrderMatches(words, 5, QStringLiteral("b a c the The a c the c "), kAlways));
    EXPECT_EQ(words, (QStringList{QStringLiteral("The"), QStringLiteral("the"), QStringLiteral("c"),
                                  QStringLiteral("a"), QStringLiteral("b")}));
}

TEST(ResultOrder, ACancelDuringCountingOrSortingLeavesTheList) {
    QStringList many;
    for (int i = 0; i < 10000; ++i) {
        // 10007 is prime, so the products leave distinct remainders: 10000 different words in
        // scrambled order.
        many.append(QStringLiteral("w%1").arg((i * 7919) % 10007));
    }
    const QString text = many.join(QLatin1Char(' ')) + QLatin1Char(' ');
    for (int order = 2; order <= 5; ++order) {
        // The callback agrees this many times and then refuses. Each order must therefore ask at
        // least four times on this input; asking less often in `OrderMatches` would fail here.
        for (int allowed : {0, 1, 3}) {
            QStringList words = many;
            int asked = 0;
            const bool finished =
                OrderMatches(words, order, text, [&] { return asked++ < allowed; });
            EXPECT_FALSE(finished) << order;
            // Holds for order 3 as well: no reversed or half-sorted words may reach the caller's
            // list.
            EXPECT_EQ(words, many) << order;
        }
    }
    QVector<int> counts;
    EXPECT_FALSE(CountOccurrences(many, text, counts, [] { return false; }));
}

TEST(ResultOrder, PunctuationIsStrippedFromCollectedWords) {
    // The characters go from inside a word too, not just its ends, and a word made of nothing else
    // becomes empty. The slash stays.
    const struct {
        const char* word;
        const char* stripped;
    } cases[] = {
        {"(word),", "word"}, {"\"don't\"", "dont"}, {"{a-b}[c]", "abc"}, {"end.?!:;", "end"},
        {"--", ""},          {"x/y", "x/y"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << "case " << (&c - &*std::begin(cases)));
        EXPECT_EQ(StripCollectedWord(QString::fromUtf8(c.word)), QString::fromUtf8(c.stripped))
            << c.word;
    }
}
