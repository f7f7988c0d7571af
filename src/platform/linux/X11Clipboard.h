#pragma once

#include <chrono>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>

#include "platform/Clipboard.h"

namespace ostrel {

// The CLIPBOARD selection of X. A thread with its own connection and window serves what
// Own() put there (any size, in pieces when large), watches the owner through XFixes, and
// does the reads the callers ask for; callers on any thread wait for their answer. At the
// end it hands what it owns to a clipboard manager, when one runs; after KeepAfterEnd(), when
// none takes it, to a detached process of its own that serves it until another program takes
// the clipboard or the X server ends.
class X11Clipboard final : public Clipboard {
  public:
    X11Clipboard();  // throws std::runtime_error without a display or without XFIXES
    ~X11Clipboard() override;
    X11Clipboard(const X11Clipboard&) = delete;
    X11Clipboard& operator=(const X11Clipboard&) = delete;

    ClipboardContent Save(std::size_t maxFormatBytes) override;
    void Empty() override;
    void Own(const ClipboardContent& content) override;
    std::uint64_t OwnerChanges() override;
    bool WaitOwnerChange(std::uint64_t seen, std::chrono::milliseconds timeout) override;
    std::string ReadText(Selection selection) override;
    void KeepAfterEnd() override;

    // Bounds on other programs: how long one answer may take, how large a text may be.
    static constexpr std::chrono::milliseconds kAnswerTimeout{1000};
    static constexpr std::size_t kMaxTextBytes = 32u * 1024 * 1024;

  private:
    struct Impl;
    std::unique_ptr<Impl> impl_;
};

}  // namespace ostrel
