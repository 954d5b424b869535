// SPDX-License-Identifier: GPL-3.0-or-later
#include "HeadlessApp.h"
#include "TestSupport.h"

#include "engine/History.h"
#include "engine/PageKeys.h"
#include "engine/PageLayout.h"
#include "engine/Presentations.h"
#include "engine/ReadingRun.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QRandomGenerator>
#include <QRegularExpression>

#include <gtest/gtest.h>

// The headless metrics: a font of height s has characters s / 2 wide and lines s tall. With the
// page font of 24 in the 1000 × 700 window a line holds 83 characters, and 29 lines (696 pixels)
// fit: the 30th makes the page at least as tall as the window.

namespace {

// Splitting at every run of blanks, tabs and line breaks drops the layout, so a reflowed page can
// be compared with its source text word by word.
QStringList Words(const QString& text) {
    return text.split(QRegularExpression(QStringLiteral("\\s+")), Qt::SkipEmptyParts);
}

// Empty text counts as no lines, settled here before WrapLines is asked. The layout test
// multiplies this count by the font size to get a pixel height, so an empty page measures 0.
int Lines(const QString& text, int width, int font) {
    return text.isEmpty() ? 0 : static_cast<int>(WrapLines(text, width, font).size());
}

// A text of numbered words (so that a lost or repeated word shows) with line breaks inside
// paragraphs and empty lines between them.
QString NumberedText(int words, int seed = 7) {
    // The generator is seeded, so the same word count and seed give the same text on every run and
    // a failure can be repeated.
    QRandomGenerator random(seed);
    QString text;
    for (int i = 1; i <= words; ++i) {
        text += QStringLiteral("w%1").arg(i);
        // Zero to five extra letters vary the word widths, so lines and pages break at irregular
        // places.
        text += QString(static_cast<int>(random.bounded(6)), QLatin1Char('x'));
        const int r = static_cast<int>(random.bounded(40));
        // Leaving before a separator is added makes the text end on its last word, with no
        // trailing blank or line break.
        if (i == words) {
            break;
        }
        // Of the 40 values of r, 0 gives an empty line, 1 to 3 give a single line break and the
        // other 36 give a blank.
        text += r == 0  ? QStringLiteral("\r\n\r\n")
                : r < 4 ? QStringLiteral("\r\n")
                        : QStringLiteral(" ");
    }
    return text;
}

// Words separated by single blanks only.
QString PlainText(int words) {
    QStringList list;
    for (int i = 1; i <= words; ++i) {
        // Word 8 becomes "v8y", since 8 % 7 is 1. The number keeps each word distinct while the
        // tail varies its width.
        list.append(QStringLiteral("v%1").arg(i) + QString(i % 7, QLatin1Char('y')));
    }
    return list.join(QLatin1Char(' '));
}

// The program state on the headless platform with a text started in Page mode.
struct PageFixture {
    // The font is set to 24 here, which the line and page counts in these tests rely on. A test
    // that needs other settings changes them before Load, because Load already lays out the first
    // page.
    explicit PageFixture(int width = 1000, int height = 700) : h(width, height), app(*h.app) {
        app.uiText.StoreBuiltInTexts();
        app.settings.fontSize = 24;
    }

    // Both flags are put back to their idle values before Start, so a second Load on the same
    // fixture begins a new text even if the previous one was left half read.
    void Load(const QString& text) {
        app.session.textActive = false;
        app.session.stopRequested = true;
        Start(app, TextAsItStands(app, text, TextKind::Results));
    }
    // Returns what every "show" entry logged so far displayed, the one from Load included, with
    // the JSON quoting undone.
    QStringList Shows() const {
        QStringList out;
        for (const QString& s : h.Of(QStringLiteral("show"))) {
            out.append(Unjson(s));
        }
        return out;
    }
    // Searches the log from its end, so the newest page is found first; the result is empty if
    // nothing was shown yet. A log line is a time, an event name and its data. Taking everything
    // from the third field on keeps the blanks inside the page text.
    QString LastShow() const {
        for (qsizetype i = h.log.size() - 1; i >= 0; --i) {
            const QString& line = h.log[i];
            if (line.section(QLatin1Char(' '), 1, 1) == QLatin1String("show")) {
                return Unjson(line.section(QLatin1Char(' '), 2));
            }
        }
        return {};
    }
    // Every page up to the end of the text (each turned with Space), at most `limit` of them.
    QStringList AllPages(int limit = 100000) {
        // The list starts with the page already on screen, so Load must have run first, and that
        // page counts towards the limit. If the limit stops the loop, textActive is still true,
        // which is how callers tell an endless run from a finished one.
        QStringList pages{LastShow()};
        while (app.session.textActive && pages.size() < limit) {
            PageNext(app);
            pages.append(LastShow());
        }
        return pages;
    }
    int Width() const {
        const Settings& st = app.settings;
        return st.useTextArea ? st.textAreaRight - st.textAreaLeft : h.surface.Width();
    }
    int PageLines() const {
        const Settings& st = app.settings;
        const int height = st.useTextArea ? st.textAreaBottom - st.textAreaTop : h.surface.Height();
        // A page must stay strictly below the height, hence the minus one. For 700 pixels, 699 /
        // 24 gives 29 lines. An area of exactly 696 pixels would hold only 28, because 29 lines
        // would be as tall as the area.
        return (height - 1) / st.fontSize;  // the most lines that stay below the height
    }

