#pragma once

#include <string>

namespace ostrel {

// The primary selection (what the user has selected, in any application), read without
// keystrokes and without touching the clipboard.
class PrimarySelection {
  public:
    virtual ~PrimarySelection() = default;
    // Its text as UTF-8, cut to the implementation's size bound; empty when it holds no text,
    // can't be read or didn't answer in time.
    virtual std::string ReadText() = 0;
};

}  // namespace ostrel
