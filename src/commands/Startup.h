// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QString>

struct AppState;

// Loading the main window: the start-up steps, before the window is first shown.
void FormLoad(AppState& app);
// The start-up step that starts the speech engine (platform.createSpeechEngine) and tells whether
// speech is available. FormLoad takes it unless the platform starts speech itself later.
void StartSpeech(AppState& app);
// The window's size changed (also at its first showing).
void FormResize(AppState& app);
// Removes what saves of the program's own files (its settings, bookmarks, extras, resume table
// and typed-text backups) left in the program's folder and the per-user data folder when an
// earlier run was killed between writing and renaming.
void RemoveStaleSaveTemporaries(AppState& app);
// Closing the main window: the shutdown steps.
void FormUnload(AppState& app);
// The name of the installed launcher, icon, store entry and file types.
inline constexpr char kDesktopId[] = "io.github.lexiglide.lexiglide";
// The folder the program keeps its files in: beside the program in a build folder, the per-user
// data folder when the program is installed or its folder is read-only.
QString ChooseProgramDir(const QString& executableDir, const QString& userDataDir);
