// SPDX-License-Identifier: GPL-3.0-or-later
// Fonts given as a cell height, drawn and measured with the real fonts of the main window.
#include "AppState.h"
#include "HeadlessApp.h"
#include "TestSupport.h"
#include "engine/PageKeys.h"
#include "engine/Presentations.h"
#include "platform/headless/Headless.h"
#include "ui/CellFont.h"
#include "ui/MainWindow.h"

#include <QFontInfo>
#include <QFontMetrics>
#include <QImage>

#include <gtest/gtest.h>

#include <memory>

namespace {

// Checks fonts made by CellHeightFont at three levels: their metrics, the pixels they leave on a
// MainWindow, and a script run through RunCli. For the pixel tests RealWindow makes the form the
// platform's surface, so that the Present functions, given its AppState, paint on the form's
// canvas. InkRows and Band then read that canvas back. The tests loop over this table, so a face
// or size added here goes through all the levels.
const struct FontCase {
    const char* face;
    int size;
} kFonts[] = {{"DejaVu Sans", 24},     {"DejaVu Sans", 32},     {"DejaVu Sans", 48},
              {"Liberation Sans", 24}, {"Liberation Sans", 32}, {"Liberation Sans", 41},
              {"Tahoma", 32}};

QString CaseName(const FontCase& c) {
    return QStringLiteral("%1 %2").arg(QString::fromUtf8(c.face)).arg(c.size);
}

struct RealWindow {
    RealWindow() : headless([](const QString&) {}, windows) {
        AddDefaultFace();
        // The surface is set before AppState is built from the platform.
        headless.platform.surface = &form;
        app = std::make_unique<AppState>(headless.platform);
        app->uiText.StoreBuiltInTexts();
        form.Attach(app.get());
        // Band and the tests below write 640 and 480 as plain numbers, so this size cannot change
        // alone.
        form.resize(640, 480);
        form.show();
    }
    QImage Band(int top, int height) const { return form.Canvas().copy(0, top, 640, height); }
    // Rows holding text-coloured pixels (the background has little red in it).
    std::pair<int, int> InkRows() const {
        const QImage& canvas = form.Canvas();
        // Starting from the height and -1 makes a canvas without ink return bottom below top, for
        // example {480, -1}.
        int top = canvas.height();
        int bottom = -1;
        for (int y = 0; y < canvas.height(); ++y) {
            for (int x = 0; x < canvas.width(); ++x) {
                if (qRed(canvas.pixel(x, y)) > 96) {
                    top = std::min(top, y);
                    bottom = std::max(bottom, y);
                    break;
                }
            }
        }
        return {top, bottom};
    }

    // Members are built in this order and destroyed in reverse: headless needs windows, and app
    // goes first, while the platform and the form it draws on still exist.
    NoProgramWindows windows;
    MainWindow form;
    HeadlessPlatform headless;
    std::unique_ptr<AppState> app;
};

}  // namespace

TEST(CellHeightFont, TheDefaultFaceIsTahoma) {
    AddDefaultFace();
    // QFontInfo tells which font was really matched, so a substitute for Tahoma would show up here
    // under its own family name.
    EXPECT_EQ(QFontInfo(CellHeightFont(QStringLiteral("Tahoma"), 32)).family(),
              QStringLiteral("Tahoma"));
}

TEST(CellHeightFont, OneLineFillsTheCellAndTwoOverflowIt) {
    AddDefaultFace();
    // Wide enough that the sample never wraps by itself; only the "\n" in the second one makes two
    // lines.
    const QRect wide(0, 0, 2000, 1 << 20);
    for (const FontCase& c : kFonts) {
        // The index comes from the address of c within kFonts, so c must stay a reference; a copy
        // would give a meaningless number.
        SCOPED_TRACE(testing::Message() << "case " << (&c - &*std::begin(kFonts)));
        const QFontMetrics metrics(CellHeightFont(QString::fromUtf8(c.face), c.size));
        const std::string name = CaseName(c).toStdString();
        EXPECT_LE(metrics.boundingRect(wide, Qt::TextWordWrap, QStringLiteral("Hg ly")).height(),
                  c.size)
            << name;
        EXPECT_GT(metrics.boundingRect(wide, Qt::TextWordWrap, QStringLiteral("Hg\nly")).height(),
                  c.size)
            << name;
        EXPECT_GE(metrics.height(), c.size - 2) << name;
    }
}

