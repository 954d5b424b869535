// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "engine/IncomingText.h"
#include "sources/HtmlToText.h"

struct AppState;

// The conversion options of an HTML text on its way in: its own (links hidden, frames fetched),
// and soft line breaks removed for a clipboard or dropped text, kept for a file's. A downloaded
// page is read as the last of those was; htmlFromClipboard keeps that, and is written here only.
HtmlOptions HtmlOptionsFor(AppState& app, const IncomingText& in);
// Converts the HTML text of `in` by its options.
void ConvertHtml(AppState& app, IncomingText& in);

// The common end of every source but the clipboard: the text, finished but for a PGP message it
// may hold, is decrypted when it is one and handed to Start. pendingText and pendingTextReady
// show the hand-over on the driver's state line; they are written here only (and
// pendingTextReady cleared by "Load Clipboard Text").
void HandOverText(AppState& app, IncomingText in);