    // h must stay declared before app: members are initialized in declaration order, and app is a
    // reference into the object that h holds.
    HeadlessApp h;
    AppState& app;
};

}  // namespace

TEST(PagePresentation, StartShowsTheFirstPageInTheMinimumFont) {
    const CliRun run =
        RunCli(QStringLiteral("set fontSize 20\nclipboard \"Short text.\"\n"
                              "menu mnuClipboard\nstate\n"));
    ASSERT_EQ(run.exitCode, 0) << run.errors.toStdString();
    EXPECT_EQ(run.Of(QStringLiteral("show")), QStringList{QStringLiteral("\"Short text.\"")});
    // The script asked for 20, so the start itself has raised the font to the minimum of 24.
    EXPECT_EQ(run.LastState()[QStringLiteral("fontSize")].toInt(), 24);
    EXPECT_EQ(run.LastState()[QStringLiteral("caption")].toString(),
              QStringLiteral("Lexiglide... Finished"));
    // A text that fits on one page is finished as soon as it is shown, without any page turn.
    EXPECT_FALSE(run.LastState()[QStringLiteral("textActive")].toBool());
}

// A single line break turns into a blank unless observeNewLines is set, while an empty line
// survives either way. LF input comes out as CR LF. A tab at the start becomes six blanks, but a
// tab between words stays a tab.
TEST(PagePresentation, ReflowsLinesAndKeepsParagraphs) {
    const struct {
        const char* name;
        const char* text;
        int observeNewLines;
        const char* shown;
    } cases[] = {
        {"CR LF reflowed", "one two\r\nthree\r\n\r\nfour\r\nfive", 0,
         "one two three\r\n\r\nfour five"},
        {"CR LF kept", "one two\r\nthree\r\n\r\nfour\r\nfive", 1,
         "one two\r\nthree\r\n\r\nfour\r\nfive"},
        {"LF reflowed", "one two\nthree\n\nfour\nfive", 0, "one two three\r\n\r\nfour five"},
        {"LF kept", "one two\nthree\n\nfour\nfive", 1, "one two\r\nthree\r\n\r\nfour\r\nfive"},
        {"leading line breaks skipped", "\r\n\r\n  one", 0, "one"},
        {"a leading tab indents", "\tone\ttwo three", 0, "      one\ttwo three"},
        {"blanks before a line break", "one   \r\ntwo", 0, "one two"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << "case " << (&c - &*std::begin(cases)));
        // The text is filled in last, so a percent sign followed by a digit inside it could not be
        // taken for a placeholder.
        const CliRun run = RunCli(QStringLiteral("set observeNewLines %1\nclipboard %2\n"
                                                 "menu mnuClipboard\n")
                                      .arg(c.observeNewLines)
                                      .arg(Json(QString::fromUtf8(c.text))));
        ASSERT_EQ(run.exitCode, 0) << run.errors.toStdString();
        EXPECT_EQ(run.Of(QStringLiteral("show")), QStringList{Json(QString::fromUtf8(c.shown))})
            << c.name;
    }
}

TEST(PagePresentation, SpeaksThePageAndEndsTheText) {
    const CliRun run =
        RunCli(QStringLiteral("speech on\nset useTextToSpeech 1\n"
                              "clipboard \"Read \\\"This\\\" Page.\"\n"
                              "menu mnuClipboard\n"));
    ASSERT_EQ(run.exitCode, 0) << run.errors.toStdString();
    // The spoken form differs from the page: it is lower case and has lost the quotation marks.
    // The whole page goes out as one utterance.
    EXPECT_EQ(run.Of(QStringLiteral("speak")), QStringList{QStringLiteral("\"read this page.\"")});
    EXPECT_EQ(run.Of(QStringLiteral("caption")).last(),
              QStringLiteral("\"Lexiglide... Finished\""));
}

