/*
 * Encodes and decodes single UTF-8 code points and rebuilds a string with its invalid sequences
 * replaced. DecodeUtf8 reads one sequence and moves the position past it. AppendUtf8 writes one
 * code point, and SanitizeUtf8 alternates the two over the whole input. Both directions map
 * anything that is not a Unicode scalar value to U+FFFD.
 */
#include "text/Utf8.h"

namespace ostrel {

void AppendUtf8(std::string& out, char32_t cp) {
    if ((cp >= 0xD800 && cp <= 0xDFFF) || cp > 0x10FFFF) {
        cp = kReplacementChar;
    }
    // Example: U+20AC is below 0x10000, so it takes three bytes: 0xE2, 0x82, 0xAC.
    if (cp < 0x80) {
        out += static_cast<char>(cp);
    } else if (cp < 0x800) {
        out += static_cast<char>(0xC0 | (cp >> 6));
        out += static_cast<char>(0x80 | (cp & 0x3F));
    } else if (cp < 0x10000) {
        out += static_cast<char>(0xE0 | (cp >> 12));
        out += static_cast<char>(0x80 | ((cp >> 6) & 0x3F));
        out += static_cast<char>(0x80 | (cp & 0x3F));
    } else {
        out += static_cast<char>(0xF0 | (cp >> 18));
        out += static_cast<char>(0x80 | ((cp >> 12) & 0x3F));
        out += static_cast<char>(0x80 | ((cp >> 6) & 0x3F));
        out += static_cast<char>(0x80 | (cp & 0x3F));
    }
}

char32_t DecodeUtf8(std::string_view text, std::size_t& pos) {
    const auto byte = [&](std::size_t i) { return static_cast<unsigned char>(text[i]); };
    const unsigned char lead = byte(pos);
    if (lead < 0x80) {
        ++pos;
        return lead;
    }
    std::size_t length;
    char32_t cp;
    // Bounds of the second byte rule out overlong forms, surrogates and values past U+10FFFF.
    unsigned char low = 0x80, high = 0xBF;
    // Leads C0 and C1 could only start overlong two-byte forms, and F5 to FF or a bare
    // continuation byte start nothing, so all of them fall to the last branch.
    if (lead >= 0xC2 && lead <= 0xDF) {
        length = 2;
        cp = lead & 0x1F;
    } else if (lead >= 0xE0 && lead <= 0xEF) {
        length = 3;
        cp = lead & 0x0F;
        if (lead == 0xE0)
            low = 0xA0;
        if (lead == 0xED)
            high = 0x9F;
    } else if (lead >= 0xF0 && lead <= 0xF4) {
        length = 4;
        cp = lead & 0x07;
        if (lead == 0xF0)
            low = 0x90;
        if (lead == 0xF4)
            high = 0x8F;
    } else {
        ++pos;
        return kReplacementChar;
    }
    std::size_t i = pos + 1;
    for (std::size_t k = 1; k < length; ++k, ++i) {
        // pos stops at the offending byte, not past it, so that byte is decoded anew as the start
        // of the next sequence.
        if (i >= text.size()) {
            pos = i;
            return kReplacementChar;
        }
        const unsigned char next = byte(i);
        const unsigned char min = k == 1 ? low : 0x80;
        const unsigned char max = k == 1 ? high : 0xBF;
        if (next < min || next > max) {
            pos = i;
            return kReplacementChar;
        }
        // Each continuation byte adds its six low bits below the bits gathered so far.
        cp = (cp << 6) | (next & 0x3F);
    }
    pos = i;
    return cp;
}

std::string SanitizeUtf8(std::string_view text) {
    std::string out;
    out.reserve(text.size());
    std::size_t pos = 0;
    while (pos < text.size()) {
        // A valid sequence encodes back to the same bytes.
        AppendUtf8(out, DecodeUtf8(text, pos));
    }
    return out;
}

}  // namespace ostrel
