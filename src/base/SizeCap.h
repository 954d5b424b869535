// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QtGlobal>

// The most a file, an archive member, a gzip output or a download may hold; past it the program
// reports the problem instead of exhausting memory or disk.
inline constexpr qint64 kMaxLoadBytes = 512LL * 1024 * 1024;
