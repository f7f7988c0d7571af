#pragma once

// Display names of the desktop's virtual-key codes, as the hotkey settings window, the tray
// hint and the already-running notice show them.
//
//   KeyName(162) == "Left Ctrl";  KeyName(65) == "A";  KeyName(0) == "".
//   KeyPairText(162, 164) == "Left Ctrl + Left Alt"

#include <cstdint>
#include <string>

namespace ostrel {

// UTF-8 display name of a virtual-key code. Codes without a name of their own show as the
// single character whose code point equals the key code ("A" for 65, "Á" for 193).
std::string KeyName(std::uint8_t code);

// "<first> + <second>", the pair text of a hotkey chord.
std::string KeyPairText(std::uint8_t first, std::uint8_t second);

}  // namespace ostrel
