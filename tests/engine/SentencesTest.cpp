// SPDX-License-Identifier: GPL-3.0-or-later
#include "engine/Sentences.h"

#include <gtest/gtest.h>

namespace {

// `marked` holds the text with "|" before the word the search starts from and "^" before the
// word expected; returns the text without the marks and both positions.
struct Marked {
    QString text;
    qsizetype from = -1;
    qsizetype expected = -1;
};

Marked Parse(const char* marked) {
    Marked m;
    for (const QChar c : QString::fromUtf8(marked)) {
        if (c == QLatin1Char('|')) {
            m.from = m.text.size();
        } else if (c == QLatin1Char('^')) {
            m.expected = m.text.size();
        } else {
            m.text += c;
        }
    }
    return m;
}

}  // namespace

TEST(Sentences, StartOfTheSentenceHoldingAWord) {
    const char* cases[] = {
        "^One |two. Three four.",
        "One two. ^Three four |five.",
        "One two! ^|Three.",
        "Is it? ^Yes |it is.",
        "Wait\u2026 ^then |go.",
        // Closing quotes and brackets belong to the sentence they end.
        "He said \"stop.\" ^Then |he left.",
        "(An aside.) ^Back |here.",
        "\u00bbAlso so.\u00ab ^Und |weiter.",
        "\u201eSo.\u201c ^Dann |weiter.",
        // A run of terminators ends one sentence.
        "Really?! ^Yes |really.",
        "And so... ^on |we go.",
        // No end after a single capital letter or a number.
        "^Music by J. S. |Bach.",
        "^Pi is 3.14 and |more.",
        "^Am 3. Mai |kommt er.",
        "^Version 2. |Then",
        // A word's own period ends nothing without a blank after it.
        "^See www.example.org |now.",
        // Line breaks end nothing, empty lines and indented lines do.
        "^A line\nwent |on.",
        "Heading\n\n^Body |text.",
        "Heading\r\n\r\n^Body |text.",
        "First.\n  ^Indented |line.",
        // Other scripts: the same marks.
        "Один. ^Два |три.",
        "Ελα. ^Πάμε |τώρα.",
        // The first word of the text when nothing ends before.
        "  ^Only |words here",
        "^|First",
    };
    for (const char* c : cases) {
        SCOPED_TRACE(c);
        const Marked m = Parse(c);
        EXPECT_EQ(SentenceStart(m.text, m.from), m.expected);
    }
}

TEST(Sentences, NextSentenceAndParagraph) {
    const struct {
        const char* marked;
        bool paragraph;  // else the next sentence
    } cases[] = {
        {"One |two. ^Three.", false},
        {"|One two.\" ^Three.", false},
        {"J. S. |Bach wrote. ^Much.", false},
        {"A |heading\n\n^Body.", false},
        {"|Last sentence", false},
        {"^Para one. Two.\n\nPara two.", true},
        {"Para one.\n\n^Para two. Still |two.", true},
        {"Para one.\n ^Indented two. |Yes.", true},
        {"^A line\nand |another.", true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.marked);
        const Marked m = Parse(c.marked);
        if (c.paragraph) {
            EXPECT_EQ(ParagraphStart(m.text, m.from), m.expected);
        } else {
            EXPECT_EQ(NextSentenceStart(m.text, m.from), m.expected);
        }
    }
}

TEST(Sentences, TextsWithoutWordsOrEnds) {
    const QString punctuation = QStringLiteral("... !!! ???");
    EXPECT_EQ(SentenceStart(punctuation, 8), 8);  // "!!!" ended one
    EXPECT_EQ(NextSentenceStart(punctuation, 0), 4);
    EXPECT_EQ(NextSentenceStart(QStringLiteral("   "), 0), -1);
    EXPECT_EQ(SentenceStart(QString(), 0), 0);
    // One long sentence: the search goes back to its start and finds no next one.
    const QString one = QStringLiteral("word ").repeated(200000);
    EXPECT_EQ(SentenceStart(one, one.size() - 5), 0);
    EXPECT_EQ(NextSentenceStart(one, 0), -1);
}
