// SPDX-License-Identifier: GPL-3.0-or-later
#include "AppState.h"
#include "HeadlessApp.h"
#include "engine/PageLayout.h"
#include "engine/Presentations.h"
#include "platform/headless/Headless.h"
#include "ui/FillWindowDialog.h"
#include "ui/MainWindow.h"

#include <QPushButton>
#include <QRandomGenerator>
#include <QTest>

#include <gtest/gtest.h>

#include <memory>
#include <vector>

namespace {

// The real main window on the offscreen platform as the drawing surface, the virtual clock for
// time.
struct PageWindow {
    // `windows` is constructed before `headless`, which takes it. The surface is replaced before
    // AppState is made from the platform, and the form is attached only once the AppState exists.
    // The empty function discards the headless output.
    PageWindow() : headless([](const QString&) {}, windows) {
        headless.platform.surface = &form;
        app = std::make_unique<AppState>(headless.platform);
        app->uiText.StoreBuiltInTexts();
        form.Attach(app.get());
        form.resize(800, 600);
        form.show();
    }
    // The leftmost and rightmost columns holding text-coloured pixels (the background has no
    // red in it).
    std::pair<int, int> InkColumns() const {
        const QImage& canvas = form.Canvas();
        // Starting from the far ends makes a canvas without ink return its width and -1, so a
        // caller can recognise it by a negative right column.
        int left = canvas.width();
        int right = -1;
        for (int y = 10; y < canvas.height(); ++y) {
            for (int x = 0; x < canvas.width(); ++x) {
                // The threshold leaves out the faint pixels at the edges of letters. The loop
                // starts at row 10, so the top of the canvas is not examined.
                if (qRed(canvas.pixel(x, y)) > 96) {
                    left = std::min(left, x);
                    right = std::max(right, x);
                }
            }
        }
        return {left, right};
    }

    // Built in this order and destroyed in reverse: AppState is made from the platform, so it
    // stands last and goes first.
    NoProgramWindows windows;
    MainWindow form;
    HeadlessPlatform headless;
    std::unique_ptr<AppState> app;
};

}  // namespace

// Judges the alignment from the pixels drawn: left and right must hug their edge and stay within
// their half of the window, centred must leave equal margins.
TEST(PageWindow, OneWordPerLineIsAlignedAsChosen) {
    const struct {
        const char* name;
        int Settings::*field;
    } cases[] = {{"left", &Settings::oneWordPerLineLeft},
                 {"centred", &Settings::oneWordPerLineCentered},
                 {"right", &Settings::oneWordPerLineRight}};
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << "case " << (&c - &*std::begin(cases)));
        PageWindow w;
        w.app->settings.*c.field = 1;
        QString text = QStringLiteral("alpha beta gamma delta");
        int position = 0;
        PresentPage(*w.app, text, position);
        const auto [left, right] = w.InkColumns();
        // Without ink the columns would be 0 text wide and meaningless, so an empty canvas ends
        // the test here.
        ASSERT_GE(right, 0) << c.name;
        const int width = w.form.Width();
        if (c.field == &Settings::oneWordPerLineLeft) {
            EXPECT_LT(left, 10) << c.name;
            EXPECT_LT(right, width / 2) << c.name;
        } else if (c.field == &Settings::oneWordPerLineRight) {
            EXPECT_GT(left, width / 2) << c.name;
            EXPECT_GT(right, width - 10) << c.name;
        } else {
            // Equal margins make both columns add up to the width: ink from 300 to 500 in a width
            // of 800 gives 800. The 12 allows for uneven letter edges and rounding.
            EXPECT_NEAR(left + right, width, 12) << c.name;
        }
    }
}

