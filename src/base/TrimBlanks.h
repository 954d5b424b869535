// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QString>

// Removes blanks (code 32 only) from both ends.
QString TrimBlanks(const QString& text);