// Every page turned with Space, under several layouts: each word of the text is shown exactly
// once, in order, and every page fits the text rectangle.
TEST(PagePresentation, PagesShowEveryWordOnceAndFit) {
    // The step is the number of words added between two measurements. It is combined with the
    // other layout settings because the place where a page ends depends on all of them.
    const struct {
        const char* name;
        int step;
        int observeNewLines;
        int oneWordPerLine;
        bool textArea;
    } cases[] = {
        {"measured after every word", 1, 0, 0, false},
        {"measured every nine words", 9, 0, 0, false},
        {"line breaks kept", 1, 1, 0, false},
        {"line breaks kept, every four words", 4, 1, 0, false},
        {"one word per line", 1, 0, 1, false},
        {"text area", 1, 0, 0, true},
        {"text area every nine words", 9, 1, 0, true},
    };
    const QString text = NumberedText(3000);
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << "case " << (&c - &*std::begin(cases)));
        // A fresh fixture for each case keeps settings, page stack and log from leaking into the
        // next one.
        PageFixture f;
        Settings& st = f.app.settings;
        st.fillWindowStep = c.step;
        st.observeNewLines = c.observeNewLines;
        st.oneWordPerLineLeft = c.oneWordPerLine;
        if (c.textArea) {
            st.useTextArea = true;
            st.textAreaLeft = 100, st.textAreaTop = 50, st.textAreaRight = 400,
            st.textAreaBottom = 150;
        }
        f.Load(text);
        const QStringList pages = f.AllPages();
        QStringList shown;
        for (const QString& page : pages) {
            shown += Words(page);
            // Only a first measured part that overflows on its own is taller; a paragraph
            // break at the page's end is not measured.
            if (Words(page).size() > c.step) {
                EXPECT_LE(Lines(MeasuredText(page), f.Width(), 24), f.PageLines())
                    << c.name << ": " << page.toStdString();
            }
            if (c.oneWordPerLine) {
                for (const QString& line : page.split(QStringLiteral("\r\n"))) {
                    // A piece may hold no word at all, such as the empty one after a closing line
                    // break, so the check is for at most one.
                    EXPECT_LE(Words(line).size(), 1) << c.name;
                }
            }
        }
        // Because the words are numbered, this one comparison catches a word lost between pages,
        // shown twice or out of order.
        EXPECT_EQ(shown, Words(text)) << c.name;
        EXPECT_FALSE(f.app.session.textActive) << c.name;
    }
}

TEST(PagePresentation, PagesAreFullToTheMeasurementStep) {
    const QString text = PlainText(2000);
    // Indexed directly by the step, so only entries 1 and 9 are filled.
    int wordsByStep[10] = {};
    for (const int step : {1, 9}) {
        PageFixture f;
        f.app.settings.fillWindowStep = step;
        f.Load(text);
        const QString page = f.LastShow();
        const QStringList words = Words(page);
        wordsByStep[step] = static_cast<int>(words.size());
        // The page height is checked only after each full step, so a page that is followed by more
        // text ends on a multiple of the step.
        EXPECT_EQ(words.size() % step, 0) << step;
        // The next `step` words would have made the page at least as tall as the window.
        const QStringList all = Words(text);
        const QString more = page + ' ' + QStringList(all.mid(words.size(), step)).join(' ');
        // The limit lies between 29 lines, 696 pixels, and 30 lines, 720 pixels. One more step
        // must therefore reach at least the 30th line.
        EXPECT_GE(Lines(more, 1000, 24) * 24, 700) << step;
    }
    EXPECT_GE(wordsByStep[1] - wordsByStep[9], 0);
    // With step 9 the page ends at the last multiple of nine that fits, which costs at most eight
    // words. If 350 words fit, the coarse step stops at 342.
    EXPECT_LE(wordsByStep[1] - wordsByStep[9], 8);
}

// A word wider than the rectangle, alone or among others, in a window or a one-line area, never
// holds reading up: each page request moves on, Down as well.
TEST(PagePresentation, AWordWiderThanTheWindowStillAdvances) {
    // At 12 pixels a character this word is 3600 pixels wide, more than three times the window, so
    // no line can hold it whole.
    const QString huge(300, QLatin1Char('m'));
    const struct {
        const char* name;
        QString text;
        int step;
        int observeNewLines;
        int areaHeight;  // 0: the whole window
    } cases[] = {
        {"alone", huge, 1, 0, 0},
        {"between words", "a " + huge + " b " + huge + " c", 1, 0, 0},
        {"in a one-line area", "a " + huge + " b " + huge + " c d e", 1, 0, 30},
        {"nine at a time in a two-line area", "a\r\n" + huge + "\r\nb\r\nc\r\nd\r\ne " + huge, 9, 1,
         60},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << "case " << (&c - &*std::begin(cases)));
        PageFixture f;
        Settings& st = f.app.settings;
        st.fillWindowStep = c.step;
        st.observeNewLines = c.observeNewLines;
        // The heights 30 and 60 leave room for one and two lines of 24 pixels, so the huge word
        // overflows the area even on a page of its own.
        if (c.areaHeight > 0) {
            st.useTextArea = true;
            st.textAreaLeft = 0, st.textAreaTop = 0, st.textAreaRight = 1000;
            st.textAreaBottom = c.areaHeight;
        }
        f.Load(c.text);
        // The limit turns a page that never advances into a failed expectation on the next line
        // instead of a test that hangs.
        const QStringList pages = f.AllPages(50);
        EXPECT_FALSE(f.app.session.textActive) << c.name;
        QStringList shown;
        for (const QString& page : pages) {
            shown += Words(page);
        }
        EXPECT_EQ(shown, Words(c.text)) << c.name;

        // Scrolling line by line from the start reaches the end as well.
        PageHome(f.app);
        // The text had been read to its end, so PageHome also has to make it active again,
        // otherwise the loop below would not run. The count of turns guards against scrolling that
        // gets stuck.
        int turns = 0;
        while (f.app.session.textActive && turns < 50) {
            const int before = f.app.session.wordStartPosition;
            PageScrollLine(f.app);
            // The start must move strictly forward on each Down. Staying put once would mean
            // staying put for good, since the next Down would begin from the same state.
            EXPECT_GT(f.app.session.wordStartPosition, before) << c.name;
            ++turns;
        }
        EXPECT_FALSE(f.app.session.textActive) << c.name;
    }
}