TEST(PageWindow, TheTextAreaHoldsThePage) {
    PageWindow w;
    Settings& st = w.app->settings;
    st.useTextArea = true;
    st.textAreaLeft = 300, st.textAreaTop = 200, st.textAreaRight = 500, st.textAreaBottom = 400;
    QString text;
    // Far more words than a square of 200 by 200 pixels can hold, so the page has to end inside
    // the text and the position must lie strictly between 0 and its length.
    for (int i = 0; i < 400; ++i) {
        text += QStringLiteral("word%1 ").arg(i);
    }
    int position = 0;
    PresentPage(*w.app, text, position);
    EXPECT_GT(position, 0);
    EXPECT_LT(position, text.size());
    const QImage& canvas = w.form.Canvas();
    int inside = 0;
    int outside = 0;
    for (int y = 10; y < canvas.height(); ++y) {
        for (int x = 0; x < canvas.width(); ++x) {
            if (qRed(canvas.pixel(x, y)) > 96) {
                // The right and bottom edges do not belong to the area: column 499 is inside,
                // column 500 is outside.
                const bool in = x >= 300 && x < 500 && y >= 200 && y < 400;
                ++(in ? inside : outside);
            }
        }
    }
    // Guards the check below, which an empty canvas would pass as well.
    EXPECT_GT(inside, 500);
    EXPECT_EQ(outside, 0);
}

// Pages laid out from one shaping of the page text break exactly where measuring every step
// in the window's real fonts breaks them: random texts of short and long words, blanks, tabs,
// line breaks and paragraphs, with words from other scripts and emoji that other fonts draw,
// reflowed, with the line breaks kept and one word per line, in random widths, heights, sizes
// and steps.
TEST(PageWindow, ShapedPagesBreakWhereMeasuredPagesBreak) {
    PageWindow w;
    // A fixed seed gives the same texts and sizes on every run, so a trial number in a failure
    // message can be reproduced.
    QRandomGenerator random(2024);
    const QString foreign[] = {QString::fromUtf8("日本語の文"), QString::fromUtf8("Ελληνικά"),
                               QString::fromUtf8("😀"),          QString::fromUtf8("עברית"),
                               QString::fromUtf8("café"),       QString::fromUtf8("x\u009cy")};
    const QString faces[] = {w.app->settings.fontName, QStringLiteral("DejaVu Serif"),
                             QStringLiteral("DejaVu Sans Mono")};
    int shapedPages = 0;
    for (int trial = 0; trial < 160; ++trial) {
        // Every fourth trial mixes in foreign words. As the font goes by trial % 3, each of the
        // three faces meets mixed texts in turn.
        const bool mixed = trial % 4 == 3;
        QString text;
        const int words = static_cast<int>(random.bounded(1, 700));
        for (int i = 0; i < words; ++i) {
            const int r = static_cast<int>(random.bounded(100));
            if (mixed && r < 3) {
                text += foreign[random.bounded(6)];
            } else {
                // About two words in a hundred have 40 to 119 letters, long enough to overflow a
                // narrow line. In mixed trials the branch above takes these draws, so there are no
                // such words there.
                const int length = r < 2 ? static_cast<int>(random.bounded(40, 120))
                                         : static_cast<int>(random.bounded(1, 12));
                text += QString(length, QChar(u'a' + random.bounded(26)));
            }
            // Of 40 draws, 0 and 1 give a paragraph, 2 and 3 a line break, 4 a blank with a tab, 5
            // and 6 two blanks, and the other 33 a single blank.
            const int sep = static_cast<int>(random.bounded(40));
            text += sep == 0   ? QStringLiteral("\r\n\r\n")
                    : sep == 1 ? QStringLiteral("\n\n")
                    : sep < 4  ? QStringLiteral("\r\n")
                    : sep == 4 ? QStringLiteral(" \t")
                    : sep < 7  ? QStringLiteral("  ")
                               : QStringLiteral(" ");
        }
        const FontSpec font{faces[trial % 3], static_cast<int>(random.bounded(24, 61))};
        const int width = static_cast<int>(random.bounded(60, 1400));
        PageLayoutRequest r;
        r.text = &text;
        // Up to 19, which can lie beyond a very short text; the page loop below then does not run
        // for this trial.
        r.start = static_cast<int>(random.bounded(0, 20));
        r.step = static_cast<int>(random.bounded(1, 10));
        r.keepLineBreaks = random.bounded(2) == 1;
        r.oneWordPerLine = random.bounded(6) == 0;
        r.fontSize = font.height;
        r.rectHeight = static_cast<int>(random.bounded(20, 1100));
        // The reference result: each candidate text is measured by the window itself. The
        // functions capture width and font by reference, so they may be used only within this
        // trial.
        r.measure = [&](const QString& t) { return w.form.MeasureWrapped(t, width, font); };
        const PageLayout plain = LayOutPage(r, 0, true);
        // With measuring removed, the layout has to rely on the shaped text alone.
        r.measure = nullptr;
        r.shape = [&](const QString& t) { return w.form.ShapeWrapped(t, width, font); };
        // Page after page, as the reader turns them, each guessed from the one before.
        int previousLength = 0;
        for (int page = 0; page < 3 && r.start < text.size(); ++page) {
            // A copy, so that measuring is switched on for the expected page while `r` keeps its
            // shaping. It takes the current start, which moves on with each page.
            PageLayoutRequest every = r;
            every.shape = nullptr;
            every.measure = [&](const QString& t) { return w.form.MeasureWrapped(t, width, font); };
            // The first page starts where `plain` was laid out, so that result is used again.
            const PageLayout expected = page == 0 ? plain : LayOutPage(every, 0, true);
            // The length of the page before is a starting guess and may affect the speed but not
            // the result; the expected page is laid out with a guess of 0.
            const PageLayout shaped = LayOutPage(r, previousLength);
            const std::string where = "trial " + std::to_string(trial) + " page " +
                                      std::to_string(page) + " face " + font.face.toStdString() +
                                      " " + std::to_string(font.height) + " width " +
                                      std::to_string(width);
            EXPECT_EQ(shaped.pageText, expected.pageText) << where;
            EXPECT_EQ(shaped.position, expected.position) << where;
            EXPECT_EQ(shaped.textEnded, expected.textEnded) << where;
            EXPECT_EQ(shaped.fitted, expected.fitted) << where;
            EXPECT_EQ(shaped.lastFitText, expected.lastFitText) << where;
            EXPECT_EQ(shaped.lastFitPosition, expected.lastFitPosition) << where;
            EXPECT_EQ(shaped.nextLineStart, expected.nextLineStart) << where;
            EXPECT_EQ(shaped.pageLength, expected.pageLength) << where;
            EXPECT_EQ(shaped.words, expected.words) << where;
            ++shapedPages;
            previousLength = shaped.pageLength;
            // Moves on by at least one character, so a page that takes no text cannot repeat: from
            // start 5 with position 5 the next start is 6.
            r.start = std::max(shaped.position, r.start + 1);
        }
    }
    // At most 480 pages are possible, three for each of 160 trials. This makes sure that enough
    // were compared and that short texts did not empty the test.
    EXPECT_GT(shapedPages, 300);
}

