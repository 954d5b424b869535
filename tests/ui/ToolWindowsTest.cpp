// SPDX-License-Identifier: GPL-3.0-or-later
#include "AppState.h"
#include "HeadlessApp.h"
#include "commands/FullScreen.h"
#include "ui/AboutWindow.h"
#include "ui/MainWindow.h"
#include "ui/PreviousTextWindow.h"

#include <QElapsedTimer>
#include <QLabel>
#include <QPushButton>
#include <QScreen>
#include <QTest>

#include <gtest/gtest.h>

namespace {

// Rows of pixels in the text colour's red (the default background has none), counted as runs:
// the lines of text drawn.
int TextLines(const QImage& image) {
    int lines = 0;
    bool inLine = false;
    for (int y = 0; y < image.height(); ++y) {
        bool ink = false;
        for (int x = 0; x < image.width() && !ink; ++x) {
            ink = qRed(image.pixel(x, y)) > 96;
        }
        lines += ink && !inLine ? 1 : 0;
        inLine = ink;
    }
    return lines;
}

// The height of the drawn text from its first to its last row of ink.
int InkHeight(const QImage& image) {
    int top = -1;
    int bottom = -1;
    for (int y = 0; y < image.height(); ++y) {
        for (int x = 0; x < image.width(); ++x) {
            if (qRed(image.pixel(x, y)) > 96) {
                top = top < 0 ? y : top;
                bottom = y;
                break;
            }
        }
    }
    return top < 0 ? 0 : bottom - top + 1;
}

}  // namespace

TEST(ShowPrevWindow, OneParagraphInTheMainWindowsColoursWrappedAnewOnResize) {
    HeadlessApp h;
    h.app->uiText.StoreBuiltInTexts();
    h.app->settings.fontName = QStringLiteral("DejaVu Sans");
    h.app->settings.fontSize = 80;  // the main window's size does not count here
    QString text;
    for (int i = 0; i < 30; ++i) {
        text += QStringLiteral("reading ");
    }
    h.app->tools.previousText = text.left(120) + QStringLiteral("\r\n") + text.left(100);
    PreviousTextWindow window(*h.app);
    window.resize(900, 500);
    window.show();
    const QImage wide = window.grab().toImage();
    // The line break reads as two blanks, and the excerpt keeps them.
    EXPECT_FALSE(h.app->tools.previousText.contains(QLatin1Char('\r')));
    EXPECT_TRUE(h.app->tools.previousText.contains(QStringLiteral("reading   reading")));
    EXPECT_EQ(wide.pixelColor(wide.width() - 2, wide.height() - 2),
              QColor(0, 128, 192));  // the main window's background
    window.resize(300, 500);
    const QImage narrow = window.grab().toImage();
    const int wideLines = TextLines(wide);
    const int narrowLines = TextLines(narrow);
    EXPECT_GE(wideLines, 2);
    EXPECT_GT(narrowLines, wideLines + 2);
    // 32-pixel characters: the lines are about 37 pixels apart whatever the main window's size.
    const double pitch = double(InkHeight(narrow)) / narrowLines;
    EXPECT_GT(pitch, 28);
    EXPECT_LT(pitch, 42);
    QTest::mouseClick(&window, Qt::LeftButton, {}, QPoint(150, 250));
    EXPECT_FALSE(window.isVisible());
}

TEST(ShowPrevWindow, AnEmptyExcerptShowsAnEmptyWindow) {
    HeadlessApp h;
    h.app->uiText.StoreBuiltInTexts();
    PreviousTextWindow window(*h.app);
    window.resize(400, 300);
    window.show();
    EXPECT_EQ(TextLines(window.grab().toImage()), 0);
    EXPECT_EQ(window.windowTitle(), QStringLiteral("Show Previous 350"));
}

TEST(AboutBox, NameVersionLicenceAndEngineAndNoAddress) {
    HeadlessApp h;
    h.app->uiText.StoreBuiltInTexts();
    h.app->pronunciation.scriptEngineVersion = QStringLiteral("PCRE2 10.42 2022-12-11");
    AboutWindow about(*h.app);
    about.show();
    EXPECT_EQ(about.windowTitle(), QStringLiteral("About..."));
    EXPECT_EQ(about.findChild<QLabel*>(QStringLiteral("Label2"))->text(),
              QStringLiteral("Lexiglide Version 3.3"));
    EXPECT_EQ(about.findChild<QLabel*>(QStringLiteral("Label1"))->text(),
              QStringLiteral("GNU General Public License, version 3 or later"));
    EXPECT_EQ(about.findChild<QLabel*>(QStringLiteral("lblScriptEngine"))->text(),
              QStringLiteral("PCRE2 10.42 2022-12-11"));
    // No line names an address, and clicking any of them opens nothing.
    for (QLabel* l : about.findChildren<QLabel*>()) {
        for (const char* address : {"@", "http", "www.", ".invalid"}) {
            EXPECT_FALSE(l->text().contains(QLatin1String(address))) << l->text().toStdString();
        }
        QTest::mouseClick(l, Qt::LeftButton, {}, l->rect().center());
    }
    EXPECT_TRUE(h.Of(QStringLiteral("shell")).isEmpty());
    about.findChild<QPushButton*>(QStringLiteral("Command1"))->click();
    EXPECT_FALSE(about.isVisible());

    // With a language file the caption and the button come from it.
    for (int n = 1; n <= 150; ++n) {
        h.app->uiText.entry[static_cast<size_t>(n)] = QStringLiteral("text %1").arg(n);
    }
    h.app->uiText.uiTextLoaded = true;
    AboutWindow translated(*h.app);
    EXPECT_EQ(translated.windowTitle(), QStringLiteral("text 68"));
    EXPECT_EQ(translated.findChild<QPushButton*>(QStringLiteral("Command1"))->text(),
              QStringLiteral("text 39"));
}

TEST(FullScreenWindow, TheMainWindowTakesTheScreenAndComesBackMaximised) {
    NoProgramWindows windows;
    HeadlessPlatform headless([](const QString&) {}, windows);
    MainWindow form;
    headless.platform.surface = &form;
    AppState app(headless.platform);
    app.uiText.StoreBuiltInTexts();
    form.Attach(&app);
    form.show();
    form.StartNotifyingSizes();
    app.sources.initialClientWidth = 557;
    app.sources.initialClientHeight = 213;
    QElapsedTimer timer;
    timer.start();
    FullScreen(app);
    EXPECT_LT(timer.elapsed(), 900);  // no waiting out a window manager that is not there
    EXPECT_TRUE(form.isFullScreen());
    EXPECT_EQ(form.geometry(), form.screen()->geometry());
    EXPECT_EQ(form.Canvas().size(), form.screen()->geometry().size());
    FullScreen(app);
    EXPECT_FALSE(form.isFullScreen());
    EXPECT_TRUE(form.isMaximized());
    EXPECT_EQ(form.WindowState(), 2);
}
