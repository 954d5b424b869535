// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QString>

struct AppState;

// The desktop's media keys (play, pause, stop, next, previous) and what the desktop shows of the
// run: each key acts as the reader's own key or click does.
enum class MediaAction { PlayPause, Play, Pause, Stop, Next, Previous };
enum class PlaybackState { Playing, Paused, Stopped };

struct MediaStatus {
    PlaybackState state = PlaybackState::Stopped;
    bool hasText = false;
    bool canStep = false;  // the sentence steps act in the current mode
    bool canPlay = false;  // a left click would start or pause a run
    int historyIndex = 0;
    QString title;  // the document's title, or its file name
    QString url;    // the file or address it came from; empty for other texts
};

// PlayPause and Play/Pause as a left click (or Space while Page mode scrolls by itself), Stop as
// Esc, Next and Previous as the sentence keys S and A. Play while reading and Pause while
// paused do nothing.
void MediaKey(AppState& app, MediaAction action);
MediaStatus MediaStatusOf(const AppState& app);
// The number of words in `text` (runs of characters above code 32), or of the words that begin
// before index `end`: with the reading position, the number of the last word shown.
qsizetype CountWords(const QString& text, qsizetype end = -1);

// Whether the desktop has a session bus to use: without an address the bus library would start
// a bus of its own for the display.
bool SessionBusAvailable();
