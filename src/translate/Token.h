#pragma once

#include <cstdint>
#include <string>
#include <string_view>

namespace ostrel {

// Applies one operation string ("+-a^+6") to the low 32 bits of x; the result is the
// 32-bit value read as signed and widened.
std::int64_t TokenStep(std::string_view ops, std::int64_t x);

// The request token ("NNN.MMM") of a text given as its UTF-8 bytes.
std::string MakeToken(std::string_view utf8);

}  // namespace ostrel
