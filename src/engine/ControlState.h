// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QString>

// Main-window state of the keyboard and mouse handling.
// What the voice is speaking while the screen follows it.
struct VoiceFollowState {
    bool speaking = false;
    int chunkStart = 0;  // where the text given to the voice begins, 0-based
    int chunkEnd = 0;
    int heard = -1;          // the furthest word start the voice has reached, 0-based
    int displayTime = 0;     // the display time the voice's rate was set from
    qint64 askedMicros = 0;  // when the voice was last given a piece to speak
    bool heardAny = false;   // a word of that piece has sounded
};

struct ControlState {
    QString typedNumber;
    bool suppressKeyPress = false;
    bool textAreaFirstCorner = false;
    bool menuPausedRun = false;
    bool teletypeInProgress = false;       // a One Word or Page teletype is typing
    bool finishTeletypeRequested = false;  // a key or click asked to show the whole unit
    bool pageTeletypeInProgress = false;
    VoiceFollowState voice;
    // The voice cannot be heard: the timer paces every run from then on, and the caption said so.
    bool voiceUnheard = false;
    // The unit a One Word, Multiple Words or Flash Card run drew last, for the context on pause.
    struct DrawnUnit {
        int turn = 0;                // the presentation that drew it
        const void* text = nullptr;  // the text it lies in, and that text's length
        qsizetype textSize = 0;
        qsizetype from = 0;
        qsizetype to = 0;
    } drawnUnit;
    int unitTurns = 0;
};

// Type Your Own typing state.
struct TypingState {
    QString typedText;
    int typingPosition = 0;  // where the next character goes; 0 = nothing typed yet
    int typingPageStart = 0;
    QString deletedText;
    int lastWordStart = 0;
    int keystrokeCount = 0;
    QString typingBackupPath;
    bool typedTextSaved = false;
};
