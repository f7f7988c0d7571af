#pragma once

// libcurl, loaded on first use (dlopen of the soname), so that a program that never sends a
// request - the idle tray program, `ostrel --help` - maps neither it nor its TLS stack.
//
//   std::string error;
//   const CurlApi* curl = LoadedCurl(&error);   // nullptr: error says what is missing
//   CURL* handle = curl->easy_init();

#include <curl/curl.h>

#include <string>

namespace ostrel {

inline constexpr char kCurlSoname[] = "libcurl.so.4";

struct CurlApi {
    CURLcode (*global_init)(long flags);
    CURL* (*easy_init)();
    CURLcode (*easy_setopt)(CURL* handle, CURLoption option, ...);
    CURLcode (*easy_perform)(CURL* handle);
    CURLcode (*easy_getinfo)(CURL* handle, CURLINFO info, ...);
    void (*easy_cleanup)(CURL* handle);
    const char* (*easy_strerror)(CURLcode code);
    curl_slist* (*slist_append)(curl_slist* list, const char* text);
    void (*slist_free_all)(curl_slist* list);
};

// Opens `soname` and looks up every function; nullptr with a one-line reason when the
// library or one of its functions is missing. The library stays loaded.
const CurlApi* LoadCurlApi(const char* soname, std::string* error);

// The process's libcurl, loaded and globally initialised once (thread-safe).
const CurlApi* LoadedCurl(std::string* error);

}  // namespace ostrel
