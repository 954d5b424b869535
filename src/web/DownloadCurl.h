// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <curl/curl.h>

// The functions of libcurl that downloads use, from the part that is loaded with the first
// download (lexiglide-curl.so), so that a run that downloads nothing never loads the library.
struct CurlTable {
    decltype(&curl_easy_init) easy_init;
    decltype(&curl_easy_cleanup) easy_cleanup;
    decltype(&curl_easy_setopt) easy_setopt;
    decltype(&curl_easy_perform) easy_perform;
    decltype(&curl_easy_getinfo) easy_getinfo;
    decltype(&curl_multi_init) multi_init;
    decltype(&curl_multi_add_handle) multi_add_handle;
    decltype(&curl_multi_perform) multi_perform;
    decltype(&curl_multi_info_read) multi_info_read;
    decltype(&curl_multi_poll) multi_poll;
    decltype(&curl_multi_remove_handle) multi_remove_handle;
    decltype(&curl_multi_cleanup) multi_cleanup;
};

inline constexpr char kCurlTableEntry[] = "LexiglideCurlTable";
