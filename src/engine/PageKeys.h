// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

struct AppState;

// What the keys and the mouse do to the Page presentation. The key handlers call these in Page
// mode; each one is the whole effect of its key there.

// Space, PgDn: the next page, while the text is active.
void PageNext(AppState& app);
// PgUp: back one page (by the stack of page starts, or by a page's length after a jump).
void PageBack(AppState& app);
// Down: the page again from where its second line began.
void PageScrollLine(AppState& app);
// Z: the next line of the text added to the lines shown.
void PageAddLine(AppState& app);
// X: the window and the added lines cleared.
void PageClearLines(AppState& app);
// Home: the first page.
void PageHome(AppState& app);
// The current page drawn again (after the font size or the text area changed).
void PageRedrawCurrent(AppState& app);
// Any key or click: the teletype loop ends after the page it is on.
void PageEndTeletype(AppState& app);
// Space while auto scroll is on: halts the scrolling, or resumes it when halted.
void PageToggleAutoScroll(AppState& app);
