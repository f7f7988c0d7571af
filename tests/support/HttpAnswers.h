#pragma once

#include <string>
#include <utility>

#include "platform/HttpClient.h"

namespace ostrel::test {

// An answer as the HTTP client hands it over, for tests that judge answers without a server.
inline HttpResponse Answered(long status, std::string type, std::string body,
                             std::string location = "") {
    HttpResponse r;
    r.failure = HttpFailure::None;
    r.status = status;
    r.contentType = std::move(type);
    r.body = std::move(body);
    r.location = std::move(location);
    return r;
}

}  // namespace ostrel::test
