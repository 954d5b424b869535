// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QByteArray>
#include <QByteArrayView>
#include <QString>

struct AppState;

// How one conversion (with the frames it fetches) reads its document.
struct HtmlOptions {
    // Links and images get no numbers, select lists and short cells holding a link are left out;
    // doNotShowLinks asks the same of every conversion.
    bool hideLinks = false;
    bool fetchFrames = true;  // the frames of a frame set are downloaded and converted
    // Mail text: an "=" before a line end and "=20" (quoted-printable) are removed.
    bool softLineBreaks = false;
    bool readTitle = true;  // the <title> becomes pageTitle and is read with the text
    // A page read from UTF-8 bytes of at least twice this size is converted in pieces of
    // about this size on several threads (with the same result).
    qsizetype pieceBytes = qsizetype(1) << 20;
};

// Turns an HTML document into the text the presentations read, numbering links and images in
// the program's LinkTable and setting the page title.
QString HtmlToText(AppState& app, const QString& html, const HtmlOptions& options = {});

// The same conversion read straight from the bytes of valid UTF-8 text (without a byte-order
// mark), giving the text as UTF-8, so that a large file needs no UTF-16 copy. Returns false,
// having changed nothing, for a document whose result only the UTF-16 text can give (frames,
// or a rule that would cut a character in two): convert its decoded text instead.
bool HtmlToTextFromUtf8(AppState& app, QByteArrayView utf8, QByteArray& text,
                        const HtmlOptions& options = {});
// The same, giving the text decoded: the same text as the UTF-8 one, without a second pass.
// When `text` holds at least HtmlTextRoom(utf8.size()) units (and shares them with no other
// string) the result is written into its memory, which the caller may have made ready while
// it read the file; given back is what the result leaves of it. On false `text` is empty.
bool HtmlToTextFromUtf8(AppState& app, QByteArrayView utf8, QString& text,
                        const HtmlOptions& options = {});
// The units a conversion first sets aside for the text of an input of this length.
qsizetype HtmlTextRoom(qsizetype inputUnits);
