#pragma once

#include <QString>

struct AppState;

// Loading the main window: the start-up steps, before the window is first shown.
void FormLoad(AppState& app);
// The window's size changed (also at its first showing).
void FormResize(AppState& app);
// Closing the main window: the shutdown steps.
void FormUnload(AppState& app);
// The folder the program keeps its files in.
QString ChooseProgramDir(const QString& executableDir, const QString& userDataDir);
