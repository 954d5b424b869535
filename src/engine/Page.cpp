// SPDX-License-Identifier: GPL-3.0-or-later
#include "engine/Presentations.h"

#include "AppState.h"
#include "engine/PageLayout.h"
#include "engine/PageText.h"
#include "engine/PauseMultipliers.h"
#include "engine/PresentationCommon.h"
#include "engine/ReadingRun.h"
#include "engine/RunRecord.h"
#include "speech/PronunciationRules.h"

#include <algorithm>
#include <cstdlib>
#include <utility>

namespace {

constexpr int kMinimumPageFont = 24;
// Positions further apart than this are a jump: the pages before are no longer known.
constexpr int kJumpDistance = 2000;

// Waits of teletype by word while the words are spoken, in ms: a short word, each letter
// beyond that, and numbers that are read out in several words.
constexpr int kSpokenWordBase = 350;
constexpr int kSpokenShortWord = 4;
constexpr int kSpokenPerLetter = 60;
constexpr int kSpokenHundreds = 500;
constexpr int kSpokenThousands = 1000;

bool IsSeparator(QChar c) {
    return c == QLatin1Char(' ') || c == QLatin1Char('\r') || c == QLatin1Char('\n');
}

bool Speaking(const AppState& app) {
    return app.settings.useTextToSpeech != 0 && app.session.speechAvailable && app.speech;
}

// Shaping and the pronunciation rules, without lower-casing: what the teletype speaks.
QString SpeechOf(AppState& app, const QString& text) {
    QString t = ShapeSpeechText(app, text);
    if (app.settings.phoneticPronunciations != 0) {
        t = ApplyPronunciationRules(app, t);
    }
    return t;
}

void SayNow(AppState& app, const QString& text) {
    if (text.isEmpty() || !app.speech) {
        return;
    }
    app.speech->AudioReset();
    app.speech->Speak(text);
}

// Waits until the deadline while the window's events go on (the speech engine talks meanwhile);
// a key or click that finishes the page ends the wait.
void WaitProcessingUntil(AppState& app, qint64 deadline, const QString& page) {
    const qint64 left = deadline - app.pump().NowMicros();
    WaitProcessingForUnit(app, left > 0 ? static_cast<int>((left + 999) / 1000) : 0, page,
                          app.session.readingPosition);
}

void DrawPageText(AppState& app, const QString& text, const Rect& rect) {
    app.surface().DrawWrapped(text, rect, DisplayFont(app), PageAlign(app.settings),
                              DrawRole::Unit);
    const Settings& st = app.settings;
    if (app.extras.lineFocus && st.InMode(ReadingMode::Page) && !st.typingActive) {
        // The line being read: the one teletype reveals, the top one that auto scroll takes
        // away next, or else the one the reader points at.
        app.surface().SetLineFocus(st.teletypeByLetter == 1 || st.teletypeByWord == 1
                                       ? LineFocus::LastLine
                                   : st.autoScroll != 0 ? LineFocus::FirstLine
                                                        : LineFocus::UnderPointer);
    }
}

// How long a spoken word stays before the next one: enough for the engine to say it, more for
// long words and for numbers that are read out in several words.
int SpokenWordTime(const QString& word) {
    int ms = kSpokenWordBase;
    const int letters = static_cast<int>(word.size());
    if (letters > kSpokenShortWord) {
        ms += (letters - kSpokenShortWord) * kSpokenPerLetter;
    }
    QString digits;
    for (const QChar c : word) {
        if (c.isDigit()) {
            digits += c;
        } else if (c != QLatin1Char(',') && c != QLatin1Char('.') && c != QLatin1Char('$')) {
            digits.clear();
            break;
        }
    }
    if (!digits.isEmpty()) {
        bool ok = false;
        const qlonglong value = digits.left(18).toLongLong(&ok);
        if (ok && (value > 999 || digits.size() > 18)) {
            ms += kSpokenThousands;
        } else if (ok && value > 100) {
            ms += kSpokenHundreds;
        }
    }
    return ms;
}

void TeletypeByLetter(AppState& app, const Rect& rect) {
    ReadingSession& s = app.session;
    ControlState& c = app.control;
    const QString page = s.visibleGroup;
    const bool speaking = Speaking(app);
    const int pass = app.page.pagesPresented;
    qsizetype wordFrom = 0;
    for (qsizetype i = 1; i <= page.size(); ++i) {
        app.surface().Clear();
        if (c.finishTeletypeRequested) {
            DrawPageText(app, page, rect);
            app.surface().Repaint();
            break;
        }
        DrawPageText(app, page.left(i), rect);
        app.surface().Repaint();
        const qint64 drawnAt = app.pump().NowMicros();
        if (speaking) {
            const QChar ch = page[i - 1];
            if (ch == QChar(0xDF)) {
                SayNow(app, QStringLiteral("sz"));
            } else if (IsSeparator(ch)) {
                const QString word = page.mid(wordFrom, i - 1 - wordFrom);
                wordFrom = i;
                if (!word.isEmpty()) {
                    SayNow(app, SpeechOf(app, word));
                }
            } else {
                SayNow(app, QString(ch));
            }
            WaitProcessingUntil(app, drawnAt + 1000 * 1000, page);
        } else {
            WaitForUnit(app, drawnAt + qint64(RoundTime(app.settings.displayTime)) * 1000, page,
                        s.readingPosition);
        }
        app.pump().ProcessEvents();
        if (!s.textActive || s.escapeRequested || app.page.pagesPresented != pass) {
            break;
        }
    }
    s.textActive = true;
}

void TeletypeByWord(AppState& app, const Rect& rect, bool pageEndsText) {
    ReadingSession& s = app.session;
    ControlState& c = app.control;
    const QString page = s.visibleGroup;
    const bool speaking = Speaking(app);
    const qsizetype n = page.size();
    const int pass = app.page.pagesPresented;
    qsizetype i = 0;
    while (i < n) {
        while (i < n && IsSeparator(page[i])) {
            ++i;
        }
        const qsizetype wordFrom = i;
        while (i < n && !IsSeparator(page[i])) {
            ++i;
        }
        const qsizetype wordEnd = i;
        while (i < n && IsSeparator(page[i])) {
            ++i;
        }
        app.surface().Clear();
        if (c.finishTeletypeRequested) {
            DrawPageText(app, QString(page).remove(QLatin1Char('~')), rect);
            app.surface().Repaint();
            break;
        }
        DrawPageText(app, page.left(wordEnd).remove(QLatin1Char('~')), rect);
        app.surface().Repaint();
        const qint64 drawnAt = app.pump().NowMicros();
        const QString word = page.mid(wordFrom, wordEnd - wordFrom).remove(QLatin1Char('~'));
        if (speaking) {
            QString spoken = page.mid(wordFrom, i - wordFrom).remove(QLatin1Char('~'));
            if (TrimBlanks(spoken) == QLatin1String("a")) {
                spoken = QStringLiteral("a");
            }
            SayNow(app, SpeechOf(app, spoken));
            WaitProcessingUntil(app, drawnAt + qint64(SpokenWordTime(word)) * 1000, page);
        } else {
            // The last word of the text has no separator after it and keeps the plain time.
            const bool ended = i == wordEnd && pageEndsText;
            const double ms =
                ended || word.isEmpty()
                    ? app.settings.displayTime
                    : WordTime(app.settings, static_cast<int>(word.size()), word.back());
            WaitForUnit(app, drawnAt + qint64(RoundTime(ms)) * 1000, page, s.readingPosition);
        }
        app.pump().ProcessEvents();
        if (!s.textActive || s.escapeRequested) {
            s.escapeRequested = false;
            s.textActive = true;
            break;
        }
        if (app.page.pagesPresented != pass) {
            break;  // the page presented meanwhile stays on screen
        }
    }
}

void PushPageStart(AppState& app) {
    PageState& pg = app.page;
    if (pg.pageStackTop >= pg.pageStack.size()) {
        pg.pageStack.resize(pg.pageStack.size() + 10);
    }
    const int start = app.session.wordStartPosition;
    if (pg.pageStackTop > 0 && pg.pageStack[pg.pageStackTop - 1] == start) {
        return;
    }
    pg.pageStack[pg.pageStackTop] = start;
    ++pg.pageStackTop;
}

}  // namespace

