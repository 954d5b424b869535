#pragma once

#include <QString>

struct AppState;

// Something was typed in Type Your Own and not saved since it last changed.
bool TypedTextUnsaved(const AppState& app);
// "Save Text...": the typed text while typing, else the current text, followed by CR LF.
void SaveText(AppState& app);
// Writes `text` to `path` through a temporary file, so a crash never leaves it half written.
bool WriteTextFile(const QString& path, const QString& text);