// Every beginning of a text that ends a word or a line has the height the window measures for
// it alone.
TEST(PageWindow, ShapedHeightsAreTheMeasuredHeights) {
    PageWindow w;
    QRandomGenerator random(77);
    for (int trial = 0; trial < 40; ++trial) {
        QString text;
        for (int i = 0; i < 150; ++i) {
            text += QString(static_cast<int>(random.bounded(1, 14)), QChar(u'a' + i % 26));
            const int sep = static_cast<int>(random.bounded(12));
            text += sep == 0   ? QStringLiteral("\r\n\r\n")
                    : sep == 1 ? QStringLiteral("\r\n")
                    : sep == 2 ? QString::fromUtf8(" 日本 ")
                               : QStringLiteral(" ");
        }
        const FontSpec font{w.app->settings.fontName, static_cast<int>(random.bounded(24, 61))};
        const int width = static_cast<int>(random.bounded(40, 900));
        // The whole text is shaped once, and the heights of all its beginnings are then asked of
        // this one result.
        const auto shaped = w.form.ShapeWrapped(text, width, font);
        for (qsizetype length = 0; length <= text.size(); ++length) {
            // The test for the end comes first, so text[length] is not read past the last
            // character. The beginnings checked stop before a blank or a carriage return, or are
            // the whole text.
            if (length == text.size() || text[length] == u' ' || text[length] == u'\r') {
                ASSERT_EQ(shaped->Height(length),
                          w.form.MeasureWrapped(text.left(length), width, font))
                    << "trial " << trial << " length " << length;
            }
        }
    }
}

