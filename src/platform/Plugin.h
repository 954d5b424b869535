// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QString>

// A part of the program built as a library of its own and loaded when it is first needed, so that
// a run that never reads a PDF, downloads, unzips or speaks never loads the large libraries those
// parts bring. Each part has one entry function that returns its table of functions.
struct PluginEntry {
    const void* table = nullptr;  // null when the part could not be loaded
    QString error;                // why, in the words of the system's loader
};

// Loads lexiglide-`part`.so from the program's library folder (or, in the build tree, from the
// programs' search path) and calls its function `entry`. The environment variable
// LEXIGLIDE_<PART>_LIBRARY names another file to load instead. Loading twice is harmless; callers
// keep what they got.
PluginEntry LoadPlugin(const char* part, const char* entry);
