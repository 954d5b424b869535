// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "platform/Desktop.h"
#include "platform/Documents.h"
#include "platform/EventPump.h"
#include "platform/Printer.h"
#include "platform/ProgramWindows.h"
#include "platform/RunLog.h"
#include "platform/SpeechEngine.h"
#include "platform/Surface.h"

#include <functional>
#include <memory>

// Everything the program logic reaches the desktop through.
struct Platform {
    Surface* surface = nullptr;
    EventPump* pump = nullptr;
    Clock* clock = nullptr;
    Clipboard* clipboard = nullptr;
    Shell* shell = nullptr;
    Dialogs* dialogs = nullptr;
    ProgramWindows* windows = nullptr;
    Printer* printer = nullptr;           // null: no printer
    DocumentReader* documents = nullptr;  // null: PDF documents cannot be read
    // Creates the speech engine at start-up; may return null (no engine).
    std::function<std::unique_ptr<SpeechEngine>()> createSpeechEngine;
    // Finds an external program by name on the search path; empty when absent.
    std::function<QString(const QString&)> findProgram;
    // Opens the reading log at a path when the first run ends; unset: runs are not recorded.
    RunLogFactory openRunLog;
    QString programDir;  // settings, language.txt, phonetics.txt, temporary files
    QString workingDir;  // the current folder at start
    // The per-user data folder for the files that belong to the reader rather than to the
    // program's set-up (the resume table, the extra settings); empty: the program's folder.
    QString userDataDir;
    QString commandLine;    // the whole argument text
    QString executableDir;  // where the program itself lies (the help document is found from it)
    // Twips per pixel of the screen.
    int twipsPerPixel = 15;
};
