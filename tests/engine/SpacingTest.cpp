// SPDX-License-Identifier: GPL-3.0-or-later
#include "TestSupport.h"

#include <QRegularExpression>

#include <gtest/gtest.h>

// Letter and word spacing in the driver's fixed metrics: at the page font of 24 a character is
// 12 pixels wide, spaced by the letter spacing, and a blank that again by the word spacing. The
// 1000 × 700 window holds 29 lines of 24 pixels.

namespace {

QStringList Words(const QString& text) {
    return text.split(QRegularExpression(QStringLiteral("\\s+")), Qt::SkipEmptyParts);
}

// Distinct words of four letters ("aaaa", "aaab", ...), so a lost or repeated word shows.
QString FourLetterWords(int count) {
    QStringList words;
    for (int i = 0; i < count; ++i) {
        QString w(4, QLatin1Char('a'));
        for (int k = 3, n = i; k >= 0; --k, n /= 26) {
            w[k] = QChar(u'a' + n % 26);
        }
        words.append(w);
    }
    return words.join(QLatin1Char(' '));
}

CliRun ReadPages(const QString& text, const QByteArray& extras, int pages) {
    QTemporaryDir dir;
    if (!extras.isEmpty()) {
        WriteFile(dir.filePath(QStringLiteral("Lexiglide-extras.ini")), "[General]\n" + extras);
    }
    CliOptions options;
    options.programDir = dir.path();
    QString script =
        QStringLiteral("set mode 4\nset fontSize 24\nset fillWindowStep 1\nclipboard ") +
        Json(text) + QStringLiteral("\nmenu mnuClipboard\n");
    for (int i = 1; i < pages; ++i) {
        script += QStringLiteral("key Space\n");
    }
    return RunCli(script, options);
}

}  // namespace

TEST(Spacing, PagesBreakWhereTheSpacedWordsFillTheLines) {
    // Words of 4 letters: a line holds n words when 4n letters and n - 1 blanks, each spaced,
    // fit 1000 pixels.
    const struct {
        const char* extras;
        int wordsPerLine;
    } cases[] = {
        {"", 16},                                      // 48 + 12 a word
        {"letterSpacing=100\nwordSpacing=100\n", 16},  // written out, the same
        {"letterSpacing=50\n", 33},                    // 24 + 6
        {"letterSpacing=200\n", 8},                    // 96 + 24
        {"wordSpacing=50\n", 18},                      // 48 + 6
        {"wordSpacing=200\n", 14},                     // 48 + 24
        {"letterSpacing=50\nwordSpacing=50\n", 37},    // 24 + 3
        {"letterSpacing=300\nwordSpacing=300\n", 4},   // 144 + 108
        {"letterSpacing=900\nwordSpacing=1\n", 6},     // beyond the range: 300 % and 50 %, 144 + 18
    };
    const QString text = FourLetterWords(2600);
    const QStringList all = Words(text);
    for (const auto& c : cases) {
        SCOPED_TRACE(c.extras);
        const int perPage = 29 * c.wordsPerLine;
        const int pages = static_cast<int>((all.size() + perPage - 1) / perPage);
        const CliRun run = ReadPages(text, QByteArray(c.extras), pages);
        ASSERT_EQ(run.exitCode, 0) << run.errors.toStdString();
        const QStringList shown = Shown(run);
        ASSERT_EQ(shown.size(), pages) << run.All().toStdString();
        // Each page is 29 full lines, the last what is left; together they are the text, word
        // for word.
        QStringList read;
        for (qsizetype p = 0; p < shown.size(); ++p) {
            const QStringList words = Words(shown[p]);
            if (p + 1 < shown.size()) {
                EXPECT_EQ(words.size(), perPage) << "page " << p + 1;
            }
            read += words;
        }
        EXPECT_EQ(read, all);
    }
}
