// SPDX-License-Identifier: GPL-3.0-or-later
#include "engine/PageKeys.h"

#include "AppState.h"
#include "engine/PageText.h"
#include "engine/PresentationCommon.h"
#include "engine/Presentations.h"
#include "engine/ReadingRun.h"

#include <algorithm>

// Turns key actions into a new reading position and usually a fresh PresentPage call. PresentPage
// takes readingPosition by reference and leaves it where the following page starts, so PageNext
// passes it on unchanged, while actions that go elsewhere set it first. PresentPage also pushes
// the start of the page it shows on pageStack, so going back or redrawing pops entries beforehand.
void PageNext(AppState& app) {
    if (app.session.textActive) {
        PresentPage(app, app.session.currentText, app.session.readingPosition);
    }
}

void PageBack(AppState& app) {
    ReadingSession& s = app.session;
    PageState& pg = app.page;
    if (pg.pageStackTop < 2) {
        pg.pageStackTop = 2;
    }
    if (pg.pageStack.size() < pg.pageStackTop) {
        pg.pageStack.resize(pg.pageStackTop);
    }
    if (!s.textActive) {
        QString from;
        if (s.textFromClipboard) {
            from = app.uiText.Text(UiText::CaptionClipboardText);
        } else if (s.textFromFile) {
            from = s.currentFilePath;
        } else {
            from = app.uiText.Text(UiText::CaptionDroppedText);
        }
        SetCaption(app, s.titleBase + QStringLiteral("... ") + from);
    }
    // The top entry is the page on screen, the one below it the page before: with starts 0, 900
    // and 1800 the top is 3 and this reads 900.
    const int before = pg.pageStack[pg.pageStackTop - 2];
    if (before == kUnknownPageStart && s.readingPosition > 2000) {
        // No page start is known before this page: go back by a page's length to a word.
        const QString& text = s.currentText;
        // A page start of 5000 and a length of 1200 give 3800; p then moves back to just after a
        // blank or LF.
        int p = std::clamp(s.wordStartPosition - pg.pageLength, 0, static_cast<int>(text.size()));
        while (p > 0 && text[p - 1] != QLatin1Char(' ') && text[p - 1] != QLatin1Char('\n')) {
            --p;
        }
        s.readingPosition = p;
        // Only the current page is popped, so the mark stays underneath for the next PgUp to find.
        pg.pageStackTop -= 1;
        Modes(app);
    } else {
        s.readingPosition = std::max(before, 0);
        // Both entries go because PresentPage pushes the earlier start again. Its slot still holds
        // the value, which keeps a long step back from counting as a jump.
        pg.pageStackTop -= 2;
        PresentPage(app, s.currentText, s.readingPosition);
    }
}

void PageScrollLine(AppState& app) {
    app.session.readingPosition = app.page.nextLineStart;
    PresentPage(app, app.session.currentText, app.session.readingPosition);
}

void PageAddLine(AppState& app) {
    ReadingSession& s = app.session;
    PageState& pg = app.page;
    const QString& text = s.currentText;
    const int n = static_cast<int>(text.size());
    // Starts at the page shown, since readingPosition is already past it; the first added line is
    // therefore that page's own first line.
    int p = std::clamp(s.wordStartPosition, 0, n);
    QString line;
    while (p < n && text[p] != QLatin1Char('\n')) {
        const QChar c = text[p];
        if (c == QLatin1Char('\t')) {
            line += QStringLiteral("    ");
        } else if (c != QLatin1Char('\r')) {
            line += c;
        }
        ++p;
    }
    if (p < n) {
        ++p;  // the line's LF
    }
    pg.lineText += line + QStringLiteral("\r\n");
    s.readingPosition = p;
    s.wordStartPosition = p;
    app.surface().Clear();
    app.surface().DrawWrapped(pg.lineText, PageTextRect(app), DisplayFont(app), Align::Left,
                              DrawRole::Unit);
    ShowProgress(app, p);
    if (p >= s.textLength) {
        s.textActive = false;
        SetCaption(app,
                   s.titleBase + QStringLiteral("... ") + app.uiText.Text(UiText::CaptionFinished));
    } else {
        s.textActive = true;
    }
    s.stopRequested = true;
}

void PageClearLines(AppState& app) {
    app.surface().Clear();
    app.page.lineText.clear();
}

void PageHome(AppState& app) {
    app.session.readingPosition = 0;
    app.session.textActive = true;
    // A leftover escape would break off a teletype reveal after its first letter or word.
    app.session.escapeRequested = false;
    PresentPage(app, app.session.currentText, app.session.readingPosition);
}

void PageRedrawCurrent(AppState& app) {
    PageState& pg = app.page;
    if (pg.pageStackTop < 1) {
        pg.pageStackTop = 1;
    }
    app.session.readingPosition = std::max(pg.pageStack[pg.pageStackTop - 1], 0);
    pg.pageStackTop -= 1;
    PresentPage(app, app.session.currentText, app.session.readingPosition);
}

void PageEndTeletype(AppState& app) {
    // TeletypePages tests this once PresentPage returns.
    app.page.teletypeStopped = true;
}

void PageToggleAutoScroll(AppState& app) {
    if (app.page.autoScrollHalted == 0) {
        app.page.autoScrollHalted = 1;
    } else {
        // Cleared first, or the loop would return after one page.
        app.page.autoScrollHalted = 0;
        AutoScrollPages(app);
    }
}
