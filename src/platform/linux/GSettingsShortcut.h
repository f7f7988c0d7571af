#pragma once

#include <chrono>
#include <string>
#include <vector>

#include "platform/DesktopShortcut.h"

namespace ostrel {

// The program's custom shortcut in GNOME's keyboard settings, written with the `gsettings`
// tool (each run bounded): a path of its own in the media-keys list `custom-keybindings`, and
// that path's name, command and binding. The list is read, and only the own path is added or
// taken out; entries of other programs and of the user stay as they were.
class GSettingsShortcut : public DesktopShortcut {
  public:
    static constexpr const char* kSchema = "org.gnome.settings-daemon.plugins.media-keys";
    static constexpr const char* kListKey = "custom-keybindings";
    static constexpr const char* kEntrySchema =
        "org.gnome.settings-daemon.plugins.media-keys.custom-keybinding";
    static constexpr const char* kOwnPath =
        "/org/gnome/settings-daemon/plugins/media-keys/custom-keybindings/ostrel-translate/";

    explicit GSettingsShortcut(std::string program = "gsettings",
                               std::chrono::milliseconds timeout = std::chrono::seconds(5));

    ShortcutState Read() override;
    ShortcutState Register(const ShortcutRequest& request) override;
    ShortcutState Remove() override;

    // The list with `path` added at its end (unless there) or taken out (every copy).
    static std::vector<std::string> WithPath(std::vector<std::string> list,
                                             const std::string& path);
    static std::vector<std::string> WithoutPath(std::vector<std::string> list,
                                                const std::string& path);

  private:
    struct Output {
        bool ok = false;
        std::string text;
    };
    Output Run(const std::vector<std::string>& args) const;
    // The list as stored; Unavailable/Unreadable in `failure` when it can't be had.
    bool ReadList(std::vector<std::string>& list, ShortcutState& state) const;
    std::string EntrySchema() const;

    std::string program_;
    std::chrono::milliseconds timeout_;
};

}  // namespace ostrel
