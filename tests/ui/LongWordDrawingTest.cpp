// SPDX-License-Identifier: GPL-3.0-or-later
// Words far wider than the window are cut before they are laid out; what can be seen, and the
// lines the text takes, stay as they were.

#include "AppState.h"
#include "HeadlessApp.h"
#include "platform/headless/Headless.h"
#include "ui/MainWindow.h"

#include <gtest/gtest.h>

#include <memory>

namespace {

struct Window {
    Window() : headless([](const QString&) {}, windows) {
        headless.platform.surface = &form;
        app = std::make_unique<AppState>(headless.platform);
        form.Attach(app.get());
        form.resize(800, 600);
        form.show();
        form.SetColors(0x000000, 0xFFFFFF);
    }
    // Rows and columns holding ink.
    QRect Ink() const {
        const QImage& canvas = form.Canvas();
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

    NoProgramWindows windows;
    MainWindow form;
    HeadlessPlatform headless;
    std::unique_ptr<AppState> app;
};

const FontSpec kFont{QStringLiteral("DejaVu Sans"), 32};

TEST(LongWords, AWordFarWiderThanTheWindowIsDrawnAcrossIt) {
    Window w;
    const Rect area = w.form.Area();
    for (const qsizetype length : {qsizetype(3000), qsizetype(2000000)}) {
        SCOPED_TRACE(length);
        w.form.Clear();
        w.form.DrawCentered(QString(length, u'm'), area, kFont, DrawRole::Unit);
        const QRect ink = w.Ink();
        EXPECT_LE(ink.left(), 2);
        EXPECT_GE(ink.right(), area.Width() - 3);
    }
}

TEST(LongWords, AWordFarWiderThanTheWindowKeepsItsLineToItself) {
    Window w;
    const Rect area = w.form.Area();
    const QString after = QStringLiteral(" next words");
    const QString overflowing = QString(3000, u'm') + after;
    const QString huge = QString(2000000, u'm') + after;
    const int lines = w.form.MeasureWrapped(overflowing, area.Width(), kFont);
    EXPECT_EQ(w.form.MeasureWrapped(huge, area.Width(), kFont), lines);
    EXPECT_GT(lines, w.form.MeasureWrapped(after, area.Width(), kFont));
    // Page measurements made from one shaping of the text measure the same.
    EXPECT_EQ(w.form.ShapeWrapped(huge, area.Width(), kFont)->Height(huge.size()), lines);

    w.form.Clear();
    w.form.DrawWrapped(overflowing, area, kFont, Align::Left, DrawRole::Unit);
    const QImage expected = w.form.Canvas().copy();
    w.form.Clear();
    w.form.DrawWrapped(huge, area, kFont, Align::Left, DrawRole::Unit);
    EXPECT_EQ(w.form.Canvas(), expected);
    // The words after it are on the next line, as they were.
    EXPECT_GT(w.Ink().bottom(), lines / 2);
}

}  // namespace
