// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QString>

struct AppState;

// Where a text handed to Start comes from.
enum class TextKind {
    Clipboard,  // the clipboard's text (Ctrl+V, "Load Clipboard Text")
    File,       // a file, an archive member, a gzip file, a book, a PDF
    Dropped,    // a text dropped onto the window
    WebPage,    // a downloaded page (Open URL, a followed link, a dropped address, a bookmark)
    Results,    // a text made of the current one (search results, a hi-lited text)
};

// A text on its way to the reader and what belongs to it. Its source builds it and prepares the
// text (decrypting, converting HTML, fetching frames, all in sources/), then passes it to Start,
// which receives a finished text.
struct IncomingText {
    QString text;
    TextKind kind = TextKind::File;
    QString caption;      // the whole window caption it is read under
    QString filePath;     // the file or address it came from; empty when in none
    QString archivePath;  // the archive the file came out of; empty when none
    // How its HTML is converted before the hand-over.
    bool hideLinks = false;   // links and images get no numbers (an address ended with "=")
    bool fetchFrames = true;  // the frames a page names are downloaded (never a book's)
};

// A text of `kind` that keeps the caption, file and archive the window has now.
IncomingText TextAsItStands(const AppState& app, const QString& text, TextKind kind);