TEST(CellHeightFont, DownScrollsThePageByExactlyItsFirstLine) {
    QString text;
    for (int i = 1; i <= 300; ++i) {
        // The running number makes lines differ, so the search for the scrolled line cannot settle
        // on a lookalike.
        text += QStringLiteral("w%1 reading page ").arg(i);
    }
    for (const FontCase& c : kFonts) {
        SCOPED_TRACE(testing::Message() << "case " << (&c - &*std::begin(kFonts)));
        RealWindow w;
        AppState& app = *w.app;
        app.settings.fontName = QString::fromUtf8(c.face);
        app.settings.fontSize = c.size;
        app.session.currentText = text;
        app.session.readingPosition = 0;
        PresentPage(app, app.session.currentText, app.session.readingPosition);
        // Copied because the scroll below repaints the canvas.
        const QImage before = w.form.Canvas().copy();
        const auto [top, bottom] = w.InkRows();
        // The page fits: its last line ends inside the window, a cell above the bottom at most.
        EXPECT_LT(top, c.size) << CaseName(c).toStdString();
        // For size 32 the lowest ink must lie between rows 385 and 477.
        EXPECT_GT(bottom, 480 - 3 * c.size) << CaseName(c).toStdString();
        EXPECT_LT(bottom, 480 - 2) << CaseName(c).toStdString();

        PageScrollLine(app);
        // What was the second line is now the first, pixel for pixel, one line pitch higher.
        const QImage firstLine = w.Band(0, c.size);
        int pitch = 0;
        // Finds the smallest shift at which the old page matches the new top band. For size 32 it
        // tries 1 to 64 and accepts 30 to 34; with no match pitch stays 0 and fails the lower
        // limit.
        for (int dy = 1; dy <= 2 * c.size && pitch == 0; ++dy) {
            if (before.copy(0, dy, 640, c.size) == firstLine) {
                pitch = dy;
            }
        }
        EXPECT_GE(pitch, c.size - 2) << CaseName(c).toStdString();
        EXPECT_LE(pitch, c.size + 2) << CaseName(c).toStdString();
    }
}

TEST(CellHeightFont, OneWordAndFlashCardStayCentred) {
    for (const FontCase& c : kFonts) {
        SCOPED_TRACE(testing::Message() << "case " << (&c - &*std::begin(kFonts)));
        for (const int mode : {1, 3}) {
            RealWindow w;
            AppState& app = *w.app;
            app.settings.fontName = QString::fromUtf8(c.face);
            app.settings.fontSize = c.size;
            app.settings.mode = mode;
            app.session.stopRequested = true;
            QString text = QStringLiteral("Remember");
            int position = 0;
            if (mode == 1) {
                PresentOneWord(app, text, position);
            } else {
                PresentFlashCard(app, text, position);
            }
            const auto [top, bottom] = w.InkRows();
            // Must come before the centring check: an empty canvas gives 480 + -1 = 479, which
            // would pass as centred.
            ASSERT_GE(bottom, top) << CaseName(c).toStdString();
            // The sum is twice the middle row, so 480 means centred on row 240. For size 32 the
            // sum may be off by 20, which is 10 rows.
            EXPECT_NEAR(top + bottom, 480, c.size / 2 + 4) << CaseName(c).toStdString();
        }
    }
}

// The driver on the real window: Down removes the first line, whose end is a line break here.
TEST(CellHeightFont, TheDriverMeasuresWithTheWindowsFonts) {
    for (const FontCase& c : kFonts) {
        SCOPED_TRACE(testing::Message() << "case " << (&c - &*std::begin(kFonts)));
        const QString script =
            QStringLiteral(
                "set fontName %1\nset fontSize %2\nset observeNewLines 1\n"
                "drop-text %3\nkey Down\n")
                .arg(Json(QString::fromUtf8(c.face)))
                .arg(c.size)
                .arg(Json(QStringLiteral("one two\r\nthree four\r\nfive six\r\nseven")));
        CliOptions options;
        options.size = QStringLiteral("640x480");
        options.windowSurface = true;
        const CliRun run = RunCli(script, options);
        ASSERT_EQ(run.exitCode, 0) << run.errors.toStdString();
        const QStringList shows = run.Of(QStringLiteral("show"));
        // One show for the dropped text and one after Down; fatal, because shows[1] is read next.
        ASSERT_EQ(shows.size(), 2) << run.All().toStdString();
        // Only the start is compared, opening quote included, as what follows depends on how much
        // fits the page.
        EXPECT_TRUE(shows[1].startsWith(QStringLiteral("\"three four"))) << run.All().toStdString();
    }
}
