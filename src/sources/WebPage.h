// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QString>

struct AppState;

// Fetches a page and hands its text over to be read, paused at the reading position Start keeps.
// The caption becomes the title base, a space and `captionAfter` (the page's title when empty);
// with `hideLinks` the page is read without link numbers. Nothing changes when the download loads
// nothing or was cancelled. True when a text was loaded.
bool LoadWebPage(AppState& app, const QString& address, const QString& captionAfter = {},
                 bool hideLinks = false);

// A web address dropped onto the window: the page is fetched and read, paused at its beginning;
// the archive path stays as it was. A download that loads nothing only puts the caption back.
void DropAddress(AppState& app, const QString& address);
