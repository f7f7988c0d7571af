#pragma once

#include <string>
#include <string_view>

#include "platform/HttpClient.h"
#include "translate/RequestProfile.h"

namespace ostrel {

// When the service turns a request shape away rather than failing: one line that says why
// (naming the status), or "" when the answer is to be read as usual. Refusals are 403 and
// 429, a redirect to its /sorry page, a web page where data was expected, and for speech
// an answer that is neither declared as audio nor recognisably MP3.
std::string RefusalReason(const HttpResponse& response, ServiceEndpoint endpoint);

// An ID3 tag or an MPEG audio frame sync within the first bytes.
bool LooksLikeMp3(std::string_view body);

}  // namespace ostrel
