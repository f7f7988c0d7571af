#pragma once

#include <iosfwd>
#include <memory>
#include <string>
#include <vector>

#include "translate/ProfileRoster.h"

// The request shapes of a process: the user's file before the built-in ones, and the shape
// that answered last, kept in the settings ("TransProfile", "SpeechProfile") so that the
// next start, of the tray program or of a command, begins with it.
namespace ostrel::cli {

struct ServiceProfiles {
    std::shared_ptr<ProfileRoster> translation;
    std::shared_ptr<ProfileRoster> speech;
    std::string file;                 // the user's file, "" when there is no config home
    std::vector<std::string> errors;  // one line for each line of the file skipped
};

inline constexpr std::size_t kMaxServicesFileBytes = 256 * 1024;

// Reads the user's file (when there) and the remembered shapes.
ServiceProfiles LoadServiceProfiles();

// The profiles of this process, loaded at the first call (the file's errors then go to err);
// what answers is remembered for the rest of the process. Thread-safe.
const ServiceProfiles& ProcessServiceProfiles(std::ostream& err);

// Each error of the file as a line on err, "ostrel: " first.
void ReportProfileErrors(const ServiceProfiles& profiles, std::ostream& err);

// `ostrel profiles`: every shape in order with its source, the remembered one marked.
int RunProfiles(const std::vector<std::string>& args, std::ostream& out, std::ostream& err);

}  // namespace ostrel::cli
