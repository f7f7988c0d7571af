#include "platform/linux/WlPastePrimary.h"

#include <array>
#include <utility>
#include <vector>

#include "platform/linux/BoundedProcess.h"

namespace ostrel {
namespace {

constexpr std::size_t kMaxTypeListBytes = 64 * 1024;

std::vector<std::string_view> Lines(std::string_view text) {
    std::vector<std::string_view> lines;
    while (!text.empty()) {
        const std::size_t end = text.find('\n');
        std::string_view line = text.substr(0, end);
        if (!line.empty() && line.back() == '\r') {
            line.remove_suffix(1);
        }
        lines.push_back(line);
        if (end == std::string_view::npos) {
            break;
        }
        text.remove_prefix(end + 1);
    }
    return lines;
}

}  // namespace

WlPastePrimary::WlPastePrimary(std::string program, std::chrono::milliseconds timeout,
                               std::size_t maxTextBytes)
    : program_(std::move(program)), timeout_(timeout), maxTextBytes_(maxTextBytes) {}

std::optional<std::string> WlPastePrimary::ChooseTextType(std::string_view offered) {
    static constexpr std::array<std::string_view, 3> kPreferred = {"text/plain;charset=utf-8",
                                                                   "UTF8_STRING", "text/plain"};
    const std::vector<std::string_view> lines = Lines(offered);
    for (std::string_view wanted : kPreferred) {
        for (std::string_view line : lines) {
            if (line == wanted) {
                return std::string(line);
            }
        }
    }
    return std::nullopt;
}

std::string WlPastePrimary::CapText(std::string text, std::size_t maxBytes) {
    const std::size_t zero = text.find('\0');
    if (zero != std::string::npos) {
        text.resize(zero);
    }
    if (text.size() <= maxBytes) {
        return text;
    }
    std::size_t end = maxBytes;
    // Step back over continuation bytes to the start of the sequence that the cut would split.
    while (end > 0 && (static_cast<unsigned char>(text[end]) & 0xC0) == 0x80) {
        --end;
    }
    text.resize(end);
    return text;
}

std::string WlPastePrimary::ReadText() {
    const ProcessResult types =
        RunBounded({program_, "--primary", "--list-types"}, {kMaxTypeListBytes, timeout_});
    if (!types.exitedOk) {
        return {};  // no primary selection, no compositor, or no wl-paste
    }
    const std::optional<std::string> type = ChooseTextType(types.output);
    if (!type) {
        return {};
    }
    // A larger selection is cut (wl-paste is stopped), not dropped: its start is still the
    // user's text. The byte past the bound shows whether the cut splits a character.
    const ProcessResult text = RunBounded({program_, "--primary", "--no-newline", "--type", *type},
                                          {maxTextBytes_ + 1, timeout_});
    if (!text.exitedOk && !text.truncated) {
        return {};
    }
    return CapText(text.output, maxTextBytes_);
}

}  // namespace ostrel
