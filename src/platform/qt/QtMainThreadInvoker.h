#pragma once

#include <atomic>
#include <functional>
#include <memory>

#include "platform/MainThread.h"

namespace ostrel {

// Runs procedures on the thread of the application object (the GUI thread) while the caller
// waits. Called from the GUI thread itself it runs the procedure at once, so a handler that
// reaches a worker's delivery path can't deadlock on itself.
//
// Close() (on the GUI thread, before joining workers that use the invoker) releases every
// waiting worker and makes later calls return at once without running: a window being torn
// down can join its threads without waiting for calls it will never serve.
class QtMainThreadInvoker final : public MainThreadInvoker {
  public:
    QtMainThreadInvoker();
    ~QtMainThreadInvoker() override;
    void RunAndWait(const std::function<void()>& procedure) override;
    void Close();

    struct State;

  private:
    std::shared_ptr<State> state_;
};

}  // namespace ostrel