namespace {

// Fixture for the dialog with the row of digits 1 to 9. Tests seed fillWindowStep, open the
// dialog, choose a digit and compare the choice, the drawn cells and the setting, which is written
// when the dialog is accepted.
struct FillDialog : ::testing::Test {
    HeadlessApp h;
    AppState& app = *h.app;
    std::unique_ptr<FillWindowDialog> window;

    void Open() {
        window = std::make_unique<FillWindowDialog>(app);
        window->show();
        // Handles events until the window system has exposed the dialog, since the tests go on to
        // grab its picture and send it input. A failed ASSERT leaves this function, not the test
        // that called it.
        ASSERT_TRUE(QTest::qWaitForWindowExposed(window.get()));
    }
    void Press(const char* name) {
        window->findChild<QPushButton*>(QString::fromLatin1(name))->click();
    }
    // Whether the cell of digit k is drawn inverted (dark paper).
    bool Inverted(int k) {
        const QImage image = window->grab().toImage();
        // Samples one pixel inside the left edge of the cell, beside the digit. Nine cells end at
        // column 179, so a cell is 20 wide and digit 3 is sampled at column 41.
        const QColor c = image.pixelColor(FillWindowDialog::kCell * (k - 1) + 1, 1);
        return c.lightness() < 128;
    }
};

}  // namespace

TEST_F(FillDialog, OkWithoutAClickKeepsTheValue) {
    // A value other than 1, so that the dialog has to show and return the stored step and cannot
    // pass with a fixed first cell.
    app.settings.fillWindowStep = 4;
    Open();
    EXPECT_TRUE(Inverted(4));
    EXPECT_FALSE(Inverted(3));
    Press("btnOkay");
    EXPECT_FALSE(window->isVisible());
    EXPECT_EQ(app.settings.fillWindowStep, 4);
}

TEST_F(FillDialog, AClickOnTheDigitsChoosesOne) {
    Open();
    EXPECT_TRUE(Inverted(1));
    // The clicks build on each other: a click that hits nothing must keep the choice of the line
    // before. Column 45 falls into the third cell of 20 pixels, 120 into the seventh, and 185 lies
    // past the last one at 179.
    const struct {
        QPoint at;
        int selected;
    } clicks[] = {
        {{45, 10}, 3},                  // the third cell
        {{45, 25}, 3},                  // below the row: nothing
        {{179, 19}, 9},                 // the last pixel of the last cell
        {{1, 1}, 1},    {{185, 5}, 1},  // beyond the digits: nothing
        {{120, 3}, 7},
    };
    for (const auto& c : clicks) {
        QTest::mouseClick(window.get(), Qt::LeftButton, {}, c.at);
        EXPECT_EQ(window->SelectedValue(), c.selected) << c.at.x() << "," << c.at.y();
    }
    EXPECT_TRUE(Inverted(7));
    EXPECT_FALSE(Inverted(1));
    EXPECT_EQ(app.settings.fillWindowStep, 1);  // nothing is written before OK
    Press("btnOkay");
    EXPECT_EQ(app.settings.fillWindowStep, 7);
}

TEST_F(FillDialog, CancelLeavesTheValue) {
    app.settings.fillWindowStep = 2;
    Open();
    // Column 165 is in the ninth cell. The choice changes in the dialog while the stored 2 must
    // survive Cancel.
    QTest::mouseClick(window.get(), Qt::LeftButton, {}, QPoint(165, 10));
    EXPECT_EQ(window->SelectedValue(), 9);
    Press("btnCancel");
    EXPECT_FALSE(window->isVisible());
    EXPECT_EQ(app.settings.fillWindowStep, 2);
}

TEST_F(FillDialog, CaptionsComeFromTheLanguageFile) {
    Open();
    EXPECT_EQ(window->windowTitle(), QStringLiteral("Adjust Fill Window Mode"));
    // The flag and the entries are set before the second opening, and the new dialog takes its
    // captions from them. The first opening, with the flag unset, shows the built-in title.
    app.uiText.uiTextLoaded = true;
    app.uiText.entry[49] = QStringLiteral("Fenster füllen");
    app.uiText.entry[39] = QStringLiteral("Gut");
    app.uiText.entry[40] = QStringLiteral("Abbruch");
    Open();
    EXPECT_EQ(window->windowTitle(), QStringLiteral("Fenster füllen"));
    EXPECT_EQ(window->findChild<QPushButton*>(QStringLiteral("btnOkay"))->text(),
              QStringLiteral("Gut"));
    EXPECT_EQ(window->findChild<QPushButton*>(QStringLiteral("btnCancel"))->text(),
              QStringLiteral("Abbruch"));
}

