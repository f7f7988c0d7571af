#pragma once

#include <chrono>
#include <functional>
#include <string>

struct _XDisplay;

namespace ostrel::testing {

// Runs a shell command, returns what it wrote to stdout (binary-safe) and its exit status.
struct CommandResult {
    int status = -1;
    std::string out;
};
CommandResult RunCommand(const std::string& command);

// Polls until the check holds, at most `limit`.
bool WaitUntil(const std::function<bool()>& check,
               std::chrono::milliseconds limit = std::chrono::seconds(10));

// A plain top-level X window with a WM_CLASS, mapped and managed by the window manager.
class TestWindow {
  public:
    TestWindow(const std::string& instance, const std::string& windowClass, int x, int y,
               int width = 300, int height = 200);
    ~TestWindow();
    TestWindow(const TestWindow&) = delete;
    TestWindow& operator=(const TestWindow&) = delete;

    unsigned long Id() const { return window_; }

  private:
    _XDisplay* display_;
    unsigned long window_;
};

// The window of the active window manager, read from the root.
unsigned long ActiveWindow();

// Presses or releases a key (by keysym name) or a pointer button through XTest, exactly that
// one: xdotool would press the left-side modifier along with a right-side one.
void FakeKey(const std::string& keysym, bool down);
void FakeButton(int button, bool down);

// Whether the key with this keycode is down now.
bool KeycodeDown(int keycode);

// Releases every key and button a test may have left down (XTest keys outlive the process).
void ReleaseAllInput();

}  // namespace ostrel::testing
