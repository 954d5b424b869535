// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

struct AppState;

// Opens the text an imported settings file names (a member of its archive when it names one), at
// the place the import put into the session.
void OpenImportedText(AppState& app);
// "Import Settings...": asks for an export file and imports it, with the text it names.
void ImportSettingsCommand(AppState& app);
