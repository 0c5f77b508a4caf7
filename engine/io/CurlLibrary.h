#pragma once
// libcurl opened at run time, on the first download: the game starts without loading it and the
// dozen libraries it pulls in. Only the functions the HTTP worker calls are resolved.
#include <curl/curl.h>
#include <string>

namespace eng {

struct CurlLibrary {
    // Opens the library once per name and initialises it; later calls return the same table. Null
    // when it cannot be opened or lacks a function (logged once per name).
    static const CurlLibrary* Open(const std::string& name);

    decltype(&curl_global_init) global_init;
    decltype(&curl_easy_init) easy_init;
    decltype(&curl_easy_setopt) easy_setopt;
    decltype(&curl_easy_getinfo) easy_getinfo;
    decltype(&curl_easy_strerror) easy_strerror;
    decltype(&curl_easy_cleanup) easy_cleanup;
    decltype(&curl_multi_init) multi_init;
    decltype(&curl_multi_add_handle) multi_add_handle;
    decltype(&curl_multi_remove_handle) multi_remove_handle;
    decltype(&curl_multi_perform) multi_perform;
    decltype(&curl_multi_info_read) multi_info_read;
    decltype(&curl_multi_poll) multi_poll;
    decltype(&curl_multi_wakeup) multi_wakeup;
    decltype(&curl_multi_cleanup) multi_cleanup;
};

} // namespace eng
