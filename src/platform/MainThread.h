#pragma once

#include <functional>

namespace ostrel {

// Runs a procedure on the main thread while the calling worker waits for it to finish.
// Workers hand their results to the user interface only through this, and hold no lock
// while they call it. The desktop program installs a Qt implementation; command-line
// tools and unit tests use DirectInvoker.
class MainThreadInvoker {
  public:
    virtual ~MainThreadInvoker() = default;
    virtual void RunAndWait(const std::function<void()>& procedure) = 0;
};

// For callers without an event loop: runs the procedure on the calling thread.
class DirectInvoker final : public MainThreadInvoker {
  public:
    void RunAndWait(const std::function<void()>& procedure) override { procedure(); }
};

}  // namespace ostrel
