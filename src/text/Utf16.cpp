/*
 * Converts between UTF-8 and UTF-16 one code point at a time, reading UTF-8 with DecodeUtf8 and
 * writing it with AppendUtf8. Invalid UTF-8 input becomes U+FFFD in DecodeUtf8, and unpaired
 * surrogates in UTF-16 input become U+FFFD in AppendUtf8.
 */
#include "text/Utf16.h"

#include "text/Utf8.h"

namespace ostrel {

std::u16string Utf8ToUtf16(std::string_view text) {
    std::u16string out;
    out.reserve(text.size());
    for (std::size_t pos = 0; pos < text.size();) {
        const char32_t code = DecodeUtf8(text, pos);
        if (code >= 0x10000) {
            // Example: U+1F600 gives rest 0xF600, so the pair is 0xD83D (0xD800 + 0x3D) and 0xDE00
            // (0xDC00 + 0x200).
            const char32_t rest = code - 0x10000;
            out.push_back(static_cast<char16_t>(0xD800 + (rest >> 10)));
            out.push_back(static_cast<char16_t>(0xDC00 + (rest & 0x3FF)));
        } else {
            out.push_back(static_cast<char16_t>(code));
        }
    }
    return out;
}

std::string Utf16ToUtf8(std::u16string_view text) {
    std::string out;
    out.reserve(text.size());
    for (std::size_t i = 0; i < text.size(); ++i) {
        const char16_t unit = text[i];
        const bool high = unit >= 0xD800 && unit <= 0xDBFF;
        const bool nextLow = i + 1 < text.size() && text[i + 1] >= 0xDC00 && text[i + 1] <= 0xDFFF;
        if (high && nextLow) {
            AppendUtf8(out, 0x10000 + ((char32_t(unit) - 0xD800) << 10) + (text[i + 1] - 0xDC00));
            ++i;
        } else {
            AppendUtf8(out, unit);  // a lone half comes out as U+FFFD
        }
    }
    return out;
}

}  // namespace ostrel
