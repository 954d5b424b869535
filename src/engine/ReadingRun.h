// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "base/TrimBlanks.h"
#include "engine/IncomingText.h"
#include "platform/Surface.h"
#include "settings/WindowCaption.h"

#include <QString>

struct AppState;

// Presents a new text, finished by its source: records it in the history, finds its resume place
// and presents it in the current mode (paused at its first unit while stopRequested is set).
void Start(AppState& app, const IncomingText& in);
// The first step of Start: the progress marker is shown from the first text on. A source that
// prepares its text where the reader sees it (a pass phrase, the clipboard) takes it first.
void ShowProgressMarker(AppState& app);
// Presents the current text from the reading position in the current mode.
void Modes(AppState& app);
void UpdateWordsPerMinute(AppState& app);
void ShowProgress(AppState& app, int position);
void HideProgress(AppState& app, int at);
void ShowPauseLength(AppState& app);
// Where the pause length is shown, in the bottom right corner of the window.
Rect PauseLengthBox(const Surface& surface);
QString ProcessTildes(const QString& text);
QString ShapeSpeechText(const AppState& app, const QString& text);
void SpeakText(AppState& app, const QString& text);
// Rounds a unit time to whole milliseconds, halves to even.
int RoundTime(double ms);
