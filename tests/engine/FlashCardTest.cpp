// SPDX-License-Identifier: GPL-3.0-or-later
#include "AppState.h"
#include "PresentationScript.h"
#include "engine/PresentationCommon.h"
#include "engine/Presentations.h"
#include "platform/headless/Headless.h"
#include "ui/MainWindow.h"

#include <gtest/gtest.h>

namespace {

// Checks how mode 3 shows a text line by line, by two routes. The first three tests hand a text,
// settings and timed commands to ReadInMode, then compare the recorded events and the final state.
// The wrapping test instead calls PresentFlashCard directly on a MainWindow through DrawCard,
// which returns a copy of the canvas, and Ink counts the drawn pixels in a rectangle of it. Event
// times are in milliseconds, so a changed display time shifts the expected transcripts.
TEST(PresentFlashCard, EveryLineIsACard) {
    struct Case {
        const char* name;
        QString text;
        QStringList cards;
    };
    const Case cases[] = {
        {"CR LF list", "cat\r\ndog\r\nbird", {"cat", "dog", "bird"}},
        {"LF-only list", "cat\ndog\nbird", {"cat", "dog", "bird"}},
        {"leading blanks and tabs are skipped", " \t cat\r\n\tdog", {"cat", "dog"}},
        {"a tab inside shows as four blanks", "a\tb", {"a    b"}},
        {"blanks inside are kept", "a  b ", {"a  b "}},
        {"an empty line draws nothing", "cat\r\n\r\ndog", {"cat", "dog"}},
        {"an empty first line draws nothing", "\r\ncat", {"cat"}},
        {"a final line break opens no card", "cat\r\n", {"cat"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const CliRun run = ReadInMode(3, c.text);
        ASSERT_EQ(run.exitCode, 0) << run.errors.toStdString();
        EXPECT_EQ(run.Of(QStringLiteral("show")), Quoted(c.cards)) << run.All().toStdString();
        // Cards are not words: the meter counts none.
        EXPECT_EQ(run.LastState()[QStringLiteral("wordsShown")].toInt(), 0);
    }
}

// The empty line produces a wait but no show: "wonderful" is drawn at 0 and waits 500, the empty
// line waits 400 more with "wonderful" still up, and "dog" follows at 900. The last card has no
// wait, so the closing caption carries the same time as its show.
TEST(PresentFlashCard, AnEmptyLineKeepsThePreviousCardForTheEmptyCardsTime) {
    // «wonderful» (9 characters) stays 200 + 200 × 1.5; the empty line 200 + 200 × entry 0.
    const std::string expected = std::string(R"(0 caption "Lexiglide... Clipboard Text"
0 show "wonderful"
0 wait 500
500 wait 400
900 show "dog"
900 caption "Lexiglide... Finished")");
    for (const QString& text :
         {QStringLiteral("wonderful\r\n\r\ndog"), QStringLiteral("wonderful\n\ndog")}) {
        SCOPED_TRACE(text.toStdString());
        const CliRun run = ReadInMode(3, text);
        ASSERT_EQ(run.exitCode, 0) << run.errors.toStdString();
        EXPECT_EQ(Transcript(run), expected);
        const QJsonObject state = run.LastState();
        EXPECT_FALSE(state[QStringLiteral("textActive")].toBool());
        EXPECT_TRUE(state[QStringLiteral("stopRequested")].toBool());
        EXPECT_EQ(state[QStringLiteral("readingPosition")].toInt(), 0);
    }
}

// The stop arrives just as "Dog" is due, so "Dog" is still drawn and is the one card spoken.
// Without flashing the reading pauses there at once; with flashing the card's 400 ms wait still
// follows the speech.
TEST(PresentFlashCard, AStopSpeaksTheCardAndWaitsOnlyWhenFlashing) {
    struct Case {
        const char* name;
        QString settings;
        // At the card boundary: the end of the card's time, or of its blank time.
        QString stop;
        std::string events;
    };
    const Case cases[] = {
        {"plain", "", QStringLiteral("at 400 set stopRequested true"),
         R"(0 caption "Lexiglide... Clipboard Text"
0 show "cat"
0 wait 400
400 show "Dog"
400 speak " dog:")"},
        {"flashing", "set flashWords 1\nset blankTime 100",
         QStringLiteral("at 500 set stopRequested true"),
         R"(0 caption "Lexiglide... Clipboard Text"
0 show "cat"
0 wait 400
400 wait 100
500 show "Dog"
500 speak " dog:"
500 wait 400)"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Without phonetics.txt the rules only put a blank in front.
        const CliRun run = ReadInMode(
            3, QStringLiteral("cat\r\nDog\r\nbird"),
            QStringLiteral("speech on\nset useTextToSpeech 1\nset phoneticPronunciations 1\n") +
                c.settings,
            c.stop);
        ASSERT_EQ(run.exitCode, 0) << run.errors.toStdString();
        EXPECT_EQ(Transcript(run), c.events);
        const QJsonObject state = run.LastState();
        EXPECT_TRUE(state[QStringLiteral("textActive")].toBool());
        // In "cat\r\nDog\r\nbird" the card "Dog" begins at 5 and "bird" at 10, so the paused
        // reading already points past the spoken card, while wordStartPosition stays on it.
        EXPECT_EQ(state[QStringLiteral("readingPosition")].toInt(), 10);
        EXPECT_EQ(state[QStringLiteral("wordStartPosition")].toInt(), 5);
    }
}

// The card drawn on the real main window, paused after one card.
struct DrawnCard {
    QImage canvas;
    Rect band;
    QRgb back = 0;
};

DrawnCard DrawCard(const QString& line, bool wrapped) {
    HeadlessLog log([](const QString&) {});
    VirtualClock clock(log, 43200);
    // The platform keeps plain pointers to form and clock, so both are declared before app and
    // outlive it when the locals are destroyed in reverse order.
    MainWindow form;
    Platform platform;
    platform.surface = &form;
    platform.pump = &clock;
    platform.clock = &clock;
    AppState app(platform);
    app.settings.fontName = QStringLiteral("DejaVu Sans");
    app.settings.flashCardWrapped = wrapped;
    // Set before the call, so that PresentFlashCard returns after this card with the drawing still
    // on the canvas.
    app.session.stopRequested = true;
    QString text = line;
    int position = 0;
    PresentFlashCard(app, text, position);
    DrawnCard card;
    // A deep copy is needed because form is destroyed when this function returns.
    card.canvas = form.Canvas().copy();
    card.band = WordBand(app);
    // The top left pixel stands for the background, so Ink gives right counts only while no text
    // covers that corner.
    card.back = card.canvas.pixel(0, 0);
    return card;
}

// Pixels that differ from the background in the given columns and rows.
int Ink(const DrawnCard& card, int left, int right, int top, int bottom) {
    int count = 0;
    // The right and bottom limits are excluded, so areas that share a limit, such as the rows
    // above the band and the band itself, count no pixel twice.
    for (int y = top; y < bottom; ++y) {
        for (int x = left; x < right; ++x) {
            if (card.canvas.pixel(x, y) != card.back) {
                ++count;
            }
        }
    }
    return count;
}

TEST(PresentFlashCard, AWrappedCardShowsOnlyWhatFitsInTheBand) {
    const QString line = QStringLiteral(
        "Lorem ipsum dolor sit amet consectetur adipiscing elit sed do eiusmod tempor "
        "incididunt ut labore et dolore magna aliqua Ut enim ad minim veniam quis nostrud");

    const DrawnCard wrapped = DrawCard(line, true);
    const int width = wrapped.canvas.width();
    const int height = wrapped.canvas.height();
    ASSERT_GT(wrapped.band.bottom, wrapped.band.top);
    // Left-aligned from the band's corner, and the lines that do not fit are cut off.
    EXPECT_GT(Ink(wrapped, 0, 8, wrapped.band.top, wrapped.band.bottom), 0);
    EXPECT_EQ(Ink(wrapped, 0, width, 0, wrapped.band.top), 0);
    EXPECT_EQ(Ink(wrapped, 0, width, wrapped.band.bottom, height), 0);
    // Two empty columns at the right edge over the full height show that the lines break before
    // the edge instead of running off it.
    EXPECT_EQ(Ink(wrapped, width - 2, width, 0, height), 0);

    // Unwrapped, the one line is centred and runs off both edges (a glyph, not the gap between
    // two words, at each edge).
    const DrawnCard single = DrawCard(line, false);
    EXPECT_GT(Ink(single, 0, 8, 0, height), 0);
    EXPECT_GT(Ink(single, width - 8, width, 0, height), 0);
}

}  // namespace
