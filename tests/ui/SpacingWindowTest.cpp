// SPDX-License-Identifier: GPL-3.0-or-later
#include "AppState.h"
#include "engine/Presentations.h"
#include "platform/headless/Headless.h"
#include "settings/CommonDialogs.h"
#include "ui/MainWindow.h"

#include <QRegularExpression>

#include <gtest/gtest.h>

#include <memory>

namespace {

// The real main window offscreen with real fonts; the virtual clock for time.
struct SpacedWindow {
    SpacedWindow(int letter, int word) : headless([](const QString&) {}, windows) {
        headless.platform.surface = &form;
        app = std::make_unique<AppState>(headless.platform);
        app->uiText.StoreBuiltInTexts();
        app->extras.letterSpacing = letter;
        app->extras.wordSpacing = word;
        form.Attach(app.get());
        form.resize(900, 600);
        form.show();
    }
    NoProgramWindows windows;
    MainWindow form;
    HeadlessPlatform headless;
    std::unique_ptr<AppState> app;
};

QStringList Words(const QString& text) {
    return text.split(QRegularExpression(QStringLiteral("\\s+")), Qt::SkipEmptyParts);
}

// Where the window's drawing puts the ink of `text` word-wrapped from the top left in `width`,
// on a window far taller than the page and twice as wide: only what passes the right edge of
// `width` is clipped, and ink up to that edge means a cut word.
QRect InkOf(const QString& text, int width, const FontSpec& font) {
    MainWindow tall;
    tall.resize(width * 2, 4000);
    tall.show();
    tall.DrawWrapped(text, Rect{0, 0, width, 4000}, font, Align::Left, DrawRole::Unit);
    const QImage& canvas = tall.Canvas();
    QRect ink;
    for (int y = 0; y < canvas.height(); ++y) {
        for (int x = 0; x < canvas.width(); ++x) {
            if (qRed(canvas.pixel(x, y)) > 96) {
                ink |= QRect(x, y, 1, 1);
            }
        }
    }
    return ink;
}

// At the extremes of both spacings and in the largest font the font dialog gives, every page
// the window shows holds its whole text: drawn without clipping it stays inside the window, so
// no line is cut off at the bottom and no word at the right; and the pages together are the
// text, word for word.
TEST(SpacingWindow, AtTheExtremesAPageNeverOverflowsAndNoWordIsCut) {
    const QString prose = QStringLiteral(
        "In the day the sun is up and we go out to the sea to see the big ships. By ten it is "
        "hot, so we sit in the shade of a tree and eat a bun. A dog runs by. Then we walk home "
        "by the road, and the sky turns red as the day ends.");
    const struct {
        int letter, word;
    } cases[] = {{50, 50}, {50, 300}, {300, 50}, {300, 300}, {100, 100}};
    int pagesAtNormal = 0;
    int pagesWide = 0;
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << c.letter << " % letters, " << c.word << " % words");
        SpacedWindow w(c.letter, c.word);
        w.app->settings.fontSize = kLargestFontSize;
        const FontSpec font(w.app->settings.fontName, kLargestFontSize,
                            TextSpacing{c.letter, c.word});
        QString text = prose;
        int position = 0;
        QStringList read;
        int pages = 0;
        do {
            PresentPage(*w.app, text, position);
            const QString page = w.app->session.visibleGroup;
            ASSERT_FALSE(page.isEmpty());
            const QRect ink = InkOf(page, w.form.Width(), font);
            EXPECT_LT(ink.bottom(), w.form.Height()) << page.toStdString();
            EXPECT_LT(ink.right(), w.form.Width() - 1) << page.toStdString();
            read += Words(page);
            ++pages;
        } while (position < text.size() && pages < 100);
        EXPECT_EQ(read, Words(prose));
        if (c.letter == 100) {
            pagesAtNormal = pages;
        } else if (c.letter == 300 && c.word == 300) {
            pagesWide = pages;
        }
    }
    // The spacing took effect: wide spacing needs more pages.
    EXPECT_GT(pagesWide, pagesAtNormal);
}

}  // namespace
