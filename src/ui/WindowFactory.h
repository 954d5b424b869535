// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QString>

#include <memory>

struct AppState;
class ProgramWindow;

// The program's own windows by code name; null for a name this version does not have.
std::unique_ptr<ProgramWindow> CreateProgramWindow(AppState& app, const QString& codeName);
