#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "translate/RequestProfile.h"

namespace ostrel {

// The user's own request shapes, one a line:
//
//   # comment
//   translation NAME GET|POST URL [reader=array|lenient] [body=TEMPLATE] [header=NAME:VALUE]...
//   speech NAME GET URL [header=NAME:VALUE]...
//
// URL is scheme://host[:port]/path?query; query, body and header values may hold the
// placeholders of kPlaceholders. Fields are separated by spaces, so none of them holds one.
struct ProfileFileResult {
    std::vector<RequestProfile> profiles;  // in the file's order
    std::vector<std::string> errors;       // "LABEL:LINE: why", one for each line skipped
};

inline constexpr std::size_t kMaxProfileLine = 4096;
inline constexpr std::size_t kMaxFileProfiles = 64;

// label names the file in sources and errors. Bad lines are skipped, the rest is kept.
ProfileFileResult ParseProfileFile(std::string_view text, const std::string& label);

// The file's profiles of one endpoint, then the built-in ones.
std::vector<RequestProfile> ProfilesInOrder(ServiceEndpoint endpoint,
                                            const std::vector<RequestProfile>& fromFile);

}  // namespace ostrel
