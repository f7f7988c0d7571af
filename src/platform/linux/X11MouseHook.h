#pragma once

#include <atomic>
#include <memory>
#include <thread>

#include "platform/MouseHook.h"

namespace ostrel {

// Left-button releases of the whole screen from XInput 2 raw events, read by a thread with
// its own connection. Raw events carry no position: the pointer is queried after each.
class X11MouseHook final : public MouseHook {
  public:
    X11MouseHook() = default;
    ~X11MouseHook() override;
    X11MouseHook(const X11MouseHook&) = delete;
    X11MouseHook& operator=(const X11MouseHook&) = delete;

    bool Install(Listener listener) override;
    bool Remove() override;

  private:
    void Run(Listener listener, std::stop_token stop);

    struct Connection;
    std::shared_ptr<Connection> connection_;
    int wakeWrite_ = -1;
    std::jthread thread_;
};

}  // namespace ostrel
