#pragma once

#include <functional>
#include <optional>
#include <string>

namespace ostrel::capture {

enum class SessionType { X11, Wayland };

// How the selected text is read.
enum class CaptureMethod {
    CopyKeys,        // X11: Ctrl+C into the application, through the clipboard and back
    DataControl,     // Wayland: the primary selection read by wl-paste (data-control protocol)
    XWaylandPrimary  // Wayland without data control (GNOME): X11 PRIMARY through XWayland
};

// What starts a capture.
enum class TriggerMethod {
    Chord,           // X11: the watched key chord and the tray icon
    DesktopShortcut  // Wayland: a desktop shortcut running `ostrel --translate-selection`,
                     // and the tray icon; keys of other applications can't be watched
};

struct SessionInfo {
    SessionType type = SessionType::X11;
    CaptureMethod capture = CaptureMethod::CopyKeys;
    TriggerMethod trigger = TriggerMethod::Chord;
    std::string waylandDisplay;  // WAYLAND_DISPLAY as found
    std::string xDisplay;        // DISPLAY as found
    std::string desktop;         // XDG_CURRENT_DESKTOP as found
};

// Reads one environment variable; nullopt when it is not set.
using EnvLookup = std::function<std::optional<std::string>(const char* name)>;

// Wayland when WAYLAND_DISPLAY is set or XDG_SESSION_TYPE is "wayland"; X11 otherwise.
SessionInfo DetectSession(const EnvLookup& env);
// The process's own environment.
SessionInfo DetectSession();

// Whether XDG_CURRENT_DESKTOP's colon-separated list ("ubuntu:GNOME") names `name`, in any
// letter case.
bool NamesDesktop(const std::string& list, const std::string& name);

// Several lines for bug reports: the session, its displays and desktop, capture and trigger.
std::string DescribeSession(const SessionInfo& info);

}  // namespace ostrel::capture
