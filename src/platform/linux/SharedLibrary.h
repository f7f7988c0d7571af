#pragma once

// Libraries opened on first use by their soname, so that a program that never needs them -
// the idle tray program, `ostrel --help` - maps neither them nor what they pull in. What is
// opened stays loaded for the life of the process.
//
//   void* library = OpenSoname("libcurl.so.4", "libcurl4", &error);
//   if (library == nullptr || !FindFunction(library, "libcurl.so.4", "curl_easy_init",
//                                           api->easy_init, &error)) ...

#include <mutex>
#include <string>

namespace ostrel {

// The open library, or nullptr with one line naming the soname and the Debian package that
// ships it.
void* OpenSoname(const char* soname, const char* package, std::string* error);

// The address of `name` in `library` (or in what the library itself loaded), or nullptr with
// one line naming what the installed library lacks.
void* FindSymbol(void* library, const char* soname, const char* name, std::string* error);

// Gives up a library that turned out unusable.
void CloseSoname(void* library);

template <typename Function>
bool FindFunction(void* library, const char* soname, const char* name, Function& function,
                  std::string* error) {
    function = reinterpret_cast<Function>(FindSymbol(library, soname, name, error));
    return function != nullptr;
}

// A library's functions loaded once per process, thread-safely, or why they could not be:
//
//   static LoadedOnce<CurlApi> curl;
//   return curl.Get([](std::string* failure) { return LoadCurlApi(kCurlSoname, failure); },
//                   error);
template <typename Api>
class LoadedOnce {
  public:
    template <typename Load>
    const Api* Get(Load load, std::string* error) {
        std::call_once(once_, [&] { api_ = load(&failure_); });
        if (api_ == nullptr && error != nullptr) {
            *error = failure_;
        }
        return api_;
    }

  private:
    std::once_flag once_;
    const Api* api_ = nullptr;
    std::string failure_;
};

}  // namespace ostrel
