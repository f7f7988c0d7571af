#include "speech/Segmentation.h"

namespace ostrel {
namespace {

bool IsHighSurrogate(char16_t unit) {
    return unit >= 0xD800 && unit <= 0xDBFF;
}

bool IsLowSurrogate(char16_t unit) {
    return unit >= 0xDC00 && unit <= 0xDFFF;
}

}  // namespace

bool IsBlankText(std::u16string_view text) {
    return text.find_first_not_of(u' ') == std::u16string_view::npos;
}

void AppendPending(std::u16string& pending, std::u16string_view text) {
    std::u16string joined;
    joined.reserve(pending.size() + text.size() + 2);
    joined.append(pending).append(u" ").append(text).append(u" ");

    // One pass: line breaks read as spaces, and a space follows no other space.
    std::u16string normal;
    normal.reserve(joined.size());
    for (char16_t unit : joined) {
        if (unit == u'\n' || unit == u'\r') {
            unit = u' ';
        }
        if (unit == u' ' && !normal.empty() && normal.back() == u' ') {
            continue;
        }
        normal.push_back(unit);
    }
    if (!normal.empty() && normal.back() == u' ') {
        normal.pop_back();
    }
    pending = std::move(normal);
}

std::u16string CutPiece(std::u16string& pending, std::size_t limit) {
    if (pending.size() <= limit) {
        std::u16string piece;
        piece.swap(pending);
        return piece;
    }
    // Indices are 0-based here: a separator counts when its 1-based position is below the
    // limit, that is when its index is at most limit - 2. A limit below 2 still makes progress.
    std::size_t cut = 1;
    if (limit >= 2) {
        const std::size_t last = limit - 2;
        const std::size_t stop = pending.rfind(u". ", last);
        const std::size_t space = pending.rfind(u' ', last);
        const std::size_t start = pending.find_first_not_of(u' ');
        if (stop != std::u16string::npos) {
            cut = stop + 2;
        } else if (space != std::u16string::npos && space > start) {
            // A space in front of all the words would cut a blank piece, which the service
            // answers with silence (the pending text starts with one).
            cut = space + 1;
        } else {
            cut = limit - 1;
            // Both halves of a character outside the basic plane stay in one piece.
            if (IsHighSurrogate(pending[cut - 1]) && IsLowSurrogate(pending[cut]) && cut > 1) {
                --cut;
            }
        }
    }
    std::u16string piece = pending.substr(0, cut);
    pending.erase(0, cut);
    return piece;
}

}  // namespace ostrel