TEST(PagePresentation, DownStartsThePageAtItsSecondLine) {
    PageFixture f;
    f.Load(PlainText(2000));
    // Wrapping the shown text again with the same width and font recovers the screen lines, which
    // the log does not record separately.
    const QStringList before = WrapLines(f.LastShow(), 1000, 24);
    PageScrollLine(f.app);
    const QStringList after = WrapLines(f.LastShow(), 1000, 24);
    // Stops the test before before[1] is read if the page came out too short to scroll.
    ASSERT_GE(before.size(), 3);
    EXPECT_EQ(after.first(), before[1]);
    // All lines but the top one must reappear unchanged, one row higher. A different wrap would
    // show that the new page did not start exactly at a line start.
    EXPECT_EQ(after.mid(0, before.size() - 1), before.mid(1));
    EXPECT_EQ(after.size(), before.size());  // the freed line is filled at the bottom
}

// PgUp walks the stack of page starts back, well past its first ten entries, to the first page.
TEST(PagePresentation, PgUpGoesBackPageByPage) {
    PageFixture f;
    Settings& st = f.app.settings;
    st.useTextArea = true;
    // The area holds 4 lines of 33 characters, so 1200 words give many more pages than the 25
    // visited here.
    st.textAreaLeft = 0, st.textAreaTop = 0, st.textAreaRight = 400, st.textAreaBottom = 100;
    f.Load(NumberedText(1200, 5));
    QStringList forward{f.LastShow()};
    // The reading position after each page is kept too: going back must restore not just the
    // picture but also the place where the next page turn continues.
    QVector<int> ends{f.app.session.readingPosition};
    for (int i = 0; i < 24; ++i) {
        PageNext(f.app);
        forward.append(f.LastShow());
        ends.append(f.app.session.readingPosition);
    }
    // If the text had ended during the 24 turns, the later entries would not be distinct pages and
    // the way back would prove nothing.
    ASSERT_TRUE(f.app.session.textActive);
    EXPECT_GE(f.app.page.pageStack.size(), 25);
    // The page on screen is number 24, so the first PgUp must show number 23 and the last one
    // number 0.
    for (int i = 23; i >= 0; --i) {
        PageBack(f.app);
        EXPECT_EQ(f.LastShow(), forward[i]) << i;
        EXPECT_EQ(f.app.session.readingPosition, ends[i]) << i;
    }
    PageBack(f.app);  // on the first page PgUp stays there
    EXPECT_EQ(f.LastShow(), forward[0]);
}

// On a window that holds more than 2000 characters a page, the pages read through are still known:
// PgUp goes back exactly to each page shown, with the keys of the driver as a reader presses them.
TEST(PagePresentation, PgUpOnALargeWindowGoesBackToEachPageShown) {
    const QString text = NumberedText(9000, 11);
    CliOptions options;
    options.size = QStringLiteral("2000x1400");
    // This goes through the driver's key commands rather than calling the page functions, so the
    // whole path from key press to page is covered.
    const CliRun run = RunCli(
        QStringLiteral("set mode 4\nclipboard ") + Json(text) +
            QStringLiteral("\nmenu mnuClipboard\n") + QStringLiteral("key PgDn\n").repeated(4) +
            QStringLiteral("key PgUp\n").repeated(4) + QStringLiteral("state\n"),
        options);
    ASSERT_EQ(run.exitCode, 0) << run.errors.toStdString();
    const QStringList shown = run.Of(QStringLiteral("show"));
    // One page from the start, four from PgDn and four from PgUp.
    ASSERT_EQ(shown.size(), 9) << run.All().toStdString();
    ASSERT_GT(shown[0].size(), 2000) << "pages of more than 2000 characters";
    for (int back = 1; back <= 4; ++back) {
        // Entry 4 is the furthest page, and the way back mirrors the way there: entry 5 must equal
        // entry 3, and entry 8 must equal entry 0.
        EXPECT_EQ(shown[4 + back], shown[4 - back]) << "PgUp " << back;
    }
    EXPECT_EQ(run.LastState().value(QStringLiteral("wordStartPosition")).toInt(), 0);
}

TEST(PagePresentation, PgUpAfterAJumpGoesBackByThePageLength) {
    PageFixture f;
    const QString text = NumberedText(6000, 9);
    f.Load(text);
    // A jump far into the text, to a word boundary (as a shift-click does).
    int p = 20000;
    // Moves back until the character before p is a blank, which makes p the first character of a
    // word.
    while (text[p - 1] != QLatin1Char(' ')) {
        --p;
    }
    // Setting the position and presenting directly bypasses PageNext, so the pages in between are
    // never shown.
    f.app.session.readingPosition = p;
    PresentPage(f.app, f.app.session.currentText, f.app.session.readingPosition);
    // Read before PageBack, because presenting the earlier page can replace the stored length.
    const int length = f.app.page.pageLength;
    PageBack(f.app);
    int expected = p - length;
    // One page length back usually lands inside a word, so the target slides further back to that
    // word's start. From p = 20000 with a length of 1800 it begins at 18200 and stops just after
    // the nearest earlier blank or LF, or at 0.
    while (expected > 0 && text[expected - 1] != QLatin1Char(' ') &&
           text[expected - 1] != QLatin1Char('\n')) {
        --expected;
    }
    EXPECT_EQ(f.app.session.wordStartPosition, expected);
    EXPECT_EQ(Words(text.mid(expected)).first(), Words(f.LastShow()).first());
    // Going on back keeps stepping by page lengths towards the beginning.
    const int afterFirst = f.app.session.wordStartPosition;
    PageBack(f.app);
    // Each further step must still move towards the beginning, or PgUp would stick at the page
    // reached after the jump.
    EXPECT_LT(f.app.session.wordStartPosition, afterFirst);
}

