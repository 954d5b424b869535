#pragma once

struct AppState;

// Save the live settings into slot 1..5 of Lexiglide.ini, asking for the slot's name.
void SaveSlot(AppState& app, int slot);
// Apply slot 1..5 of Lexiglide.ini to the live settings.
void LoadSlot(AppState& app, int slot);
