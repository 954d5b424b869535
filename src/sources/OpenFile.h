#pragma once

#include <QString>

struct AppState;

// Reads the file at currentFilePath (through the gzip and PGP steps), converts HTML and hands the
// text to Start, shown paused at its first unit. Reports its own failures.
void OpenFile(AppState& app);
// In Type Your Own mode: tells the reader to switch modes and returns true.
bool RefuseInTypeYourOwn(AppState& app);
// The "Load Clipboard Text", "Load a File..." and "Open Folder..." commands.
void LoadClipboardText(AppState& app);
void LoadAFile(AppState& app);
void OpenFolder(AppState& app);
// Drops onto the main window: a list of files (only the first is used) or plain text.
void DropFiles(AppState& app, const QStringList& paths);
void DropText(AppState& app, const QString& text);
