// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "base/Result.h"
#include "settings/Settings.h"

#include <QString>

struct AppState;

inline constexpr int kDefaultDownloadTimeLimit = 300;
inline constexpr int kMaxDownloadTimeLimit = 24 * 60 * 60;

// Settings of the features beyond the classic set. They live in a file of their own,
// "Lexiglide-extras.ini" in the per-user data folder, so that Lexiglide.ini keeps its format.
struct ExtraSettings {
    // Opening a document again continues where it was left.
    bool resumeDocuments = true;
    // One Word places each word by its recognition letter, drawn in this colour.
    // With "Show Pause Length": the pace of the last 30 seconds and the time left beside it.
    bool livePace = true;
    // With "Use Text to Speech": One Word and Multiple Words move on as the voice speaks.
    bool followVoice = false;
    bool recognitionPoint = false;
    int recognitionColor = Rgb(255, 0, 0);
    // A download that has not ended after this many seconds fails, however it trickles.
    int downloadTimeLimit = kDefaultDownloadTimeLimit;

    bool operator==(const ExtraSettings&) const = default;
};

// Reads the file; a missing file, or a key that is missing or not a value of its type, keeps the
// default.
void LoadExtraSettings(AppState& app);
// Writes the file whole (the old one stays if that fails).
Outcome SaveExtraSettings(const AppState& app);
