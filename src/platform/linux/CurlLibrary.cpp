/*
 * Loads libcurl's functions on first use and keeps them, together with curl's global
 * initialisation, for the life of the process.
 */
#include "platform/linux/CurlLibrary.h"

#include <memory>

#include "platform/linux/SharedLibrary.h"

namespace ostrel {

const CurlApi* LoadCurlApi(const char* soname, std::string* error) {
    void* library = OpenSoname(soname, "libcurl4", error);
    if (library == nullptr) {
        return nullptr;
    }
    auto api = std::make_unique<CurlApi>();
    auto find = [&](const char* name, auto& function) {
        return FindFunction(library, soname, name, function, error);
    };
    // The chain stops at the first missing function, whose name is left in error. The library is
    // then closed and the partly filled table freed by its unique_ptr.
    if (!find("curl_global_init", api->global_init) || !find("curl_easy_init", api->easy_init) ||
        !find("curl_easy_setopt", api->easy_setopt) ||
        !find("curl_easy_perform", api->easy_perform) ||
        !find("curl_easy_getinfo", api->easy_getinfo) ||
        !find("curl_easy_cleanup", api->easy_cleanup) ||
        !find("curl_easy_strerror", api->easy_strerror) ||
        !find("curl_slist_append", api->slist_append) ||
        !find("curl_slist_free_all", api->slist_free_all)) {
        CloseSoname(library);
        return nullptr;
    }
    return api.release();  // kept for the process, like the library
}

const CurlApi* LoadedCurl(std::string* error) {
    static LoadedOnce<CurlApi> curl;
    // LoadedOnce runs this at most once; a failure is remembered and handed to every later caller
    // without loading again.
    return curl.Get(
        [](std::string* failure) {
            const CurlApi* api = LoadCurlApi(kCurlSoname, failure);
            // curl_easy_init would initialise implicitly, but not safely when two workers
            // start at once.
            if (api != nullptr) {
                api->global_init(CURL_GLOBAL_DEFAULT);
            }
            return api;
        },
        error);
}

}  // namespace ostrel