Rect PageTextRect(const AppState& app) {
    const Settings& st = app.settings;
    if (!st.useTextArea) {
        return app.platform.surface->Area();
    }
    // Kept inside the window, so that no value a settings file holds makes the arithmetic on
    // the rectangle overflow.
    const Rect window = app.platform.surface->Area();
    const auto x = [&](int v) { return std::clamp(v, window.left, window.right); };
    const auto y = [&](int v) { return std::clamp(v, window.top, window.bottom); };
    return Rect{std::min(x(st.textAreaLeft), x(st.textAreaRight)),
                std::min(y(st.textAreaTop), y(st.textAreaBottom)),
                std::max(x(st.textAreaLeft), x(st.textAreaRight)),
                std::max(y(st.textAreaTop), y(st.textAreaBottom))};
}

Align PageAlign(const Settings& settings) {
    if (settings.oneWordPerLineCentered == 1) {
        return Align::Center;
    }
    if (settings.oneWordPerLineRight == 1) {
        return Align::Right;
    }
    return Align::Left;
}

void PresentPage(AppState& app, const QString& text, int& position) {
    const RecordedRun run(app, text, position);
    ReadingSession& s = app.session;
    PageState& pg = app.page;
    Settings& st = app.settings;
    Surface& surface = app.surface();

    if (!st.typingActive) {
        st.mode = static_cast<int>(ReadingMode::Page);
    }
    ++pg.pagesPresented;
    surface.Clear();
    const Rect rect = PageTextRect(app);
    s.textLength = static_cast<int>(text.size());
    bool pageEndsText = true;
    if (s.textLength > 0) {
        if (st.fontSize < kMinimumPageFont) {
            st.fontSize = kMinimumPageFont;
        }
        pg.lineText.clear();
        // A page that follows the one shown, or one PgUp went back to, is no jump however long
        // the pages are: PgUp then knows exactly where the page before begins.
        const bool nextPage = position == pg.pageEnd;
        const bool shownBefore =
            pg.pageStackTop < pg.pageStack.size() && pg.pageStack[pg.pageStackTop] == position;
        if (std::abs(position - s.wordStartPosition) > kJumpDistance && !nextPage && !shownBefore) {
            // The pages before a jump are unknown: the mark under the new page tells PgUp to go
            // back by a page's length instead.
            pg.pageStack[0] = kUnknownPageStart;
            pg.pageStackTop = 1;
        }
        s.wordStartPosition = position;
        s.visibleGroup.clear();
        int start = std::clamp(position, 0, s.textLength);
        while (start < s.textLength && (std::as_const(text)[start] == QLatin1Char('\r') ||
                                        std::as_const(text)[start] == QLatin1Char('\n'))) {
            ++start;
        }

        PageLayoutRequest request;
        request.text = &text;
        request.start = start;
        request.step = st.fillWindowStep;
        request.keepLineBreaks = st.observeNewLines != 0 || st.InMode(ReadingMode::TypeYourOwn);
        request.oneWordPerLine = st.oneWordPerLineCentered == 1 || st.oneWordPerLineLeft == 1 ||
                                 st.oneWordPerLineRight == 1;
        request.fontSize = st.fontSize;
        request.rectHeight = rect.Height();
        const FontSpec font = DisplayFont(app);
        const int width = rect.Width();
        request.shape = [&surface, width, font](const QString& t) {
            return surface.ShapeWrapped(t, width, font);
        };
        const PageLayout layout = LayOutPage(request, pg.pageLength);

        s.wordsShown += layout.words;
        pg.nextLineStart = layout.nextLineStart;
        pg.pageLength = layout.pageLength;
        if (layout.fitted) {
            pg.lastFitText = layout.lastFitText;
            pg.lastFitPosition = layout.lastFitPosition;
        }
        s.visibleGroup = layout.pageText;
        position = layout.position;
        if (!layout.textEnded && layout.fitted) {
            // Reading always advances, however the page came out.
            if (position <= start) {
                position = layout.measuredPosition;
            }
            pg.previousPageEnd = pg.lastFitPosition;
            app.typing.typingPageStart = position;
        }
        pageEndsText = layout.textEnded;

        ControlState& c = app.control;
        if (st.teletypeByLetter == 1 && !s.visibleGroup.isEmpty()) {
            c.teletypeInProgress = true;
            c.pageTeletypeInProgress = true;
            pg.teletypeStopped = false;
            TeletypeByLetter(app, rect);
        } else if (st.teletypeByWord == 1 && !s.visibleGroup.isEmpty()) {
            c.teletypeInProgress = true;
            c.pageTeletypeInProgress = true;
            pg.teletypeStopped = false;
            TeletypeByWord(app, rect, pageEndsText);
        } else {
            DrawPageText(app, s.visibleGroup, rect);
        }
        c.teletypeInProgress = false;
        c.pageTeletypeInProgress = false;
        c.finishTeletypeRequested = false;
        s.escapeRequested = false;
        ShowProgress(app, position);
        surface.Repaint();
    } else {
        // An empty text shows nothing, and nothing is left to speak.
        s.visibleGroup.clear();
    }

    PushPageStart(app);

    if (position >= s.textLength && st.cycleContinuously != 0) {
        if (s.wordStartPosition != 0) {
            position = 0;
        }
        if (pg.pageStackTop > 200) {
            pg.pageStackTop = 0;
        }
    }

    pg.pageEnd = position;

    if (position < s.textLength) {
        s.textActive = true;
    } else {
        s.textActive = false;
        app.control.typedNumber.clear();
        s.textHasFile = false;
        if (st.InMode(ReadingMode::TypeYourOwn)) {
            SetCaption(app, s.titleBase + QLatin1Char(' ') +
                                app.uiText.Text(UiText::CaptionTyping) + QStringLiteral("..."));
        } else {
            SetCaption(app, s.titleBase + QStringLiteral("... ") +
                                app.uiText.Text(UiText::CaptionFinished));
        }
        pg.teletypeStopped = true;
    }
    s.stopRequested = true;

    if (st.teletypeByLetter != 1 && st.teletypeByWord != 1 && !st.typingActive &&
        s.speechAvailable && st.useTextToSpeech != 0 && !s.visibleGroup.isEmpty()) {
        SpeakText(app, s.visibleGroup);
    }
}

