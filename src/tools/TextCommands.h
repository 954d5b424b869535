// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "base/Result.h"

#include <QString>

struct AppState;
struct Platform;

// Something was typed in Type Your Own and not saved since it last changed.
bool TypedTextUnsaved(const AppState& app);
// "Save Text...": the typed text while typing, else the current text, followed by CR LF.
void SaveText(AppState& app);
// Writes `text` to `path` through a temporary file, so a crash never leaves it half written.
Outcome WriteTextFile(const QString& path, const QString& text);

// The text on display: the word or card in One Word and Flash Card, else the group or page.
QString ShownText(const AppState& app);
// "Copy Full Text To Clipboard": the typed text in Type Your Own, else the current text.
void CopyFullText(AppState& app);
// "Copy Visible Text To Clipboard": the clipboard holds the text on display alone.
void CopyVisibleText(AppState& app);
// "Append Visible Text To Clipboard": a blank and the text on display after what the clipboard
// holds; the first append after a clipboard text was loaded starts afresh.
void AppendVisibleText(AppState& app);

// "Show Previous 350...": the last 350 characters up to the reading position in a window.
void ShowPrevious350(AppState& app);
// A Ctrl+click in the Show Previous 350 window at character `excerptIndex` of the excerpt:
// reading goes on from the word there once the window has closed.
void ResumeFromPrevious(AppState& app, int excerptIndex);
// The help document: beside the program, or in the shared documentation folder of an
// installed one; empty when there is none.
QString HelpDocumentPath(const Platform& platform);
// "Help...": reading pauses and the help document opens in its viewer; a missing one is
// passed over.
void Help(AppState& app);
// "About...".
void About(AppState& app);
