// SPDX-License-Identifier: GPL-3.0-or-later
// The archive reader's part: libzip, loaded with the first archive or book.
#include "sources/ArchivesZip.h"

extern "C" __attribute__((visibility("default"))) const void* LexiglideZipTable() {
    static const ZipTable table{
        &zip_fdopen,    &zip_discard,    &zip_get_num_entries, &zip_get_name, &zip_name_locate,
        &zip_stat_init, &zip_stat_index, &zip_fopen_index,     &zip_fread,    &zip_fclose,
    };
    return &table;
}