void AutoScrollPages(AppState& app) {
    const RecordedRun run(app, app.session.currentText, app.session.readingPosition);
    ReadingSession& s = app.session;
    PageState& pg = app.page;
    s.readingPosition = pg.nextLineStart;
    if (app.settings.autoScroll == 0) {
        return;
    }
    for (;;) {
        PresentPage(app, s.currentText, s.readingPosition);
        const qint64 drawnAt = app.pump().NowMicros();
        // At the end of a text that cycles the presentation has gone back to the beginning.
        const bool cycled = s.readingPosition == 0 && s.wordStartPosition != 0;
        // The last line has reached the top: nothing is left to scroll.
        if (!s.textActive && pg.nextLineStart >= s.textLength) {
            return;
        }
        WaitForUnit(app, drawnAt + qint64(std::max(0, app.settings.autoScrollTime)) * 1000,
                    s.currentText, s.readingPosition);
        app.pump().ProcessEvents();
        if (pg.autoScrollHalted == 1 || app.settings.autoScroll == 0 || s.escapeRequested) {
            return;
        }
        if (!cycled) {
            s.readingPosition = pg.nextLineStart;
        }
    }
}

void TeletypePages(AppState& app) {
    const RecordedRun run(app, app.session.currentText, app.session.readingPosition);
    ReadingSession& s = app.session;
    do {
        PresentPage(app, s.currentText, s.readingPosition);
    } while (!app.page.teletypeStopped &&
             (app.settings.teletypeByLetter == 1 || app.settings.teletypeByWord == 1));
}
