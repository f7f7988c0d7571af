#include "update/CheckMark.h"

#include <algorithm>
#include <optional>

namespace ostrel::update {
namespace {

// The mark as single-byte text. The program writes raw bytes; a mark typed in by hand as a
// quoted string is stored as UTF-16, so that form is read as text too.
std::optional<std::string> MarkText(const RegValue& value) {
    if (value.data.size() > kMaxMarkBytes) {
        return std::nullopt;
    }
    const bool hasZero = std::find(value.data.begin(), value.data.end(), 0) != value.data.end();
    if (hasZero) {
        if (!value.IsString()) {
            return std::nullopt;
        }
        return value.AsString();
    }
    return std::string(value.data.begin(), value.data.end());
}

}  // namespace

int CheckStamp(std::chrono::system_clock::time_point now) {
    const std::chrono::year_month_day date{std::chrono::floor<std::chrono::days>(now)};
    return static_cast<int>(static_cast<unsigned>(date.month())) * 4096 +
           static_cast<int>(static_cast<unsigned>(date.day()));
}

bool ShouldCheckToday(const RegistryStore& store, Version programVersion,
                      std::chrono::system_clock::time_point now) {
    const std::optional<RegValue> stored = store.Read(kMarkKey, kMarkValue);
    if (!stored) {
        return true;
    }
    const std::optional<std::string> mark = MarkText(*stored);
    if (!mark) {
        return true;
    }
    // Whole-text comparison: a mark of 2.3.0.10 must not silence version 2.3.0.1, nor a
    // stamp of 14097 the day whose stamp is 4097.
    if (mark->find('.') != std::string::npos) {
        return *mark != VersionText(programVersion);
    }
    return *mark != std::to_string(CheckStamp(now));
}

void WriteCheckMark(RegistryStore& store, bool skip, Version programVersion,
                    std::chrono::system_clock::time_point now) {
    const std::string text = skip ? VersionText(programVersion) : std::to_string(CheckStamp(now));
    RegValue value;
    value.type = kRegExpandSz;
    value.data.assign(text.begin(), text.end());
    store.Write(kMarkKey, kMarkValue, value);
}

}  // namespace ostrel::update
