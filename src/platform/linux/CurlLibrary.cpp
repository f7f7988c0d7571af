#include "platform/linux/CurlLibrary.h"

#include <dlfcn.h>

#include <memory>
#include <mutex>

namespace ostrel {
namespace {

template <typename Function>
bool Find(void* library, const char* name, Function& function, std::string* error) {
    function = reinterpret_cast<Function>(dlsym(library, name));
    if (function == nullptr && error != nullptr) {
        *error = std::string("the installed libcurl lacks ") + name;
    }
    return function != nullptr;
}

}  // namespace

const CurlApi* LoadCurlApi(const char* soname, std::string* error) {
    void* library = dlopen(soname, RTLD_NOW | RTLD_LOCAL);
    if (library == nullptr) {
        if (error != nullptr) {
            *error = std::string(soname) +
                     " cannot be loaded (install the libcurl4 package): " + dlerror();
        }
        return nullptr;
    }
    auto api = std::make_unique<CurlApi>();
    if (!Find(library, "curl_global_init", api->global_init, error) ||
        !Find(library, "curl_easy_init", api->easy_init, error) ||
        !Find(library, "curl_easy_setopt", api->easy_setopt, error) ||
        !Find(library, "curl_easy_perform", api->easy_perform, error) ||
        !Find(library, "curl_easy_getinfo", api->easy_getinfo, error) ||
        !Find(library, "curl_easy_cleanup", api->easy_cleanup, error) ||
        !Find(library, "curl_easy_strerror", api->easy_strerror, error) ||
        !Find(library, "curl_slist_append", api->slist_append, error) ||
        !Find(library, "curl_slist_free_all", api->slist_free_all, error)) {
        dlclose(library);
        return nullptr;
    }
    return api.release();  // kept for the process, like the library
}

const CurlApi* LoadedCurl(std::string* error) {
    static std::once_flag once;
    static const CurlApi* api = nullptr;
    static std::string failure;
    // curl_easy_init would initialise implicitly, but not safely when two workers start at
    // once.
    std::call_once(once, [] {
        api = LoadCurlApi(kCurlSoname, &failure);
        if (api != nullptr) {
            api->global_init(CURL_GLOBAL_DEFAULT);
        }
    });
    if (api == nullptr && error != nullptr) {
        *error = failure;
    }
    return api;
}

}  // namespace ostrel
