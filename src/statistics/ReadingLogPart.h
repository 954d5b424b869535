// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

// The reading log as a part of its own, for the script driver: it brings Qt's SQL module, which
// the html command and a script that finishes no run never load.

#include <QString>

class RunLog;

struct ReadingLogTable {
    // The log at `path`; the caller owns it, and the part stays loaded while it lives.
    RunLog* (*open)(const QString& path);
};

inline constexpr char kReadingLogTableEntry[] = "LexiglideReadingLogTable";
