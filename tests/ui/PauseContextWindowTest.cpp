// SPDX-License-Identifier: GPL-3.0-or-later
#include "AppState.h"
#include "engine/Presentations.h"
#include "platform/headless/Headless.h"
#include "ui/CellFont.h"
#include "ui/MainWindow.h"

#include <QFontMetricsF>
#include <QImage>
#include <QPixmap>

#include <gtest/gtest.h>

#include <memory>

namespace {

// The real main window offscreen with real fonts, on the virtual clock, paused at the start.
struct PausedWindow {
    PausedWindow() : headless([](const QString&) {}, windows) {
        headless.platform.surface = &form;
        app = std::make_unique<AppState>(headless.platform);
        app->uiText.StoreBuiltInTexts();
        app->settings.fontName = QStringLiteral("DejaVu Sans");
        app->settings.fontSize = 40;
        app->session.textActive = true;
        app->session.stopRequested = true;
        form.Attach(app.get());
        form.resize(800, 400);
        form.show();
    }
    // Rows of the window as painted (the context is drawn over the canvas) holding pixels of
    // neither the background blue nor the text grey: the dimmer colour between them.
    int DimRowsBelow(int top) {
        const QImage frame = form.grab().toImage();
        int rows = 0;
        for (int y = top; y < frame.height(); ++y) {
            for (int x = 0; x < frame.width(); ++x) {
                const QColor p = frame.pixelColor(x, y);
                if (p != QColor(0, 128, 192) && std::abs(p.red() - 120) < 20) {
                    ++rows;
                    break;
                }
            }
        }
        return rows;
    }

    NoProgramWindows windows;
    MainWindow form;
    HeadlessPlatform headless;
    std::unique_ptr<AppState> app;
};

// A sentence of many lines: the context holds three, each within the window's width in the real
// face, with the word shown marked; it is painted below the word and goes as reading goes on.
TEST(PauseContextWindow, ThreeLinesInTheRealFaceBelowTheWordUntilReadingGoesOn) {
    PausedWindow w;
    QString text =
        QStringLiteral("Reading ") +
        QStringLiteral("a long sentence that goes on and on without an end ").repeated(40) +
        QStringLiteral("here.");
    int position = 0;
    PresentOneWord(*w.app, text, position);
    ASSERT_TRUE(w.form.ShownContext().has_value());
    const PauseContext& c = *w.form.ShownContext();
    ASSERT_EQ(c.lines.size(), 3);
    EXPECT_EQ(c.lines.join(QLatin1Char('\n')).mid(c.markFrom, c.markTo - c.markFrom),
              QStringLiteral("Reading"));
    const QFontMetricsF metrics(CellHeightFont(c.font.face, c.font.height));
    for (const QString& line : c.lines) {
        EXPECT_LE(metrics.horizontalAdvance(line), c.area.Width()) << line.toStdString();
    }
    EXPECT_GE(c.area.top, w.form.Height() / 2);
    EXPECT_LE(c.area.bottom, w.form.Height());
    EXPECT_GT(w.DimRowsBelow(c.area.top), 10);

    // A click reads on: the context goes with the first word drawn.
    w.app->session.stopRequested = false;
    QString rest = QStringLiteral("one two");
    int from = 0;
    PresentOneWord(*w.app, rest, from);
    EXPECT_FALSE(w.form.ShownContext().has_value());
    EXPECT_EQ(w.DimRowsBelow(w.form.Height() / 2 + 30), 0);
}

TEST(PauseContextWindow, OffNothingIsDrawnBesideTheWord) {
    PausedWindow w;
    w.app->extras.pauseContext = false;
    QString text = QStringLiteral("Tom sat on the mat.");
    int position = 0;
    PresentOneWord(*w.app, text, position);
    EXPECT_FALSE(w.form.ShownContext().has_value());
    EXPECT_EQ(w.DimRowsBelow(w.form.Height() / 2 + 30), 0);
}

}  // namespace
