// SPDX-License-Identifier: GPL-3.0-or-later
#include "AppState.h"
#include "engine/Presentations.h"
#include "platform/headless/Headless.h"
#include "ui/MainWindow.h"

#include <gtest/gtest.h>

#include <memory>

namespace {

// Text-coloured pixels (the default grey; the blue background has no red) inside a rectangle.
int InkIn(const QImage& image, const QRect& box) {
    int ink = 0;
    // QRect's bottom and right are the last row and column inside it, so "<=" covers the box
    // exactly: 40 rows from 538 end at 577.
    for (int y = box.top(); y <= box.bottom(); ++y) {
        for (int x = box.left(); x <= box.right(); ++x) {
            ink += qRed(image.pixel(x, y)) > 96 ? 1 : 0;
        }
    }
    return ink;
}

TEST(LivePaceWindow, ThePaceIsDrawnLeftOfThePauseLengthBox) {
    for (const bool on : {true, false}) {
        SCOPED_TRACE(on ? "on" : "off");
        NoProgramWindows windows;
        MainWindow form;
        HeadlessPlatform headless([](const QString&) {}, windows);
        headless.platform.surface = &form;
        AppState app(headless.platform);
        app.uiText.StoreBuiltInTexts();
        form.Attach(&app);
        form.resize(1000, 600);
        form.show();
        app.settings.fontName = QStringLiteral("DejaVu Sans");
        // On in both passes, so the pause length acts as a control: its ink shows that drawing
        // worked even when the pace box must be empty.
        app.settings.showPauseLength = 1;
        app.extras.livePace = on;
        app.session.stopRequested = false;
        QString text;
        for (int i = 0; i < 40; ++i) {
            text += QStringLiteral("word ");
        }
        int position = 0;
        PresentOneWord(app, text, position);
        const QImage& canvas = form.Canvas();
        const int w = canvas.width();
        const int h = canvas.height();
        const QRect pauseBox(w - 122, h - 62, 100, 40);
        // Covers the columns from w - 432 to w - 133, which leaves a gap of 10 before the pause
        // box at w - 122. Ink from the pause length therefore cannot be counted as the pace.
        const QRect paceBox(w - 432, h - 62, 300, 40);
        EXPECT_GT(InkIn(canvas, pauseBox), 0);
        if (on) {
            EXPECT_GT(InkIn(canvas, paceBox), 100);
        } else {
            // Exactly none, so nothing else, the word included, may reach into this box.
            EXPECT_EQ(InkIn(canvas, paceBox), 0);
        }
    }
}

}  // namespace
