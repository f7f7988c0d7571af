#include "audio/Mpg123Library.h"

#include <memory>

#include "platform/linux/SharedLibrary.h"

// The header may map a name to a newer symbol (mpg123_param to mpg123_param2, the form with
// plain integers); the symbol looked up must be the one the declaration describes.
#define OSTREL_SYMBOL_OF(name) OSTREL_SYMBOL_TEXT(name)
#define OSTREL_SYMBOL_TEXT(name) #name

namespace ostrel {

const Mpg123Api* LoadMpg123Api(const char* soname, std::string* error) {
    void* library = OpenSoname(soname, "libmpg123-0", error);
    if (library == nullptr) {
        return nullptr;
    }
    auto api = std::make_unique<Mpg123Api>();
    auto find = [&](const char* name, auto& function) {
        return FindFunction(library, soname, name, function, error);
    };
    if (!find("mpg123_init", api->init) || !find("mpg123_new", api->new_handle) ||
        !find("mpg123_delete", api->delete_handle) ||
        !find(OSTREL_SYMBOL_OF(mpg123_param), api->param) ||
        !find("mpg123_format_none", api->format_none) || !find("mpg123_format", api->format) ||
        !find("mpg123_open_feed", api->open_feed) || !find("mpg123_feed", api->feed) ||
        !find("mpg123_read", api->read) || !find("mpg123_getformat", api->getformat) ||
        !find("mpg123_close", api->close)) {
        CloseSoname(library);
        return nullptr;
    }
    return api.release();  // kept for the process, like the library
}

const Mpg123Api* LoadedMpg123(std::string* error) {
    static LoadedOnce<Mpg123Api> mpg123;
    return mpg123.Get(
        [](std::string* failure) {
            const Mpg123Api* api = LoadMpg123Api(kMpg123Soname, failure);
            // Older versions need mpg123_init once before any handle, and not from two
            // threads.
            if (api != nullptr) {
                api->init();
            }
            return api;
        },
        error);
}

}  // namespace ostrel
