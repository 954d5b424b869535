// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

// The settings part of the program's state: the settings record, the extra settings, the slot
// table and the UI text table. Data only; the procedures that work on them have headers of
// their own.

#include "settings/Settings.h"
#include "settings/UiText.h"

#include <QString>

#include <array>

inline constexpr int kDefaultDownloadTimeLimit = 300;
inline constexpr int kMaxDownloadTimeLimit = 24 * 60 * 60;
// Letter and word spacing, in percent: from half to three times the font's own.
inline constexpr int kMinSpacing = 50;
inline constexpr int kMaxSpacing = 300;
inline constexpr int kMaxWarmUpPercent = 1000;
inline constexpr int kMaxWarmUpWords = 1000;
inline constexpr int kMaxSleepTimerMinutes = 10000;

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
    // Every run is kept in the reading log for the Statistics window.
    bool readingLog = true;
    bool recognitionPoint = false;
    int recognitionColor = Rgb(255, 0, 0);
    // A download that has not ended after this many seconds fails, however it trickles.
    int downloadTimeLimit = kDefaultDownloadTimeLimit;
    // Page mode dims every line but the one being read.
    bool lineFocus = false;
    // Spacing of the display and printing fonts, in percent (100: the font's own).
    int letterSpacing = 100;
    int wordSpacing = 100;
    // One Word, Multiple Words, Flash Card: a run that starts or goes on after a pause shows its
    // first word at this percentage of the display time, falling in even steps to the display
    // time over this many words.
    bool warmUp = false;
    int warmUpPercent = 160;
    int warmUpWords = 12;
    // The same modes: after this many minutes of reading (while a run goes on), reading pauses
    // and the voice stops.
    bool sleepTimer = false;
    int sleepTimerMinutes = 30;
    // One Word, Multiple Words and Flash Card: while paused, the sentence around the unit below it.
    bool pauseContext = true;

    bool operator==(const ExtraSettings&) const = default;
};

// The texts of the five settings slots, by slot (1..5 used) and row (1..90 used).
struct SettingsTable {
    std::array<std::array<QString, 101>, 7> cell;
    QString slotNameInEffect;

    QString& At(int slot, int row) {
        return cell[static_cast<size_t>(slot)][static_cast<size_t>(row)];
    }
    const QString& At(int slot, int row) const {
        return cell[static_cast<size_t>(slot)][static_cast<size_t>(row)];
    }
};

// What the slot-name dialog (SlotNameWindow) is shown with and what it gives back.
struct SlotNameDialog {
    QString label;          // the caption of the Save item that was chosen
    QString name;           // in: the slot's current name; out: the name typed
    bool accepted = false;  // OK was pressed
};
