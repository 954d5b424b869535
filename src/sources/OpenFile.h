// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "platform/Desktop.h"

#include <QString>
#include <QStringList>

struct AppState;

// Reads the file at currentFilePath (through the gzip and PGP steps), converts HTML (without link
// numbers with `hideLinks`) and hands the text to Start, shown paused at its first unit. Reports
// its own failures.
void OpenFile(AppState& app, bool hideLinks = false);

enum class ReadResult { Read, Failed, TooLarge };
// Reads every byte of the file at currentFilePath into `text` (UTF-8 when the bytes are valid
// UTF-8, else Windows-1252). `text` is left alone unless the whole file was read.
ReadResult ReadWholeFile(AppState& app, QString& text);

// In Type Your Own mode: tells the reader to switch modes and returns true.
bool RefuseInTypeYourOwn(AppState& app);
// The "Load Clipboard Text" command (also Ctrl+V): the clipboard's text, decrypted when it is a
// PGP message and converted when it holds "<html>", is handed to Start; an empty clipboard
// changes nothing but stopRequested. The "Load a File..." and "Open Folder..." commands.
void LoadClipboardText(AppState& app);
// What that command hands over: the clipboard's text, taken as the reading state stands.
void StartWithClipboard(AppState& app);
void LoadAFile(AppState& app);
void OpenFolder(AppState& app);
// Drops onto the main window: a list of files (only the first is used) or plain text (a text to
// read at once, or a web address to fetch).
void DropFiles(AppState& app, const QStringList& paths);
void DropText(AppState& app, const QString& text);

// The open dialog's filter list of "Load a File...".
QList<FileFilter> OpenFileFilters();