TEST(PagePresentation, RedrawingThePageLosesNoWord) {
    // This fixture reads three pages without interruption and supplies the reference for the one
    // that redraws in between.
    PageFixture straight;
    straight.app.settings.fillWindowStep = 9;
    const QString text = NumberedText(3000, 13);
    straight.Load(text);
    PageNext(straight.app);
    PageNext(straight.app);
    const QString third = straight.LastShow();

    PageFixture f;
    f.app.settings.fillWindowStep = 9;
    f.Load(text);
    PageNext(f.app);
    const QString second = f.LastShow();
    PageRedrawCurrent(f.app);
    EXPECT_EQ(f.LastShow(), second);
    // Redrawing must leave the reading position where the second page ended. If it moved, this
    // third page would begin with a repeated word or skip one.
    PageNext(f.app);
    EXPECT_EQ(f.LastShow(), third);
}

TEST(PagePresentation, ZAddsLinesAndXClearsThem) {
    PageFixture f;
    // The short text is already finished once loaded, so the first added line starts over from its
    // beginning and makes it active again.
    f.Load(QStringLiteral("line one\r\nline\ttwo\nthree"));
    PageAddLine(f.app);
    EXPECT_EQ(f.LastShow(), QStringLiteral("line one\r\n"));
    // "line one" is 8 characters and its CR LF 2 more, so reading goes on at 10.
    EXPECT_EQ(f.app.session.readingPosition, 10);
    EXPECT_TRUE(f.app.session.textActive);
    PageAddLine(f.app);
    // Added lines gather below each other. The tab is shown as four blanks here, and the line that
    // ended in a bare LF is closed with CR LF like the others.
    EXPECT_EQ(f.LastShow(), QStringLiteral("line one\r\nline    two\r\n"));
    PageClearLines(f.app);
    EXPECT_TRUE(f.app.page.lineText.isEmpty());
    PageAddLine(f.app);
    // Clearing empties only the collected lines. The reading position stays, so the next line is
    // "three" and not the first line again.
    EXPECT_EQ(f.LastShow(), QStringLiteral("three\r\n"));
    EXPECT_FALSE(f.app.session.textActive);
    EXPECT_TRUE(f.app.session.stopRequested);
    EXPECT_EQ(f.h.surface.Caption(), QStringLiteral("Lexiglide... Finished"));
}

TEST(PagePresentation, HomeShowsTheFirstPageAgain) {
    PageFixture f;
    f.Load(NumberedText(3000, 17));
    const QString first = f.LastShow();
    PageNext(f.app);
    PageNext(f.app);
    // Set by hand so that the check below can tell that PageHome cleared it.
    f.app.session.escapeRequested = true;
    PageHome(f.app);
    EXPECT_EQ(f.LastShow(), first);
    EXPECT_FALSE(f.app.session.escapeRequested);
    EXPECT_TRUE(f.app.session.textActive);
}

