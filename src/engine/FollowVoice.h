// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QString>

struct AppState;

// "Follow the voice": One Word and Multiple Words show each unit when the voice begins to speak
// its first word, instead of after the unit's time.

// The setting is on and the speech engine can tell when its words sound. A voice known not to be
// heard is not followed; the first time that is found, the caption says so.
bool FollowingVoice(AppState& app);

enum class VoiceStep {
    Reached,  // the voice is at the unit's first word: draw it now
    Stopped,  // the reader stopped or paused while the voice spoke
    Moved,    // a key moved the reading position: collect the unit at the new position
    Unheard,  // the voice cannot be heard: draw the unit now, the timer paces it and the rest
};
// Makes the voice speak from `wordIndex` (0-based, into `text`) if it does not already, and waits,
// processing events, until it reaches that word. `position` is the presentation's position as it
// stands after the unit; a handler changing it counts as Moved.
VoiceStep FollowVoiceTo(AppState& app, const QString& text, int wordIndex, const int& position);
// The presentation ends: the voice goes quiet and the next run starts afresh.
void StopFollowingVoice(AppState& app);
