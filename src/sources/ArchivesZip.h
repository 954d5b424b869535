// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <zip.h>

// The functions of libzip that archives and books use, from the part that is loaded with the
// first archive (lexiglide-zip.so), so that a run that opens none never loads the library.
struct ZipTable {
    decltype(&zip_fdopen) fdopen;
    decltype(&zip_discard) discard;
    decltype(&zip_get_num_entries) get_num_entries;
    decltype(&zip_get_name) get_name;
    decltype(&zip_name_locate) name_locate;
    decltype(&zip_stat_init) stat_init;
    decltype(&zip_stat_index) stat_index;
    decltype(&zip_fopen_index) fopen_index;
    decltype(&zip_fread) fread;
    decltype(&zip_fclose) fclose;
};

inline constexpr char kZipTableEntry[] = "LexiglideZipTable";

// libzip, loaded when first needed; null when it cannot be loaded (ZipUnavailableNote tells why).
const ZipTable* LoadZip();