TEST(PagePresentation, TeletypeRevealsTheFirstPage) {
    // Spoken letters wait 1000 ms instead of 200, and at the blank the finished word "Hi" is
    // spoken. By word, the "~" inside "Hel~lo," is not shown and the comma lengthens the wait to
    // 600. With speech each word waits 350, but "1500" waits 1350.
    const struct {
        const char* name;
        const char* setup;
        const char* text;
        QStringList expected;  // show, wait, speak and audio-reset lines, in order
    } cases[] = {
        {"by letter",
         "set teletypeByLetter 1\n",
         "Hi yo",
         {"show \"H\"", "wait 200", "show \"Hi\"", "wait 200", "show \"Hi \"", "wait 200",
          "show \"Hi y\"", "wait 200", "show \"Hi yo\"", "wait 200"}},
        {"by letter, spoken",
         "speech on\nset useTextToSpeech 1\nset teletypeByLetter 1\n",
         "Hi yo",
         {"show \"H\"",   "audio-reset",    "speak \"H\"",   "wait 1000",    "show \"Hi\"",
          "audio-reset",  "speak \"i\"",    "wait 1000",     "show \"Hi \"", "audio-reset",
          "speak \"Hi\"", "wait 1000",      "show \"Hi y\"", "audio-reset",  "speak \"y\"",
          "wait 1000",    "show \"Hi yo\"", "audio-reset",   "speak \"o\"",  "wait 1000"}},
        {"by word",
         "set teletypeByWord 1\n",
         "Hel~lo, big world.",
         {"show \"Hello,\"", "wait 600", "show \"Hello, big\"", "wait 400",
          "show \"Hello, big world.\"", "wait 200"}},
        {"by word, spoken",
         "speech on\nset useTextToSpeech 1\nset teletypeByWord 1\n",
         "Take a 1500 mile trip",
         {"show \"Take\"",
          "audio-reset",
          "speak \"Take \"",
          "wait 350",
          "show \"Take a\"",
          "audio-reset",
          "speak \"a\"",
          "wait 350",
          "show \"Take a 1500\"",
          "audio-reset",
          "speak \"1500 \"",
          "wait 1350",
          "show \"Take a 1500 mile\"",
          "audio-reset",
          "speak \"mile \"",
          "wait 350",
          "show \"Take a 1500 mile trip\"",
          "audio-reset",
          "speak \"trip\"",
          "wait 350"}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << "case " << (&c - &*std::begin(cases)));
        const CliRun run =
            RunCli(QString::fromUtf8(c.setup) + QStringLiteral("clipboard ") +
                   Json(QString::fromUtf8(c.text)) + QStringLiteral("\nmenu mnuClipboard\n"));
        ASSERT_EQ(run.exitCode, 0) << run.errors.toStdString();
        QStringList got;
        for (const QString& line : run.lines) {
            // Dropping the leading time leaves only the order of events. The timing is still
            // checked through the wait entries.
            const QString rest = line.section(QLatin1Char(' '), 1);
            // A caption that comes before the first collected entry belongs to the start of the
            // text and is passed over. Only one that comes later marks the end.
            if (rest.startsWith(QLatin1String("caption")) && !got.isEmpty()) {
                break;  // the end of the page
            }
            if (rest.startsWith(QLatin1String("show")) || rest.startsWith(QLatin1String("wait")) ||
                rest.startsWith(QLatin1String("speak")) ||
                rest.startsWith(QLatin1String("audio"))) {
                got.append(rest);
            }
        }
        EXPECT_EQ(got, c.expected) << c.name << "\n" << run.All().toStdString();
    }
}

TEST(PagePresentation, TeletypePagesRunToTheEndOrTheNextKey) {
    const QString text = NumberedText(300, 21);
    {
        // A window 100 pixels high holds four lines, so 300 words spread over several pages.
        PageFixture f(1000, 100);
        f.app.settings.teletypeByWord = 1;
        f.Load(text);
        // Load has already typed out the first page, so this call turns and types the pages after
        // it until the text ends.
        TeletypePages(f.app);
        EXPECT_FALSE(f.app.session.textActive);
        EXPECT_TRUE(f.app.page.teletypeStopped);
        EXPECT_EQ(Words(f.LastShow()).last(), Words(text).last());
    }
    {
        // A key during the second page: that page is finished at once and the loop ends.
        PageFixture f(1000, 100);
        f.app.settings.teletypeByLetter = 1;
        f.Load(text);
        // After the first page, the reading position is where the second one begins. It is kept to
        // prove later that the key did not push reading on to a third page.
        const int secondPage = f.app.session.readingPosition;
        int events = 0;
        // Installed only after Load, so the count starts with the second page and the letters of
        // the first are not included.
        f.h.clock.deliverDue = [&] {
            if (++events == 5) {
                PageEndTeletype(f.app);
                f.app.control.finishTeletypeRequested = true;
            }
        };
        const int shownBefore = static_cast<int>(f.Shows().size());
        TeletypePages(f.app);
        EXPECT_TRUE(f.app.session.textActive);
        EXPECT_EQ(f.Shows().size(), shownBefore + 6);  // five letters, then the whole page
        // The page on screen is still the second, now complete, although the loop has ended.
        EXPECT_EQ(f.app.session.wordStartPosition, secondPage);
        EXPECT_FALSE(f.app.control.teletypeInProgress);
    }
}

TEST(PagePresentation, AutoScrollMovesALineAtATimeUntilHaltedOrDone) {
    // Ten lines of text in a three-line area.
    QString text;
    for (int i = 0; i < 10; ++i) {
        // Each piece is "lineN ", 6 characters, plus 77 letters: exactly the 83 characters a line
        // holds. So every piece fills one screen line and each scroll brings a new number to the
        // top.
        text += QStringLiteral("line%1 ").arg(i) + QString(77, QLatin1Char('x')) + ' ';
    }
    PageFixture f;
    Settings& st = f.app.settings;
    st.useTextArea = true;
    // 80 pixels give room for three lines of 24.
    st.textAreaLeft = 0, st.textAreaTop = 0, st.textAreaRight = 1000, st.textAreaBottom = 80;
    st.autoScroll = 1;
    st.autoScrollTime = 1500;
    f.Load(text);
    AutoScrollPages(f.app);
    QStringList firstWords;
    for (const QString& page : f.Shows()) {
        firstWords.append(Words(page).first());
    }
    // Start shows line0; the loop scrolls from line1 until line9 is at the top.
    QStringList expected;
    // Ten pages in all: one from Load and nine from the loop.
    for (int i = 0; i < 10; ++i) {
        expected.append(QStringLiteral("line%1").arg(i));
    }
    EXPECT_EQ(firstWords, expected);
    // The loop shows nine pages but waits only between them, so nothing is waited after the last
    // one.
    EXPECT_EQ(f.h.Of(QStringLiteral("wait")).size(), 8);
    EXPECT_EQ(f.h.Of(QStringLiteral("wait")).first(), QStringLiteral("1500"));

    // A click (autoScrollHalted 1) halts it after the page on screen.
    PageFixture g;
    g.app.settings = st;
    g.Load(text);
    int events = 0;
    g.h.clock.deliverDue = [&] {
        // The third event falls on the third page of the loop. With the page from Load that makes
        // four shown, and the text stays active because it was halted, not finished.
        if (++events == 3) {
            g.app.page.autoScrollHalted = 1;
        }
    };
    AutoScrollPages(g.app);
    EXPECT_EQ(g.Shows().size(), 4);
    EXPECT_TRUE(g.app.session.textActive);
}

