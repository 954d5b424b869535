// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QString>

// The name dialog of the bookmark manager: the proposed name in, the typed name out (empty when
// it was cancelled).
struct BookmarkNameDialog {
    QString proposedName;
    QString typedName;
};
