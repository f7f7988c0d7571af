/*
 * Checks how DetectSession picks the session type, capture method and trigger from environment
 * variables read through a lookup function, and what DescribeSession prints for a result. The
 * table covers X11, Wayland and GNOME on Wayland. In it, an empty variable counts as unset and
 * WAYLAND_DISPLAY decides over XDG_SESSION_TYPE.
 */
#include <gtest/gtest.h>

#include <map>
#include <string>

#include "capture/Session.h"

namespace ostrel::capture {
namespace {

// One environment and the three answers expected for it; name also becomes the generated test's
// name.
struct SessionCase {
    std::string name;
    std::map<std::string, std::string> env;
    SessionType type;
    CaptureMethod capture;
    TriggerMethod trigger;
};

class SessionDetection : public ::testing::TestWithParam<SessionCase> {};

TEST_P(SessionDetection, PicksSessionCaptureAndTrigger) {
    const SessionCase& c = GetParam();
    // The lookup returns nullopt for any variable missing from the case's map, standing for an
    // unset variable, so detection sees only what the case lists.
    const SessionInfo info = DetectSession([&](const char* name) -> std::optional<std::string> {
        const auto found = c.env.find(name);
        if (found == c.env.end()) {
            return std::nullopt;
        }
        return found->second;
    });
    EXPECT_EQ(info.type, c.type);
    EXPECT_EQ(info.capture, c.capture);
    EXPECT_EQ(info.trigger, c.trigger);
}

using S = SessionType;
using C = CaptureMethod;
using T = TriggerMethod;

// With nothing set, detection falls back to X11 with copy keys and a chord. XDG_SESSION_TYPE
// matches in any case. GNOME changes the capture only on Wayland, and only when a whole
// colon-separated entry of XDG_CURRENT_DESKTOP is GNOME.
INSTANTIATE_TEST_SUITE_P(
    Environments, SessionDetection,
    ::testing::Values(
        SessionCase{"NothingSet", {}, S::X11, C::CopyKeys, T::Chord},
        SessionCase{"X11Display",
                    {{"DISPLAY", ":0"}, {"XDG_SESSION_TYPE", "x11"}},
                    S::X11,
                    C::CopyKeys,
                    T::Chord},
        // An empty variable is as good as none.
        SessionCase{"EmptyWaylandDisplay",
                    {{"WAYLAND_DISPLAY", ""}, {"DISPLAY", ":0"}},
                    S::X11,
                    C::CopyKeys,
                    T::Chord},
        SessionCase{
            "Sway",
            {{"WAYLAND_DISPLAY", "wayland-1"}, {"DISPLAY", ":1"}, {"XDG_CURRENT_DESKTOP", "sway"}},
            S::Wayland,
            C::DataControl,
            T::DesktopShortcut},
        SessionCase{"KdeSessionTypeOnly",
                    {{"XDG_SESSION_TYPE", "wayland"}, {"XDG_CURRENT_DESKTOP", "KDE"}},
                    S::Wayland,
                    C::DataControl,
                    T::DesktopShortcut},
        SessionCase{"SessionTypeCase",
                    {{"XDG_SESSION_TYPE", "Wayland"}},
                    S::Wayland,
                    C::DataControl,
                    T::DesktopShortcut},
        // WAYLAND_DISPLAY wins over a session type left over from an X login.
        SessionCase{"WaylandDisplayOverX11Type",
                    {{"WAYLAND_DISPLAY", "wayland-0"}, {"XDG_SESSION_TYPE", "x11"}},
                    S::Wayland,
                    C::DataControl,
                    T::DesktopShortcut},
        SessionCase{"Gnome",
                    {{"WAYLAND_DISPLAY", "wayland-0"}, {"XDG_CURRENT_DESKTOP", "GNOME"}},
                    S::Wayland,
                    C::XWaylandPrimary,
                    T::DesktopShortcut},
        SessionCase{"UbuntuGnomeList",
                    {{"WAYLAND_DISPLAY", "wayland-0"}, {"XDG_CURRENT_DESKTOP", "ubuntu:GNOME"}},
                    S::Wayland,
                    C::XWaylandPrimary,
                    T::DesktopShortcut},
        // Only a whole entry of the list names GNOME.
        SessionCase{"GnomeFlashbackLikeName",
                    {{"WAYLAND_DISPLAY", "wayland-0"}, {"XDG_CURRENT_DESKTOP", "NotGNOMEish"}},
                    S::Wayland,
                    C::DataControl,
                    T::DesktopShortcut},
        // GNOME on X11 keeps the X11 capture.
        SessionCase{"GnomeOnX11",
                    {{"DISPLAY", ":0"}, {"XDG_CURRENT_DESKTOP", "GNOME"}},
                    S::X11,
                    C::CopyKeys,
                    T::Chord}),
    [](const auto& info) { return info.param.name; });

TEST(SessionDescription, NamesWhatWasFound) {
    SessionInfo info;
    info.type = SessionType::Wayland;
    info.capture = CaptureMethod::DataControl;
    info.trigger = TriggerMethod::DesktopShortcut;
    info.waylandDisplay = "wayland-1";
    // DISPLAY is left unset, so the description must say so; it also names wl-paste and the
    // command-line flag a shortcut runs.
    const std::string text = DescribeSession(info);
    EXPECT_NE(text.find("session: Wayland\n"), std::string::npos) << text;
    EXPECT_NE(text.find("WAYLAND_DISPLAY: wayland-1\n"), std::string::npos) << text;
    EXPECT_NE(text.find("DISPLAY: (not set)\n"), std::string::npos) << text;
    EXPECT_NE(text.find("wl-paste"), std::string::npos) << text;
    EXPECT_NE(text.find("--translate-selection"), std::string::npos) << text;
}

}  // namespace
}  // namespace ostrel::capture
