#pragma once

#include <string>

namespace ostrel {

// A request's one-line failure reason, as the translation engine words it in English, in an
// interface language (1 Russian, 2 English). Words it doesn't know stay as they are; status
// codes and the service's own words always do.
std::string LocalizedFailure(const std::string& reason, int language);

// The balloon text of a failed translation: the notice, then the reason on a line of its own
// when there is one.
std::string FailureBalloonText(const std::string& notice, const std::string& reason, int language);

}  // namespace ostrel
