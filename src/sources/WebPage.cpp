// SPDX-License-Identifier: GPL-3.0-or-later
#include "sources/WebPage.h"

#include "AppState.h"
#include "engine/ReadingRun.h"
#include "sources/HandOverText.h"
#include "web/Download.h"

bool LoadWebPage(AppState& app, const QString& address, const QString& captionAfter,
                 bool hideLinks) {
    ReadingSession& s = app.session;
    // The page and its frames share one size cap; Esc ends both.
    FetchScope fetching(app);
    IncomingText in;
    in.kind = TextKind::WebPage;
    in.hideLinks = hideLinks;
    in.filePath = address;
    in.text = Download(app, in.filePath);
    // A download the reader cancelled loads nothing, not the part that had arrived.
    if (in.text.isEmpty() || s.escapeRequested) {
        app.surface().SetBusyPointer(false);
        return false;
    }
    ConvertHtml(app, in);
    fetching.End();
    s.history[static_cast<size_t>(s.currentHistoryIndex)].position = s.wordStartPosition;
    s.textActive = false;
    s.stopRequested = true;
    s.textHasFile = true;
    app.surface().SetBusyPointer(false);
    in.caption =
        s.titleBase + QLatin1Char(' ') + (captionAfter.isEmpty() ? s.pageTitle : captionAfter);
    HandOverText(app, in);
    return true;
}

void DropAddress(AppState& app, const QString& address) {
    ReadingSession& s = app.session;
    // Esc during the page ends the download of its frames too.
    FetchScope fetching(app);
    IncomingText in;
    in.kind = TextKind::WebPage;
    // The address, as a download cuts it, lets a bookmark fetch the page again.
    in.filePath = address;
    in.archivePath = s.archivePath;
    in.text = Download(app, in.filePath);
    if (in.text.isEmpty()) {
        app.control.typedNumber.clear();
        SetCaption(app, s.titleBase + QLatin1Char(' ') + s.pageTitle);
        return;
    }
    ConvertHtml(app, in);
    fetching.End();
    s.history[static_cast<size_t>(s.currentHistoryIndex)].position = s.wordStartPosition;
    s.stopRequested = true;
    s.textActive = false;
    s.textHasFile = true;
    in.caption = s.titleBase + QLatin1Char(' ') + s.pageTitle;
    app.surface().SetBusyPointer(false);
    HandOverText(app, in);
}
