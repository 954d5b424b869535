// SPDX-License-Identifier: GPL-3.0-or-later
#include "AppState.h"
#include "TestSupport.h"
#include "commands/KeyboardMouse.h"
#include "platform/headless/Headless.h"
#include "sources/OpenFile.h"
#include "ui/MainWindow.h"

#include <QImage>

#include <gtest/gtest.h>

#include <memory>

namespace {

// The real main window on the offscreen platform with the program's state behind it.
struct HintWindow {
    HintWindow() : headless([this](const QString& line) { log.append(line); }, windows) {
        headless.platform.surface = &form;
        app = std::make_unique<AppState>(headless.platform);
        app->uiText.StoreBuiltInTexts();
        form.Attach(app.get());
        form.resize(900, 600);
        form.show();
    }
    // Pixels of the window as it is shown, counted by colour in rows [top, bottom): close to
    // `colour` within `tolerance` in each channel.
    int Pixels(const QColor& colour, int tolerance, int top, int bottom) {
        const QImage shown = form.grab().toImage().convertToFormat(QImage::Format_RGB32);
        int n = 0;
        for (int y = top; y < bottom; ++y) {
            for (int x = 0; x < shown.width(); ++x) {
                const QColor c = shown.pixelColor(x, y);
                n += std::abs(c.red() - colour.red()) <= tolerance &&
                     std::abs(c.green() - colour.green()) <= tolerance &&
                     std::abs(c.blue() - colour.blue()) <= tolerance;
            }
        }
        return n;
    }

    QStringList log;
    NoProgramWindows windows;
    MainWindow form;
    HeadlessPlatform headless;
    std::unique_ptr<AppState> app;
};

const QColor kText(192, 192, 192);
const QColor kBack(0, 128, 192);
// The hint's colour: the text colour a little under halfway from the background.
const QColor kFaint(86, 156, 192);

}  // namespace

// Before any text, the middle of the window holds a faint line in a colour between the text and
// the background, and none in the text colour; the program's own drawing (the canvas) is
// untouched by it. The first text drawn takes it away for good, also from where the text is not.
TEST(StartHint, AFaintLineUntilTheFirstText) {
    HintWindow w;
    const int middle = w.form.height() / 2;
    EXPECT_TRUE(w.form.ShowsStartHint());
    EXPECT_GT(w.Pixels(kFaint, 6, middle - 20, middle + 20), 200);
    EXPECT_EQ(w.Pixels(kText, 40, 0, w.form.height()), 0);
    EXPECT_EQ(w.Pixels(kFaint, 6, 0, middle - 40), 0);
    const QImage canvas = w.form.Canvas().convertToFormat(QImage::Format_RGB32);
    EXPECT_EQ(canvas.pixelColor(canvas.width() / 2, canvas.height() / 2), kBack);
    // Clearing the window (as a resize does) leaves it.
    w.form.Clear();
    EXPECT_GT(w.Pixels(kFaint, 6, middle - 20, middle + 20), 200);

    // A short text in Page mode fills only the top of the window.
    DropText(*w.app, QStringLiteral("Go."));
    EXPECT_FALSE(w.form.ShowsStartHint());
    EXPECT_GT(w.Pixels(kText, 40, 0, middle - 40), 0);
    EXPECT_EQ(w.Pixels(kFaint, 20, middle - 40, w.form.height()), 0);
    // X clears the window: it stays empty.
    KeyDown(*w.app, 'X', 0);
    EXPECT_EQ(w.Pixels(kFaint, 20, 0, w.form.height()), 0);
    EXPECT_EQ(w.Pixels(kText, 40, 0, w.form.height()), 0);
}

// The hint is the window's alone: the driver's log has no line for it, with the recording surface
// or the real window.
TEST(StartHint, TheDriverLogsNothingOfIt) {
    for (const bool window : {false, true}) {
        CliOptions options;
        options.windowSurface = window;
        const CliRun run = RunCli(QStringLiteral("resize 800 500\n"), options);
        ASSERT_EQ(run.exitCode, 0) << run.errors.toStdString();
        EXPECT_TRUE(run.lines.isEmpty()) << run.All().toStdString();
    }
}
