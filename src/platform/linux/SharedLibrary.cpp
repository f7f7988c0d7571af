#include "platform/linux/SharedLibrary.h"

#include <dlfcn.h>

namespace ostrel {

void* OpenSoname(const char* soname, const char* package, std::string* error) {
    // RTLD_NOW: a library that lacks a symbol fails here, with its reason, and not later in
    // the middle of playing or sending.
    void* library = dlopen(soname, RTLD_NOW | RTLD_LOCAL);
    if (library == nullptr && error != nullptr) {
        const char* why = dlerror();
        *error = std::string(soname) + " cannot be loaded (install the " + package +
                 " package): " + (why != nullptr ? why : "not found");
    }
    return library;
}

void* FindSymbol(void* library, const char* soname, const char* name, std::string* error) {
    void* symbol = dlsym(library, name);
    if (symbol == nullptr && error != nullptr) {
        *error = std::string("the installed ") + soname + " lacks " + name;
    }
    return symbol;
}

void CloseSoname(void* library) {
    if (library != nullptr) {
        dlclose(library);
    }
}

}  // namespace ostrel
