#pragma once

// The texts the program composes itself, rebuilt whenever the interface language, the version
// or the hotkey may have changed. The main window's UpdateStrings is then a few lines:
//
//   const ComposedTexts texts = ComposeTexts(language, HotKey1, HotKey2);
//   setWindowTitle(QString::fromStdString(texts.windowTitle));
//   TrayIcon1->setToolTip(QString::fromStdString(texts.trayHint));
//   // keep texts.alreadyRunningText and texts.aboutText for the notice and the about box

#include <cstdint>
#include <optional>
#include <string>

namespace ostrel {

struct ComposedTexts {
    std::string versionText;         // "2.3"
    std::string windowTitle;         // "Ostrel v.2.3"
    std::string hintHead;            // window title + tray hint line
    std::string trayHint;            // hint head + " " + key + " + " + key
    std::string alreadyRunningText;  // already-running message + " " + key + " + " + key
    std::string aboutText;           // about head + version text + the maker's notice block
};

// major.minor of a 32-bit most significant file version word (major in the high 16 bits);
// no word gives "0.0.0.0".
std::string FormatVersionText(std::optional<std::uint32_t> versionMostSignificant);

// The version compiled into the program, as major.minor.
std::string GetVersionText();

ComposedTexts ComposeTexts(int language, std::uint8_t hotKey1, std::uint8_t hotKey2,
                           const std::string& versionText);
ComposedTexts ComposeTexts(int language, std::uint8_t hotKey1, std::uint8_t hotKey2);
// A Wayland session: the chord can't work there, so the texts name the desktop shortcut that
// runs `ostrel --translate-selection` where they would name the pair.
ComposedTexts ComposeWaylandTexts(int language, const std::string& versionText);
ComposedTexts ComposeWaylandTexts(int language);

}  // namespace ostrel
