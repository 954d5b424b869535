// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "bookmarks/BookmarksState.h"
#include "engine/EngineState.h"
#include "platform/Platform.h"
#include "platform/SpeechEngine.h"
#include "search/SearchState.h"
#include "settings/SettingsState.h"
#include "sources/SourceState.h"
#include "speech/SpeechState.h"
#include "tools/ToolsState.h"
#include "web/DownloadState.h"

#include <QHash>
#include <QLocale>

#include <memory>

// All program state, owned together for the whole run. Every procedure receives it by reference.
struct AppState {
    explicit AppState(Platform& p) : platform(p) {}
    AppState(const AppState&) = delete;
    AppState& operator=(const AppState&) = delete;

    Platform& platform;
    Settings settings;
    ExtraSettings extras;
    ResumeTable resume;
    LivePace livePace;
    RunInProgress readingRun;
    std::unique_ptr<RunLog> runLog;  // opened when the first run ends
    ReadingSession session;
    PageState page;
    ControlState control;
    TypingState typing;
    SourceState sources;
    UiTextTable uiText;
    SettingsTable settingsTable;
    SlotNameDialog slotNameDialog;
    BookmarkNameDialog bookmarkName;
    LinkTable links;
    DownloadState web;
    SearchMemory search;
    ToolsState tools;
    PronunciationRuleTable pronunciation;
    std::unique_ptr<SpeechEngine> speech;

    QString settingsFilePath;
    QLocale numberLocale = QLocale::system();
    // Pop-up menu captions that were changed at run time (the slot items), by code name.
    QHash<QString, QString> menuCaptions;
    bool mainWindowClosed = false;

    Surface& surface() { return *platform.surface; }
    EventPump& pump() { return *platform.pump; }
    Clock& clock() { return *platform.clock; }
    Dialogs& dialogs() { return *platform.dialogs; }
    ProgramWindows& windows() { return *platform.windows; }
    Clipboard& clipboard() { return *platform.clipboard; }
    // A path in the program's folder.
    QString ProgramFile(const QString& name) const;
    // A path in the per-user data folder (the program's folder when none was given).
    QString UserFile(const QString& name) const;
};
