#pragma once

#include <chrono>
#include <functional>
#include <memory>

#include "platform/Clipboard.h"
#include "platform/ForegroundWindow.h"
#include "platform/KeyState.h"
#include "platform/KeySynth.h"
#include "platform/PrimarySelection.h"

namespace ostrel {

// The desktop the main window's capture works on (main thread only).
struct CaptureServices {
    std::unique_ptr<KeyState> keys;
    std::unique_ptr<KeySynth> synth;
    std::unique_ptr<ForegroundWindow> foreground;
    std::unique_ptr<Clipboard> clipboard;
    std::function<void(std::chrono::milliseconds)> sleep;  // empty: really sleep
    // Wayland sessions: the primary selection, read instead of copying through the clipboard
    // (the members above stay empty there).
    std::unique_ptr<PrimarySelection> primary;
};

// Made at the first capture. The default connects to the X display; widget tests set a
// factory of fakes before they create the window (an empty factory restores the default).
using CaptureServicesFactory = std::function<CaptureServices()>;
void SetCaptureServicesFactory(CaptureServicesFactory factory);

}  // namespace ostrel
