// SPDX-License-Identifier: GPL-3.0-or-later
#include "sources/HandOverText.h"

#include "AppState.h"
#include "engine/ReadingRun.h"
#include "sources/Pgp.h"

// Chooses HTML conversion options by where a text came from, and passes finished text through a
// possible PGP step to Start. The session's htmlFromClipboard carries over between calls:
// clipboard and dropped texts set it, files clear it, other kinds reuse it.
HtmlOptions HtmlOptionsFor(AppState& app, const IncomingText& in) {
    bool& softLineBreaks = app.session.htmlFromClipboard;
    if (in.kind == TextKind::Clipboard || in.kind == TextKind::Dropped) {
        softLineBreaks = true;
    } else if (in.kind == TextKind::File) {
        softLineBreaks = false;
    }
    HtmlOptions options;
    options.hideLinks = in.hideLinks;
    options.fetchFrames = in.fetchFrames;
    options.softLineBreaks = softLineBreaks;
    return options;
}

void ConvertHtml(AppState& app, IncomingText& in) {
    in.text = HtmlToText(app, in.text, HtmlOptionsFor(app, in));
}

void HandOverText(AppState& app, IncomingText in) {
    ReadingSession& s = app.session;
    // Start's first step, taken before a pass phrase may be asked.
    ShowProgressMarker(app);
    // This copy is taken before the PGP step and marked ready just until that step is over.
    s.pendingText = in.text;
    s.pendingTextReady = true;
    if (app.sources.pgpAvailable) {
        DecryptTextIfPgp(app, in);
    }
    s.pendingTextReady = false;
    app.sources.messageName.clear();
    Start(app, in);
}
