#pragma once

struct AppState;

// Imports the settings export file at currentFilePath.
void ImportSettings(AppState& app);
