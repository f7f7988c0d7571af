#pragma once

#include <functional>

#include "platform/MainThread.h"

namespace ostrel {

// Runs procedures on the thread of the application object (the GUI thread) while the caller
// waits. Called from the GUI thread itself it runs the procedure at once, so a handler that
// reaches a worker's delivery path can't deadlock on itself. A call still queued when the
// application object goes away returns without running.
class QtMainThreadInvoker final : public MainThreadInvoker {
  public:
    void RunAndWait(const std::function<void()>& procedure) override;
};

}  // namespace ostrel