TEST(PagePresentation, OneWordPerLineEveryWay) {
    // All three alignments must give the same text, since alignment affects only where the lines
    // are drawn. The double blank before "four" must not produce an empty line.
    for (const char* field :
         {"oneWordPerLineCentered", "oneWordPerLineLeft", "oneWordPerLineRight"}) {
        const CliRun run =
            RunCli(QStringLiteral("set %1 1\nclipboard \"one two\\r\\nthree  four\"\n"
                                  "menu mnuClipboard\n")
                       .arg(QString::fromLatin1(field)));
        ASSERT_EQ(run.exitCode, 0) << run.errors.toStdString();
        EXPECT_EQ(run.Of(QStringLiteral("show")),
                  QStringList{QStringLiteral("\"one\\r\\ntwo\\r\\nthree\\r\\nfour\"")})
            << field;
    }
}

TEST(PagePresentation, TypeYourOwnKeepsLineBreaksAndTheMode) {
    PageFixture f;
    Settings& st = f.app.settings;
    st.mode = static_cast<int>(ReadingMode::TypeYourOwn);
    st.typingActive = true;
    QString typed = QStringLiteral("Dear reader,\r\nhello.");
    // PresentPage is called directly, without Start, so the mode set above is what it finds. The
    // line break survives although this test never sets observeNewLines.
    PresentPage(f.app, typed, f.app.session.readingPosition);
    EXPECT_EQ(f.LastShow(), QStringLiteral("Dear reader,\r\nhello."));
    EXPECT_EQ(st.mode, static_cast<int>(ReadingMode::TypeYourOwn));
    EXPECT_EQ(f.h.surface.Caption(), QStringLiteral("Lexiglide Typing..."));
    EXPECT_TRUE(f.h.Of(QStringLiteral("speak")).isEmpty());

    // Typing past the bottom starts a new page where the last full one ended.
    QString longer;
    for (int i = 0; i < 40; ++i) {
        longer += QStringLiteral("line %1\r\n").arg(i);
    }
    int position = 0;
    PresentPage(f.app, longer, position);
    EXPECT_EQ(WrapLines(f.LastShow(), 1000, 24).size(), 29);
    EXPECT_EQ(f.app.typing.typingPageStart, longer.indexOf(QStringLiteral("line 29")));
}

// Texts that are all separators or one endless word: paging always comes to the end.
TEST(PagePresentation, OddTextsComeToAnEnd) {
    // The separator texts contain no word on which a page could end, and the huge word no place to
    // break, so these cases fail if a page turn ever makes no progress. The empty text must still
    // reach the finished state.
    const struct {
        const char* name;
        QString text;
        int observeNewLines;
        int step;
    } cases[] = {
        {"one huge word", QString(200000, QLatin1Char('q')), 0, 1},
        {"only line breaks", QStringLiteral("\r\n").repeated(1000), 0, 1},
        {"100000 blank lines", QStringLiteral(" \r\n").repeated(100000), 0, 1},
        {"100000 blank lines kept", QStringLiteral(" \r\n").repeated(100000), 1, 1},
        {"100000 LF lines kept, nine at a time", QStringLiteral(" \n").repeated(100000), 1, 9},
        {"tabs only", QString(5000, QLatin1Char('\t')), 0, 1},
        {"empty", QString(), 0, 1},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << "case " << (&c - &*std::begin(cases)));
        PageFixture f;
        f.app.settings.observeNewLines = c.observeNewLines;
        f.app.settings.fillWindowStep = c.step;
        f.Load(c.text);
        const QStringList pages = f.AllPages(20000);
        EXPECT_FALSE(f.app.session.textActive) << c.name;
        // Reaching the limit would mean the loop was cut off instead of coming to the end by
        // itself.
        EXPECT_LT(pages.size(), 20000) << c.name;
        EXPECT_EQ(f.h.surface.Caption(), QStringLiteral("Lexiglide... Finished")) << c.name;
    }
}

