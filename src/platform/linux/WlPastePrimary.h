#pragma once

#include <chrono>
#include <cstddef>
#include <optional>
#include <string>
#include <string_view>

#include "platform/PrimarySelection.h"

namespace ostrel {

// The Wayland primary selection read by wl-clipboard's wl-paste, which uses the compositor's
// data-control protocol: no window, no keyboard focus, no keystrokes, the clipboard untouched.
// Each read runs wl-paste twice (the offered types, then the chosen text type), each bounded.
class WlPastePrimary : public PrimarySelection {
  public:
    static constexpr std::size_t kMaxTextBytes = 1024 * 1024;

    explicit WlPastePrimary(std::string program = "wl-paste",
                            std::chrono::milliseconds timeout = std::chrono::milliseconds(2000),
                            std::size_t maxTextBytes = kMaxTextBytes);

    std::string ReadText() override;

    // The text type to ask for among the offered ones (one a line), in order of preference;
    // none when only other types (images, files...) are offered.
    static std::optional<std::string> ChooseTextType(std::string_view offered);
    // Cut to at most maxBytes without splitting a UTF-8 sequence, and at a first zero byte.
    static std::string CapText(std::string text, std::size_t maxBytes);

  private:
    std::string program_;
    std::chrono::milliseconds timeout_;
    std::size_t maxTextBytes_;
};

}  // namespace ostrel
