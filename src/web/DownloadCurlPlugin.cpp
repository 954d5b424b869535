// SPDX-License-Identifier: GPL-3.0-or-later
// The downloader's part: libcurl, loaded with the first download.
#include "web/DownloadCurl.h"

extern "C" __attribute__((visibility("default"))) const void* LexiglideCurlTable() {
    static const CurlTable table{
        &curl_easy_init,       &curl_easy_cleanup, &curl_easy_setopt,         &curl_easy_perform,
        &curl_easy_getinfo,    &curl_multi_init,   &curl_multi_add_handle,    &curl_multi_perform,
        &curl_multi_info_read, &curl_multi_poll,   &curl_multi_remove_handle, &curl_multi_cleanup,
    };
    return &table;
}
