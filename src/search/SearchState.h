// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QString>

// What the Find dialog leaves behind for the rest of the program's run.
struct SearchMemory {
    QString lastSearchText;  // the search text when the dialog last closed
    // Cleared by the Find command; the dialog gives its search box the focus once when clear.
    bool focusGiven = false;
};
