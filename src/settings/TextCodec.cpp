/*
 * Converts text between UTF-8 and UTF-16 and turns whole file contents into checked UTF-8.
 * NextUtf8 decodes UTF-8 and WalkUtf16 decodes UTF-16, one code point at a time, while AppendUtf16
 * and AppendUtf8 build the output. The strict and lossy versions differ only in whether a bad unit
 * ends the call or becomes U+FFFD. DecodeTextFile picks the encoding from the byte-order mark and
 * checks the bytes with the same decoders.
 */
#include "settings/TextCodec.h"

#include "text/Utf8.h"

#include <cstdint>

namespace ostrel::settings {
namespace {

constexpr char32_t kReplacement = 0xFFFD;

bool IsHighSurrogate(char32_t u) {
    return u >= 0xD800 && u <= 0xDBFF;
}
bool IsLowSurrogate(char32_t u) {
    return u >= 0xDC00 && u <= 0xDFFF;
}

// Walks UTF-16 code points; a lone surrogate is reported as nullopt at its position.
template <typename Sink>
bool WalkUtf16(std::u16string_view in, Sink&& sink) {
    for (size_t i = 0; i < in.size(); ++i) {
        char32_t u = in[i];
        if (IsHighSurrogate(u) && i + 1 < in.size() && IsLowSurrogate(in[i + 1])) {
            // Example: the pair D83D DE00 gives 0x10000 + (0x3D << 10) + 0x200 = 0x1F600.
            sink(std::optional<char32_t>(0x10000 + ((u - 0xD800) << 10) + (in[i + 1] - 0xDC00)));
            ++i;
        } else if (IsHighSurrogate(u) || IsLowSurrogate(u)) {
            // Only here does the sink's answer count: false stops the walk and makes the result
            // false. The strict conversion uses that, while the lossy one always answers true.
            if (!sink(std::optional<char32_t>())) {
                return false;
            }
        } else {
            sink(std::optional<char32_t>(u));
        }
    }
    return true;
}

// Decodes one UTF-8 sequence at text[i]; advances i. Rejects overlong forms, surrogates and
// code points above U+10FFFF.
std::optional<char32_t> NextUtf8(std::string_view text, size_t& i) {
    const auto byte = [&](size_t k) { return static_cast<unsigned char>(text[k]); };
    // i must be below text.size(); both callers loop only while it is.
    const unsigned char lead = byte(i);
    if (lead < 0x80) {
        ++i;
        return lead;
    }
    int extra;
    char32_t cp;
    char32_t min;
    if ((lead & 0xE0) == 0xC0) {
        extra = 1, cp = lead & 0x1F, min = 0x80;
    } else if ((lead & 0xF0) == 0xE0) {
        extra = 2, cp = lead & 0x0F, min = 0x800;
    } else if ((lead & 0xF8) == 0xF0) {
        extra = 3, cp = lead & 0x07, min = 0x10000;
    } else {
        return std::nullopt;
    }
    // The last continuation byte sits at i + extra, so that index must be below the size; a
    // sequence cut off by the end of the text fails.
    if (i + extra >= text.size()) {
        return std::nullopt;
    }
    for (int k = 1; k <= extra; ++k) {
        const unsigned char c = byte(i + k);
        if ((c & 0xC0) != 0x80) {
            return std::nullopt;
        }
        cp = (cp << 6) | (c & 0x3F);
    }
    // Example: C3 A9 gives cp = (0x03 << 6) | 0x29 = 0xE9, which is at least 0x80 and is accepted;
    // C0 80 decodes to 0, below min, and is refused as overlong.
    if (cp < min || cp > 0x10FFFF || (cp >= 0xD800 && cp <= 0xDFFF)) {
        return std::nullopt;
    }
    i += extra + 1;
    return cp;
}

void AppendUtf16(std::u16string& out, char32_t cp) {
    // Example: 0x1F600 - 0x10000 = 0xF600 gives the high unit 0xD800 + 0x3D = 0xD83D and the low
    // unit 0xDC00 + 0x200 = 0xDE00.
    if (cp >= 0x10000) {
        out += static_cast<char16_t>(0xD800 + ((cp - 0x10000) >> 10));
        out += static_cast<char16_t>(0xDC00 + ((cp - 0x10000) & 0x3FF));
    } else {
        out += static_cast<char16_t>(cp);
    }
}

}  // namespace

std::optional<std::u16string> Utf8ToUtf16(std::string_view utf8) {
    std::u16string out;
    // A UTF-8 byte never yields more than one UTF-16 unit (four bytes yield two), so the input
    // size is an upper bound.
    out.reserve(utf8.size());
    for (size_t i = 0; i < utf8.size();) {
        const std::optional<char32_t> cp = NextUtf8(utf8, i);
        if (!cp) {
            return std::nullopt;
        }
        AppendUtf16(out, *cp);
    }
    return out;
}

std::u16string Utf8ToUtf16Lossy(std::string_view utf8) {
    std::u16string out;
    out.reserve(utf8.size());
    for (size_t i = 0; i < utf8.size();) {
        const std::optional<char32_t> cp = NextUtf8(utf8, i);
        if (cp) {
            AppendUtf16(out, *cp);
        } else {
            out += static_cast<char16_t>(kReplacement);
            // Only one byte is skipped per failure, so each bad byte becomes its own U+FFFD and
            // decoding resumes right after it: C3 41 gives U+FFFD, then 'A'.
            ++i;
        }
    }
    return out;
}

std::optional<std::string> Utf16ToUtf8(std::u16string_view utf16) {
    std::string out;
    out.reserve(utf16.size());
    const bool ok = WalkUtf16(utf16, [&](std::optional<char32_t> cp) {
        if (!cp) {
            return false;
        }
        AppendUtf8(out, *cp);
        return true;
    });
    if (!ok) {
        return std::nullopt;
    }
    return out;
}

std::string Utf16ToUtf8Lossy(std::u16string_view utf16) {
    std::string out;
    out.reserve(utf16.size());
    WalkUtf16(utf16, [&](std::optional<char32_t> cp) {
        // A lone surrogate becomes U+FFFD, so unlike Utf16ToUtf8 this never fails.
        AppendUtf8(out, cp.value_or(kReplacement));
        return true;
    });
    return out;
}

std::optional<std::string> DecodeTextFile(std::string_view bytes) {
    const auto starts = [&](std::string_view mark) { return bytes.substr(0, mark.size()) == mark; };
    // Example: FF FE 41 00 is little-endian and gives the single unit 0x0041, 'A'; FE FF 00 41
    // gives the same as big-endian. Input shorter than a mark simply doesn't match it.
    const bool le = starts("\xFF\xFE");
    const bool be = starts("\xFE\xFF");
    if (le || be) {
        // An odd length leaves half a unit, so the whole file is refused.
        if (bytes.size() % 2 != 0) {
            return std::nullopt;
        }
        std::u16string units;
        units.reserve(bytes.size() / 2 - 1);
        for (size_t i = 2; i < bytes.size(); i += 2) {
            const auto lo = static_cast<unsigned char>(bytes[le ? i : i + 1]);
            const auto hi = static_cast<unsigned char>(bytes[le ? i + 1 : i]);
            units += static_cast<char16_t>(lo | (hi << 8));
        }
        // The conversion is strict here, so a lone surrogate anywhere in the file makes it
        // undecodable.
        return Utf16ToUtf8(units);
    }
    if (starts("\xEF\xBB\xBF")) {
        bytes.remove_prefix(3);
    }
    // Most of a settings file is ASCII: skip it quickly, validate the rest by sequence.
    for (size_t i = 0; i < bytes.size();) {
        if (static_cast<unsigned char>(bytes[i]) < 0x80) {
            ++i;
            continue;
        }
        if (!NextUtf8(bytes, i)) {
            return std::nullopt;
        }
    }
    // Without a mark the bytes are taken as UTF-8; empty input comes back as an empty string.
    return std::string(bytes);
}

}  // namespace ostrel::settings
