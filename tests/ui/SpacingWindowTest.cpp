// SPDX-License-Identifier: GPL-3.0-or-later
#include "AppState.h"
#include "engine/Presentations.h"
#include "platform/headless/Headless.h"
#include "settings/CommonDialogs.h"
#include "ui/MainWindow.h"

#include <QApplication>
#include <QMouseEvent>
#include <QRegularExpression>

#include <gtest/gtest.h>

#include <memory>
#include <vector>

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

// The rows of text in a picture of the window, top to bottom: for each, its first and last row
// and the strongest text colour in it (the red of the default grey text; the blue background
// has none).
struct TextRow {
    int top, bottom, peak;
};
std::vector<TextRow> TextRows(const QImage& picture) {
    std::vector<TextRow> rows;
    bool inRow = false;
    for (int y = 0; y < picture.height(); ++y) {
        int peak = 0;
        for (int x = 0; x < picture.width(); ++x) {
            peak = std::max(peak, qRed(picture.pixel(x, y)));
        }
        if (peak > 24 && !inRow) {
            rows.push_back(TextRow{y, y, peak});
        } else if (peak > 24) {
            rows.back().bottom = y;
            rows.back().peak = std::max(rows.back().peak, peak);
        }
        inRow = peak > 24;
    }
    return rows;
}

// The rows at full contrast (the text grey's red, 192) and those dimmed to two fifths of it.
std::vector<int> FullRows(const std::vector<TextRow>& rows) {
    std::vector<int> full;
    for (size_t i = 0; i < rows.size(); ++i) {
        EXPECT_TRUE(rows[i].peak > 170 || rows[i].peak < 100) << "row " << i << " " << rows[i].peak;
        if (rows[i].peak > 170) {
            full.push_back(static_cast<int>(i));
        }
    }
    return full;
}

void MovePointer(QWidget& window, int y) {
    const QPoint at(window.width() / 2, y);
    QMouseEvent move(QEvent::MouseMove, at, window.mapToGlobal(at), Qt::NoButton, Qt::NoButton,
                     Qt::NoModifier);
    QApplication::sendEvent(&window, &move);
}

// Line focus in Page mode: the line under the pointer, the top line in auto scroll, the line
// being typed out in teletype keep the text's contrast, the others are dimmed; off, nothing is.
TEST(LineFocusWindow, OnlyTheLineBeingReadKeepsItsContrast) {
    QString text;
    for (int i = 0; i < 60; ++i) {
        text += QStringLiteral("words in a row ");
    }
    const std::vector<int> all = {0, 1, 2, 3, 4};
    const struct {
        const char* name;
        bool focus;
        int Settings::*mode;  // a switch to turn on, or none
        int pointerRow;       // -1: the pointer stays away
        std::vector<int> full;
    } cases[] = {
        {"off", false, nullptr, 2, all},
        {"under the pointer", true, nullptr, 2, {2}},
        {"pointer on another line", true, nullptr, 4, {4}},
        {"pointer never over the window", true, nullptr, -1, {0}},
        {"auto scroll: the top line", true, &Settings::autoScroll, 3, {0}},
        {"teletype: the line typed out last", true, &Settings::teletypeByWord, 0, {4}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        SpacedWindow w(100, 100);
        w.app->extras.lineFocus = c.focus;
        w.app->settings.fontSize = 40;
        w.app->settings.displayTime = 1;
        if (c.mode != nullptr) {
            w.app->settings.*c.mode = 1;
        }
        // Five lines of text in the window's upper part.
        w.app->settings.useTextArea = true;
        w.app->settings.textAreaLeft = 0, w.app->settings.textAreaTop = 0;
        w.app->settings.textAreaRight = 900, w.app->settings.textAreaBottom = 240;
        int position = 0;
        w.app->session.textActive = true;  // a text being read: teletype goes to the page's end
        PresentPage(*w.app, text, position);
        std::vector<TextRow> rows = TextRows(w.form.grab().toImage());
        ASSERT_EQ(rows.size(), 5u);
        if (c.pointerRow >= 0) {
            MovePointer(w.form,
                        (rows[size_t(c.pointerRow)].top + rows[size_t(c.pointerRow)].bottom) / 2);
            rows = TextRows(w.form.grab().toImage());
            ASSERT_EQ(rows.size(), 5u);
        }
        EXPECT_EQ(FullRows(rows), c.full);
    }
}

}  // namespace
