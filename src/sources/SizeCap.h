#pragma once

#include <QtGlobal>

// The largest document, download or archive member the program loads; past it the reader is
// told and nothing is loaded, instead of memory running out.
constexpr qint64 kMaxLoadBytes = qint64(512) * 1024 * 1024;
