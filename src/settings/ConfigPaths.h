#pragma once

#include <string>

// Where the per-user files live, following the XDG base directory convention. Read from the
// environment at each call, so nothing is cached.
namespace ostrel::settings {

// $XDG_CONFIG_HOME when set to an absolute path, else $HOME/.config (the home folder from
// the user database when HOME is unset); "" when none can be found.
std::string ConfigHome();

// $XDG_CONFIG_HOME/ostrel/registry.reg, or "" when there is no config home.
std::string RegistryFilePath();

// $XDG_CONFIG_HOME/ostrel/services.conf (the user's request shapes), or "" when there is no
// config home.
std::string ServicesFilePath();

// $XDG_CONFIG_HOME/autostart/OstrelRu.desktop, or "" when there is no config home.
std::string AutostartEntryPath();

}  // namespace ostrel::settings
