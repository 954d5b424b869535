// SPDX-License-Identifier: GPL-3.0-or-later
#include "AppState.h"
#include "engine/Presentations.h"
#include "engine/RecognitionPoint.h"
#include "platform/headless/Headless.h"
#include "ui/MainWindow.h"

#include <gtest/gtest.h>

#include <memory>

namespace {

// The real main window offscreen with real fonts; the virtual clock for time.
struct OneWordWindow {
    OneWordWindow() : headless([](const QString&) {}, windows) {
        headless.platform.surface = &form;
        app = std::make_unique<AppState>(headless.platform);
        app->uiText.StoreBuiltInTexts();
        app->extras.recognitionPoint = true;
        form.Attach(app.get());
        form.resize(800, 300);
        form.show();
    }
    // The first and last columns of the highlight colour's pixels (red: neither the default text
    // grey nor the background blue), -1 when there are none.
    std::pair<int, int> HighlightColumns() const {
        const QImage& canvas = form.Canvas();
        // Both start beyond the opposite edge, so the first matching pixel sets them and, with no
        // match, right stays -1.
        int left = canvas.width();
        int right = -1;
        for (int y = 0; y < canvas.height(); ++y) {
            for (int x = 0; x < canvas.width(); ++x) {
                const QRgb p = canvas.pixel(x, y);
                // A grey has equal channels and cannot pass both tests, and the blue background
                // has too little red.
                if (qRed(p) > 128 && qGreen(p) < 100) {
                    left = std::min(left, x);
                    right = std::max(right, x);
                }
            }
        }
        // With no match left still holds the canvas width, so it is turned into -1 as well;
        // callers test it to learn whether there is a highlight.
        return {right < 0 ? -1 : left, right};
    }

    // Members are built in this order and destroyed in reverse: headless is given windows, and app
    // is given headless.platform, so each stands after what it is given.
    NoProgramWindows windows;
    MainWindow form;
    HeadlessPlatform headless;
    std::unique_ptr<AppState> app;
};

TEST(RecognitionPoint, TheLetterIsCountedAmongLettersOnly) {
    // The expected letter is an index into the whole string, though punctuation does not count in
    // choosing it: "hello" gives 1, the e, and "(hello," gives 2, the same e behind the bracket.
    // Digits count, as "42" shows, and a word with neither gives -1.
    const struct {
        const char* word;
        qsizetype letter;
    } cases[] = {{"a", 0},
                 {"an", 1},
                 {"the", 1},
                 {"word", 1},
                 {"hello", 1},
                 {"reader", 2},
                 {"sentence", 2},
                 {"paragraph", 2},
                 {"(hello,", 2},
                 {"characteristics", 4},
                 {"incomprehensibilities", 4},
                 {"--", -1},
                 {"", -1},
                 {"42", 1}};
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << "case " << (&c - &*std::begin(cases)));
        EXPECT_EQ(RecognitionLetter(QString::fromUtf8(c.word)), c.letter) << c.word;
    }
}

TEST(RecognitionPoint, TheRecognitionLetterStandsAtTheWindowsCentreInItsColour) {
    const char* words[] = {
        "I",           "at",          "the",          "word",          "quick",
        "reader",      "letters",     "sentence",     "paragraph",     "literature",
        "information", "comprehends", "civilization", "encyclopedias", "characteristics"};
    for (const char* face : {"DejaVu Sans", "DejaVu Serif"}) {
        for (const char* word : words) {
            SCOPED_TRACE(std::string(face) + ": " + word);
            // A new window for each word, so no highlight of an earlier one is left on the canvas
            // to be measured.
            OneWordWindow w;
            w.app->settings.fontName = QString::fromLatin1(face);
            w.app->settings.fontSize = 40;
            QString text = QString::fromLatin1(word) + QStringLiteral(" next");
            int position = 0;
            PresentOneWord(*w.app, text, position);
            const auto [left, right] = w.HighlightColumns();
            // Without a highlight both ends are -1 and their mean says nothing about the centre.
            ASSERT_GE(left, 0);
            // Dividing by 2.0 keeps the half pixel: columns 395 and 404 give 399.5, within one
            // pixel of a centre at 400.
            EXPECT_NEAR((left + right) / 2.0, w.form.Width() / 2.0, 1.0);
        }
    }
}

TEST(RecognitionPoint, OffTheWordIsCentredAsAlwaysAndNothingIsHighlighted) {
    OneWordWindow w;
    w.app->extras.recognitionPoint = false;
    w.app->settings.fontName = QStringLiteral("DejaVu Sans");
    QString text = QStringLiteral("characteristics next");
    int position = 0;
    PresentOneWord(*w.app, text, position);
    EXPECT_EQ(w.HighlightColumns().first, -1);
}

TEST(RecognitionPoint, TypingOutKeepsTheLettersInPlace) {
    OneWordWindow w;
    w.app->settings.fontName = QStringLiteral("DejaVu Sans");
    w.app->settings.fontSize = 40;
    w.app->settings.teletypeByLetter = 1;
    w.app->settings.displayTime = 10;
    QString text = QStringLiteral("reading next");
    int position = 0;
    PresentOneWord(*w.app, text, position);
    // The canvas is read once PresentOneWord has returned, so the check is on the word as typing
    // leaves it.
    const auto [left, right] = w.HighlightColumns();
    ASSERT_GE(left, 0);
    EXPECT_NEAR((left + right) / 2.0, w.form.Width() / 2.0, 1.0);
}

}  // namespace

namespace {

TEST(RecognitionPoint, SpacedLettersKeepTheLetterAtTheCentreAndSpreadTheWord) {
    // The word's ink reaches further left of the centre the wider the letters are spaced.
    int reach[3] = {};
    const int spacings[3] = {50, 100, 300};
    for (int i = 0; i < 3; ++i) {
        SCOPED_TRACE(spacings[i]);
        OneWordWindow w;
        w.app->settings.fontName = QStringLiteral("DejaVu Sans");
        w.app->settings.fontSize = 40;
        w.app->extras.letterSpacing = spacings[i];
        QString text = QStringLiteral("comprehends next");
        int position = 0;
        PresentOneWord(*w.app, text, position);
        const auto [left, right] = w.HighlightColumns();
        ASSERT_GE(left, 0);
        EXPECT_NEAR((left + right) / 2.0, w.form.Width() / 2.0, 1.0);
        const QImage& canvas = w.form.Canvas();
        int first = canvas.width();
        for (int y = 0; y < canvas.height(); ++y) {
            // Searches only left of the leftmost ink so far, so first can only shrink; a hit sets
            // it to x and ends the row.
            for (int x = 0; x < first; ++x) {
                // Tests red alone, so that grey text and the red highlight both count as ink
                // against the blue background.
                if (qRed(canvas.pixel(x, y)) > 96) {
                    first = x;
                }
            }
        }
        // Counts leftwards from the centre: ink starting at column 300 with the centre at 400
        // gives 100.
        reach[i] = w.form.Width() / 2 - first;
    }
    EXPECT_LT(reach[0], reach[1]);
    EXPECT_LT(reach[1], reach[2]);
}

}  // namespace
