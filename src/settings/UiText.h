// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QString>

#include <array>

// The entries of the table, named for what each text is. The numbers are the line numbers of
// language.txt, which translations rely on: never renumber.
enum class UiText : int {
    None = 0,   // slot 0: never used, for "no entry"
    Title = 1,  // the main window's caption
    MenuLoadFile = 2,
    MenuBookmarks = 3,
    MenuOpenFolder = 4,
    MenuOpenUrl = 5,
    Options = 6,  // menu item and the Options dialog's title
    MenuSaveSettings = 7,
    MenuLoadSettings = 8,
    MenuFullScreen = 9,
    ShowPrevious350 = 10,  // menu item and its window's title
    Find = 11,             // menu item and the Find dialog's title
    MenuStop = 12,
    MenuHelp = 13,
    MenuAbout = 14,
    MenuCloseMenu = 15,
    MenuExit = 16,
    MenuExportSettings = 17,
    MenuImportSettings = 18,
    SaveSlotPrefix = 19,
    LoadSlotPrefix = 20,
    OptionsTextColor = 21,
    OptionsBackgroundColor = 22,
    OptionsFont = 23,
    OptionsCycleContinuously = 24,
    OptionsEmptyClipboardOnExit = 25,
    OptionsDoNotShowLinks = 26,
    OptionsModes = 27,
    ModeOneWord = 28,
    ModeMultipleWords = 29,
    ModeFlashCard = 30,
    ModePage = 31,
    OptionsUseTextToSpeech = 32,
    OptionsTeletypeByLetter = 33,
    OptionsTeletypeByWord = 34,
    OptionsSendLowerCaseToTts = 35,
    OptionsPauseMultipliers = 36,
    OptionsChooseVoice = 38,
    Ok = 39,      // every OK button
    Cancel = 40,  // every Cancel button
    PauseMultiplierTitle = 41,
    PauseMultiplierHint1 = 42,  // 42..44 joined by blanks make the dialog's explanation
    PauseMultiplierHint2 = 43,
    PauseMultiplierHint3 = 44,
    PauseMultiplierWordSizeFrame = 45,
    PauseMultiplierDefault1 = 46,
    PauseMultiplierDefault2 = 47,
    PauseMultiplierLabel = 48,
    FillWindowTitle = 49,
    ChooseVoiceTitle = 50,
    BookmarksTitle = 51,
    BookmarksLoad = 52,
    BookmarksAdd = 53,
    BookmarksRemove = 54,
    BookmarksAddNote = 55,
    BookmarksCancelChanges = 56,
    BookmarksSaveAndExit = 57,
    BookmarksUp = 58,
    BookmarksDown = 59,
    BookmarksRight = 60,
    BookmarksLeft = 61,
    BookmarkNameTitle = 62,
    OpenUrlTitle = 63,
    OpenUrlOpen = 64,
    OpenUrlDefaultBrowser = 65,
    PasswordTitle = 66,
    PasswordShowCharacters = 67,
    AboutTitle = 68,
    SaveSettingsTitle = 69,
    SaveSettingsMenuText = 70,
    UnzipTitle = 71,
    ModeTypeYourOwn = 72,
    OptionsDisplayTime = 73,
    FindSearch = 74,
    FindMatchCase = 75,
    FindPrompt = 76,      // "Find:"
    SearchFinished = 77,  // "Search finished."
    FindNextPrompt = 78,  // "Find Next:"
    MessageSwitchToAnotherMode = 79,
    OptionsObserveNewLines = 80,
    CaptionFinished = 81,
    CaptionTyping = 82,
    CaptionClipboardText = 83,
    CaptionDroppedText = 84,
    MessageCouldNotOpen = 85,
    MessageNoClipboardText = 86,
    CaptionLoadingFile = 87,
    SaveFileTitle = 88,
    OptionsShowPauseLength = 89,
    OptionsAutoScroll = 90,
    MenuSaveText = 91,
    MessageNothingToBookmark = 92,
    MessageHeaderNotBookmarked = 93,
    MessageBookmarkFileCorrupt = 94,
    QuestionSaveBookmarkChanges = 95,
    BookmarksNote = 96,
    OptionsPrintingFont = 97,
    PrintPages = 98,
    PrintCharacters = 99,
    PrintFont = 100,
    PrintFontSize = 101,
    PrintSendToPrinter = 102,
    CaptionPreparingToPrint = 103,
    PhoneticPronunciations = 104,  // Options check box and the rule check's message title
    OptionsDebugPronunciations = 105,
    MessageRuleCausedProblem = 106,
    MenuPrint = 107,
    OptionsSlowSpeaking = 108,
    OptionsRefreshPronunciations = 109,
    EditTitle = 110,
    MenuLoadClipboard = 111,
    MenuEditText = 112,
    MessageTextTooLongForEditor = 113,
    QuestionSaveTypedText = 114,
    QuestionCommitEdit = 115,
    OptionsOneWordPerLineCentered = 116,
    OptionsOneWordPerLineLeft = 117,
    OptionsFlashWords = 118,
    OptionsProcessTildes = 119,
    OptionsBlankTime = 120,
    WildcardsHeading = 121,
    WildcardSingleCharacter = 122,
    WildcardAnyCharacters = 123,
    WildcardCombine = 124,
    WildcardVowel = 125,
    WildcardConsonant = 126,
    FindLoadAllMatches = 127,
    MenuCopyFullText = 128,
    WildcardInsideParentheses = 129,
    FindTurnOffWildcards = 130,
    FindDropDownList = 131,
    MessageBookmarkSaveError = 132,
    CaptionSearchResults = 133,
    WildcardSubtraction = 134,
    FindOrderOfAppearance = 135,
    FindAlphabeticalOrder = 136,
    FindRightToLeftOrder = 137,
    FindWordLength = 138,
    FindFrequency = 139,
    OptionsOneWordPerLineRight = 140,
    FindHiliteFrame = 141,
    FindHiliteAllLetters = 142,
    FindHilite = 143,
    // The program's additions; Extension() gives their English text when language.txt lacks it.
    StartHint = 144,
    PasswordFor = 145,  // followed by a file name or one of the next two
    PasswordForClipboardText = 146,
    PasswordForDroppedText = 147,
    MenuStatistics = 148,
};

// The 150 numbered captions and messages; entries 81..148 have built-in English texts and
// language.txt can replace all of them. Entries 144..147 are texts of the program's own
// additions: the start hint (144) and the pass-phrase window's "Password for" (145) followed by
// a file name, "the clipboard text" (146) or "the dropped text" (147); the menu's
// "Statistics..." (148).
struct UiTextTable {
    std::array<QString, 151> entry;  // 1..150; 0 is never used
    bool uiTextLoaded = false;
    QString savePrefix;
    QString loadPrefix;

    const QString& Text(UiText n) const { return entry[static_cast<size_t>(n)]; }
    // The entry when language.txt was read, otherwise the window's own text.
    QString Loaded(UiText n, const QString& own) const { return uiTextLoaded ? Text(n) : own; }
    void StoreBuiltInTexts();
    // An entry of the additions (144 on): its text, or the English one when the language file
    // leaves it empty, as a file written before the entry existed does.
    QString Extension(UiText n) const;
};