// The keyboard alone works the dialog, wherever the focus is: digits choose, the arrows step
// within 1 to 9, Enter is OK (also on Cancel) and Esc cancels.
TEST_F(FillDialog, TheKeyboardChoosesAndCloses) {
    // The second case goes 7, 8, 9 and back to 8. The third stays at 9 and the fourth at 1 when
    // the arrows push past the ends. In the last the 0 is ignored, so 5 stays chosen, and Esc then
    // drops it.
    const struct {
        const char* focus;  // the control with the focus, or nullptr for the window
        std::vector<Qt::Key> keys;
        int selected;
        bool written;
    } cases[] = {
        {nullptr, {Qt::Key_7}, 7, true},
        {"btnOkay", {Qt::Key_7, Qt::Key_Right, Qt::Key_Right, Qt::Key_Left}, 8, true},
        {"btnCancel", {Qt::Key_9, Qt::Key_Up, Qt::Key_Up}, 9, true},
        {"btnOkay", {Qt::Key_2, Qt::Key_Left, Qt::Key_Down, Qt::Key_Down}, 1, true},
        {"btnOkay", {Qt::Key_5, Qt::Key_0}, 5, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << "case " << (&c - &*std::begin(cases)));
        // 3 is the result of no case, so a value written too early or not at all shows up.
        app.settings.fillWindowStep = 3;
        Open();
        QWidget* target = window.get();
        if (c.focus != nullptr) {
            target = window->findChild<QPushButton*>(QString::fromLatin1(c.focus));
            // Focus on a button is the hard case: buttons handle some keys themselves, yet digits,
            // arrows and Enter must still reach the dialog.
            target->setFocus();
        }
        for (const Qt::Key key : c.keys) {
            QTest::keyClick(target, key);
        }
        EXPECT_EQ(window->SelectedValue(), c.selected) << c.focus;
        EXPECT_TRUE(Inverted(c.selected));
        EXPECT_EQ(app.settings.fillWindowStep, 3);
        QTest::keyClick(target, c.written ? Qt::Key_Return : Qt::Key_Escape);
        EXPECT_FALSE(window->isVisible());
        EXPECT_EQ(app.settings.fillWindowStep, c.written ? c.selected : 3) << c.focus;
    }
    // Keypad digits and Enter as well.
    Open();
    // Keypad keys carry a modifier, and the keypad's Enter is a different key code from Return, so
    // neither is covered by the cases above.
    QTest::keyClick(window.get(), Qt::Key_6, Qt::KeypadModifier);
    QTest::keyClick(window.get(), Qt::Key_Enter, Qt::KeypadModifier);
    EXPECT_EQ(app.settings.fillWindowStep, 6);
}

// The window is wide enough for its whole caption in a bold title font beside the title bar's
// icon and buttons, also for a long caption from the language file.
TEST_F(FillDialog, TheCaptionHasRoomInTheTitleBar) {
    // The empty string stands for the built-in caption and has to come first, because the second
    // round switches the loaded table on and leaves it on.
    for (const QString& caption :
         {QString(), QStringLiteral("Anpassen des Modus „Fenster füllen“ (Wörter je Messung)")}) {
        if (!caption.isEmpty()) {
            app.uiText.uiTextLoaded = true;
            app.uiText.entry[49] = caption;
        }
        Open();
        QFont bold = window->font();
        bold.setBold(true);
        const QFontMetrics title(bold);
        // Measures the caption in a bold copy of the window's font, as a title bar may draw it,
        // and adds four line heights for the icon and the buttons.
        EXPECT_GE(window->width(),
                  title.horizontalAdvance(window->windowTitle()) + 4 * title.height())
            << window->windowTitle().toStdString();
    }
}
