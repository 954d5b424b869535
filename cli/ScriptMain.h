// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

// The script driver with the program's windows, in a part of its own (lexiglide-script.so): the
// `html` command then starts on Qt Core alone and never loads the desktop toolkit.
struct ScriptTable {
    // Every command but `html`: the arguments of main, the exit code.
    int (*run)(int argc, char** argv);
};

inline constexpr char kScriptTableEntry[] = "LexiglideScriptTable";
