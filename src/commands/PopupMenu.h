// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "platform/ProgramWindows.h"

#include <QVector>

struct AppState;

// The pop-up menu mnuRightClick as it stands now: captions (from the UI text table when it was
// loaded, and the slot names), enabled, checked and visible states.
QVector<MenuItem> BuildPopupMenu(const AppState& app);
// Opens the pop-up menu at (x, y) and runs the chosen command.
void OpenPopupMenu(AppState& app, int x, int y);
// Runs a menu command by its code name; a disabled or unknown item does nothing.
void ChooseMenuItem(AppState& app, const QString& name);
// Runs a command by its code name whatever its item's state shows; false when the command has
// nothing to run in this version.
bool RunMenuCommand(AppState& app, const QString& name);
// Finds an item (submenu items included) by code name.
const MenuItem* FindMenuItem(const QVector<MenuItem>& items, const QString& name);
