// SPDX-License-Identifier: GPL-3.0-or-later
#include "engine/History.h"

#include "AppState.h"
#include "engine/ReadingRun.h"
#include "engine/Resume.h"

namespace {

// The place in the text being left is kept in its entry.
void StorePlace(AppState& app) {
    ReadingSession& s = app.session;
    // In the word modes wordStartPosition is where the unit on screen begins, so coming back shows
    // that unit again instead of skipping it.
    s.history[static_cast<size_t>(s.currentHistoryIndex)].position = s.wordStartPosition;
}

// `moved`: the step came from Left, Right or R, which take the entry as a file-backed text
// and start its pages afresh.
void GoTo(AppState& app, int entry, bool moved) {
    // Callers run StorePlace first, because it writes to the entry that currentHistoryIndex names.
    // When `entry` is already the current one, reading goes on from the place just stored.
    ReadingSession& s = app.session;
    const HistoryEntry& e = s.history[static_cast<size_t>(entry)];
    RememberDocumentPlace(app);
    s.currentHistoryIndex = entry;
    s.currentText = e.text;
    BeginDocument(app, e.documentKey);
    s.readingPosition = e.position;
    SetCaption(app, s.titleBase + QLatin1Char(' ') + e.title);
    if (moved) {
        s.textHasFile = true;
        app.page.Empty();
    }
    Modes(app);
}

bool Holds(const AppState& app, int entry) {
    return !app.session.history[static_cast<size_t>(entry)].text.isEmpty();
}

}  // namespace

void HistoryPrevious(AppState& app) {
    ReadingSession& s = app.session;
    StorePlace(app);
    s.previousHistoryIndex = s.currentHistoryIndex;
    if (s.currentHistoryIndex == 0) {
        if (Holds(app, 9)) {
            GoTo(app, 9, true);
        }
        return;
    }
    GoTo(app, s.currentHistoryIndex - 1, true);
}

void HistoryNext(AppState& app) {
    ReadingSession& s = app.session;
    const int next = (s.currentHistoryIndex + 1) % 10;
    // An empty entry ends the step before anything is stored. From 9 the next index is (9 + 1) %
    // 10 = 0, which is entered without this test.
    if (!Holds(app, next) && s.currentHistoryIndex != 9) {
        return;
    }
    StorePlace(app);
    s.previousHistoryIndex = s.currentHistoryIndex;
    GoTo(app, next, true);
}

void HistoryToggle(AppState& app) {
    ReadingSession& s = app.session;
    HistoryEntry& current = s.history[static_cast<size_t>(s.currentHistoryIndex)];
    // GoTo takes text and title from the entry, so both are written back before leaving it.
    current.text = s.currentText;
    current.title = s.pageTitle;
    StorePlace(app);
    // With current 3 and previous 1 the swap gives 1 and 3, so the next R leads back to 3.
    std::swap(s.currentHistoryIndex, s.previousHistoryIndex);
    GoTo(app, s.currentHistoryIndex, true);
}

void HistoryMarked(AppState& app) {
    ReadingSession& s = app.session;
    StorePlace(app);
    s.previousHistoryIndex = s.currentHistoryIndex;
    app.control.typedNumber.clear();
    s.archivePath.clear();
    GoTo(app, s.markedHistorySlot, false);
}

void HistoryMark(AppState& app) {
    app.session.markedHistorySlot = app.session.currentHistoryIndex;
}

void HistoryFirst(AppState& app) {
    StorePlace(app);
    app.control.typedNumber.clear();
    app.session.archivePath.clear();
    // Passing false leaves textHasFile and the pages as they are.
    GoTo(app, 0, false);
}
