/*
 * Works out how the desktop session lets the program capture a selection and trigger a
 * translation, using environment variables read through an EnvLookup, and describes the result as
 * text. X11 is assumed unless WAYLAND_DISPLAY is set or XDG_SESSION_TYPE is wayland. On Wayland
 * the trigger becomes a desktop shortcut, and the capture method depends on whether the desktop
 * list names GNOME.
 */
#include "capture/Session.h"

#include <algorithm>
#include <cctype>
#include <cstdlib>
#include <sstream>

namespace ostrel::capture {
namespace {

std::string Lower(std::string text) {
    // The cast to unsigned char keeps std::tolower defined for bytes above 127.
    std::transform(text.begin(), text.end(), text.begin(),
                   [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
    return text;
}

const char* Name(CaptureMethod method) {
    switch (method) {
        case CaptureMethod::CopyKeys:
            return "copy keys (Ctrl+C) through the X11 clipboard, which is given back";
        case CaptureMethod::DataControl:
            return "primary selection through wl-paste (Wayland data control)";
        case CaptureMethod::XWaylandPrimary:
            return "X11 PRIMARY selection through XWayland";
    }
    // This is reached only for a value outside the enum, and the description then shows an empty
    // name.
    return "";
}

const char* Name(TriggerMethod method) {
    switch (method) {
        case TriggerMethod::Chord:
            return "key chord (X11) and tray icon";
        case TriggerMethod::DesktopShortcut:
            return "a desktop shortcut running 'ostrel --translate-selection', and tray icon";
    }
    return "";
}

std::string OrUnset(const std::string& value) {
    return value.empty() ? "(not set)" : value;
}

}  // namespace

bool NamesDesktop(const std::string& list, const std::string& name) {
    std::istringstream in(Lower(list));
    std::string item;
    const std::string wanted = Lower(name);
    // Items are compared whole after both sides are lowered: "ubuntu:GNOME" names "gnome",
    // "gnome-flashback" doesn't, and an empty list names nothing.
    while (std::getline(in, item, ':')) {
        if (item == wanted) {
            return true;
        }
    }
    return false;
}

SessionInfo DetectSession(const EnvLookup& env) {
    SessionInfo info;
    info.waylandDisplay = env("WAYLAND_DISPLAY").value_or("");
    info.xDisplay = env("DISPLAY").value_or("");
    info.desktop = env("XDG_CURRENT_DESKTOP").value_or("");
    const std::string sessionType = Lower(env("XDG_SESSION_TYPE").value_or(""));
    // Either sign is enough. With neither, only the three strings are filled, and the type,
    // trigger and capture keep SessionInfo's defaults.
    if (info.waylandDisplay.empty() && sessionType != "wayland") {
        return info;
    }
    info.type = SessionType::Wayland;
    info.trigger = TriggerMethod::DesktopShortcut;
    // GNOME's compositor offers no data control; it keeps XWayland's PRIMARY in step instead.
    info.capture = NamesDesktop(info.desktop, "gnome") ? CaptureMethod::XWaylandPrimary
                                                       : CaptureMethod::DataControl;
    return info;
}

SessionInfo DetectSession() {
    // An unset variable gives nullopt and a set but empty one gives an empty string; both end up
    // as "" in DetectSession.
    return DetectSession([](const char* name) -> std::optional<std::string> {
        const char* value = std::getenv(name);
        if (value == nullptr) {
            return std::nullopt;
        }
        return std::string(value);
    });
}

std::string DescribeSession(const SessionInfo& info) {
    std::ostringstream out;
    // Any type other than Wayland prints as X11.
    out << "session: " << (info.type == SessionType::Wayland ? "Wayland" : "X11") << "\n"
        << "WAYLAND_DISPLAY: " << OrUnset(info.waylandDisplay) << "\n"
        << "DISPLAY: " << OrUnset(info.xDisplay) << "\n"
        << "desktop: " << OrUnset(info.desktop) << "\n"
        << "capture: " << Name(info.capture) << "\n"
        << "trigger: " << Name(info.trigger) << "\n";
    return out.str();
}

}  // namespace ostrel::capture