// Pages only read the text: it stays one buffer with its history entry through a start, page
// turns, a step back and a history move, instead of a full copy of the book per text.
TEST(PagePresentation, TheTextStaysSharedWithItsHistoryEntry) {
    PageFixture f;
    ReadingSession& s = f.app.session;
    // Copies of a QString share one buffer until one of them is modified, so equal addresses prove
    // that nothing wrote to the text. constData is needed here because calling data on a shared
    // string would itself make a separate copy.
    const auto shared = [&s](const char* when) {
        EXPECT_EQ(s.currentText.constData(), s.history[s.currentHistoryIndex].text.constData())
            << when;
    };
    const QString first = NumberedText(3000);
    f.Load(first);
    shared("after the start");
    PageNext(f.app);
    PageNext(f.app);
    shared("after two pages");
    PageBack(f.app);
    PageScrollLine(f.app);
    shared("after PgUp and Down");
    // The second text gets its own history entry, and the index then points to that one, so the
    // check compares the new pair.
    f.Load(NumberedText(2000, 11));
    shared("after a second text");
    HistoryPrevious(f.app);
    EXPECT_EQ(s.currentText, first);
    shared("after a history step");
    // Stepping back must bring back the very buffer loaded first, which the local variable still
    // shares, and not an equal copy.
    EXPECT_EQ(s.currentText.constData(), first.constData());
}

TEST(PagePresentation, CyclingGoesBackToTheStart) {
    PageFixture f;
    f.app.settings.cycleContinuously = 1;
    const QString text = NumberedText(1500, 23);
    f.Load(text);
    // With cycling on the text never ends, so only the limit stops the page turning.
    const QStringList pages = f.AllPages(20);
    EXPECT_TRUE(f.app.session.textActive);
    // After the page with the last word comes the first page again.
    const qsizetype again = pages.indexOf(pages.first(), 1);
    // The search began at index 1 to pass over the first page itself. A result of -1, no
    // repetition, fails here too, and so does a text that repeats after a single page.
    ASSERT_GT(again, 1);
    EXPECT_EQ(Words(pages[again - 1]).last(), Words(text).last());
}

// The search for the end of a page gives exactly what measuring after every step gives.
TEST(PageLayout, SearchMatchesMeasuringEveryStep) {
    // The fixed seed makes trial numbers repeatable: a failure reported for one trial meets the
    // same text and settings on the next run.
    QRandomGenerator random(1234);
    for (int trial = 0; trial < 400; ++trial) {
        QString text;
        const int words = static_cast<int>(random.bounded(1, 900));
        for (int i = 0; i < words; ++i) {
            const int r = static_cast<int>(random.bounded(100));
            // About two words in a hundred are 60 to 199 characters long, which can be wider than
            // the rectangle. This exercises pages where a single step already overflows.
            const int length = r < 2 ? static_cast<int>(random.bounded(60, 200))
                                     : static_cast<int>(random.bounded(1, 12));
            text += QString(length, QChar(u'a' + random.bounded(26)));
            const int s = static_cast<int>(random.bounded(30));
            // Two values in 30 give an empty line, written with CR LF or with bare LF. Two give a
            // single line break, two a double blank and the remaining 24 one blank.
            text += s == 0   ? QStringLiteral("\r\n\r\n")
                    : s == 1 ? QStringLiteral("\n\n")
                    : s < 4  ? QStringLiteral("\r\n")
                    : s < 6  ? QStringLiteral("  ")
                             : QStringLiteral(" ");
        }
        const int width = static_cast<int>(random.bounded(40, 1200));
        const int font = static_cast<int>(random.bounded(24, 60));
        PageLayoutRequest r;
        // The request holds only a pointer, so text must stay alive and unchanged until both
        // layouts are done.
        r.text = &text;
        // The start may fall inside a word, on a separator or, for a very short text, past the
        // end.
        r.start = static_cast<int>(random.bounded(0, 20));
        r.step = static_cast<int>(random.bounded(1, 10));
        r.keepLineBreaks = random.bounded(2) == 1;
        r.oneWordPerLine = random.bounded(5) == 0;
        r.fontSize = font;
        // Heights from 10 pixels are below even the smallest line of 24, so some trials have no
        // room for a single line.
        r.rectHeight = static_cast<int>(random.bounded(10, 800));
        // The measurement returns a height in pixels, which is what rectHeight is compared with.
        // Both layouts share it, so a difference can come only from how they search.
        r.measure = [&](const QString& t) { return Lines(t, width, font) * font; };
        // The hint is drawn at random and has no relation to the real page length: a bad guess may
        // cost extra measurements but must not change the result.
        const int hint = static_cast<int>(random.bounded(0, 3000));
        // Passing true asks for a measurement after every step. This slower way is the reference
        // for the search on the next line.
        const PageLayout plain = LayOutPage(r, hint, true);
        const PageLayout fast = LayOutPage(r, hint);
        const std::string where = "trial " + std::to_string(trial);
        // Every field is compared, not just the text, because page turns also depend on the
        // positions, the last fitting state and the start of the second line.
        EXPECT_EQ(fast.pageText, plain.pageText) << where;
        EXPECT_EQ(fast.position, plain.position) << where;
        EXPECT_EQ(fast.textEnded, plain.textEnded) << where;
        EXPECT_EQ(fast.fitted, plain.fitted) << where;
        EXPECT_EQ(fast.lastFitText, plain.lastFitText) << where;
        EXPECT_EQ(fast.lastFitPosition, plain.lastFitPosition) << where;
        EXPECT_EQ(fast.nextLineStart, plain.nextLineStart) << where;
        EXPECT_EQ(fast.pageLength, plain.pageLength) << where;
        EXPECT_EQ(fast.words, plain.words) << where;
    }
}
