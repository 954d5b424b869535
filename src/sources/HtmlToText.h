// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QByteArray>
#include <QByteArrayView>
#include <QString>

struct AppState;

// Turns an HTML document into the text the presentations read, numbering links and images in
// the program's LinkTable and setting the page title.
QString HtmlToText(AppState& app, const QString& html);

// The same conversion read straight from the bytes of valid UTF-8 text (without a byte-order
// mark), giving the text as UTF-8, so that a large file needs no UTF-16 copy. Returns false,
// having changed nothing, for a document whose result only the UTF-16 text can give (frames,
// or a rule that would cut a character in two): convert its decoded text instead.
bool HtmlToTextFromUtf8(AppState& app, QByteArrayView utf8, QByteArray& text);
