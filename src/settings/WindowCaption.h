// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QString>

struct AppState;

// The main window's caption, unless the window is in full screen (which shows no caption
// changes; the caption is kept for when it ends). Settings messages set it too, so it sits here.
void SetCaption(AppState& app, const QString& caption);
// The caption the window has, or would have outside full screen.
QString CurrentCaption(const AppState& app);
