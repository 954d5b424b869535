// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QString>

#include <array>

// The live user preferences. Field names are the ones the settings file rows and the rest of the
// program know them by; the row each one is stored in is given in SettingsRows.cpp.

enum class ReadingMode : int {
    OneWord = 1,
    MultipleWords = 2,
    FlashCard = 3,
    Page = 4,
    TypeYourOwn = 5
};

// Entry 0 serves units of length 0; 1..21 word lengths; 22 comma class; 23 sentence-end class.
struct PauseMultiplierTable {
    std::array<double, 24> entry{};

    static PauseMultiplierTable Defaults();
    // The multiplier for a unit of `length` characters (counted up to 21).
    double ForLength(int length) const;
    bool operator==(const PauseMultiplierTable&) const = default;
};

// Colours are red + 256 * green + 65536 * blue.
constexpr int Rgb(int r, int g, int b) {
    return r + 256 * g + 65536 * b;
}

struct Settings {
    int backColor = Rgb(0, 128, 192);    // row 1
    int textColor = Rgb(192, 192, 192);  // row 2
    int displayTime = 200;               // row 3, ms
    int mode = int(ReadingMode::Page);   // row 4, a ReadingMode value
    int fontSize = 32;                   // row 5
    QString fontName = "Tahoma";         // row 6
    int reservedValue = 2;               // row 7
    int groupLength = 20;                // row 8
    int windowState = 2;                 // row 9: 0 normal, 1 minimised, 2 maximised
    float windowTop = 540;               // row 10, twips
    float windowLeft = 2475;             // row 11
    float windowHeight = 3195;           // row 12
    float windowWidth = 8355;            // row 13
    int cycleContinuously = 0;           // row 14
    QString slotName;                    // row 16
    QString textFilePath;                // row 17 (export files only)
    int textPosition = 0;                // row 18 (export files only)
    bool flashCardWrapped = false;       // row 19
    int emptyClipboardOnExit = 0;        // row 20
    QString textArchivePath;             // row 21 (export files only)
    int fillWindowStep = 1;              // row 23
    int useTextToSpeech = 0;             // row 24
    int doNotShowLinks = 0;              // row 25
    int sendLowerCaseToTts = 1;          // row 26
    int teletypeByLetter = 0;            // row 27
    int teletypeByWord = 0;              // row 28
    int voiceIndex = 1;                  // row 29
    int observeNewLines = 0;             // row 30
    PauseMultiplierTable pauseMultipliers = PauseMultiplierTable::Defaults();  // rows 31..53
    int showPauseLength = 0;                                                   // row 54
    QString lastFolder;                                                        // row 55
    int autoScrollTime = 2000;                                                 // row 56
    QString printFontName = "Tahoma";                                          // row 57
    int printFontSize = 22;                                                    // row 58
    int phoneticPronunciations = 0;                                            // row 59
    int debugPronunciations = 0;                                               // row 60
    int slowSpeaking = 0;                                                      // row 61
    int textAreaBottom = 0;                                                    // row 62
    int textAreaLeft = 0;                                                      // row 63
    int textAreaRight = 0;                                                     // row 64
    int textAreaTop = 0;                                                       // row 65
    bool useTextArea = false;                                                  // row 66
    int oneWordPerLineCentered = 0;                                            // row 67
    int oneWordPerLineLeft = 0;                                                // row 68
    int flashWords = 0;                                                        // row 69
    int processTildes = 0;                                                     // row 70
    int blankTime = 1000;                                                      // row 71
    int searchLoadAllMatches = 0;                                              // row 72
    int searchResultOrder = 0;                                                 // row 73
    int oneWordPerLineRight = 0;                                               // row 74
    QString searchMatchCase;  // row 75: empty until the Find dialog was closed once

    // Held only while the program runs.
    int autoScroll = 0;
    bool typingActive = false;

    ReadingMode Mode() const { return static_cast<ReadingMode>(mode); }
    bool InMode(ReadingMode m) const { return mode == static_cast<int>(m); }
};

constexpr int kSettingsRowCount = 90;
