#pragma once

// libmpg123, opened on first use (see platform/linux/SharedLibrary.h): the resident maps no
// decoder until it speaks.
//
//   std::string error;
//   const Mpg123Api* mpg123 = LoadedMpg123(&error);   // nullptr: error says what is missing
//   mpg123_handle* handle = mpg123->new_handle(nullptr, &status);

#include <mpg123.h>

#include <string>

namespace ostrel {

inline constexpr char kMpg123Soname[] = "libmpg123.so.0";

// The types come from the header, so a pointer can't disagree with the function it holds.
struct Mpg123Api {
    decltype(&::mpg123_init) init;
    decltype(&::mpg123_new) new_handle;
    decltype(&::mpg123_delete) delete_handle;
    decltype(&::mpg123_param) param;
    decltype(&::mpg123_format_none) format_none;
    decltype(&::mpg123_format) format;
    decltype(&::mpg123_open_feed) open_feed;
    decltype(&::mpg123_feed) feed;
    decltype(&::mpg123_read) read;
    decltype(&::mpg123_getformat) getformat;
    decltype(&::mpg123_close) close;
};

// Opens `soname` and looks up every function; nullptr with a one-line reason when the
// library or one of its functions is missing. The library stays loaded.
const Mpg123Api* LoadMpg123Api(const char* soname, std::string* error);

// The process's libmpg123, loaded and initialised once (thread-safe).
const Mpg123Api* LoadedMpg123(std::string* error);

}  // namespace ostrel
