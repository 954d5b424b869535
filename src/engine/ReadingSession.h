// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QString>

#include <array>

struct HistoryEntry {
    QString text;  // empty = free entry
    int position = 0;
    QString title;
    QString filePath;
    QString archivePath;
    QString documentKey;  // where the resume table keeps this text's place; empty: none
};

// The one reading state of the program: the text, the place in it, the run flags, the history of
// the last ten texts and the words-per-minute meter.
struct ReadingSession {
    QString currentText;
    int readingPosition = 0;  // 1-based index of the last character passed; 0 = the beginning
    int textLength = 0;
    int wordStartPosition = 0;
    bool stopRequested = true;
    bool textActive = false;
    // The last text a source handed over, and whether it is on its way to Start (while its PGP
    // message is decrypted); the text itself travels as a value. Written by HandOverText only,
    // and cleared by "Load Clipboard Text".
    QString pendingText;
    bool pendingTextReady = false;
    bool keepPosition = false;
    bool textFromClipboard = false;
    bool textFromFile = false;
    bool firstCopyPending = false;
    bool htmlFromClipboard = false;
    QString currentFilePath;
    QString archivePath;
    QString pageTitle;
    bool textHasFile = false;
    bool escapeRequested = false;
    QString visibleText;
    QString visibleGroup;
    QString titleBase = QStringLiteral("Lexiglide");
    bool fullScreen = false;
    // The caption the window takes back when full screen ends: full screen shows no changes.
    QString fullScreenCaption;
    bool speechAvailable = false;
    bool startedOnce = false;  // Start has presented a text since the program began
    // The document being read, for resuming it later (empty: clipboard, dropped or typed text).
    QString documentKey;
    qsizetype documentLength = 0;
    // The live pace: where it was last measured, and what it shows.
    int livePacePosition = 0;
    QString livePaceText;
    // The warm-up: words shown since the run started or went on.
    int warmUpWordsShown = 0;
    // The sleep timer: the reading it counted (microseconds), when the last unit of the run going
    // on was drawn (-1: none yet), and the minutes left as shown beside the live pace.
    qint64 sleepReadMicros = 0;
    qint64 sleepLastUnitAt = -1;
    QString sleepTimerText;

    // Words-per-minute meter, in seconds since midnight.
    float runStartTime = 0;
    int wordsShown = 0;
    int wordsPerMinute = 0;

    std::array<HistoryEntry, 10> history;
    int currentHistoryIndex = 0;
    int nextHistorySlot = 0;
    int previousHistoryIndex = 0;
    int markedHistorySlot = 0;
};
