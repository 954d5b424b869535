// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

// Every command of lexiglide-cli but `html`: the arguments of main, the exit code. The driver
// runs on Qt Core; the program's windows are a part of their own (ScriptWindows.h).
int ScriptMain(int& argc, char** argv);
