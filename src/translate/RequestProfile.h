#pragma once

#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "platform/HttpClient.h"
#include "platform/ServiceConfig.h"

namespace ostrel {

enum class ServiceEndpoint { Translation, Speech };

// How an answer is read: "array" the service's own array (positions 0, 2 and 4), "lenient"
// that array or the object form {"sentences":[{"trans":...}],"src":...}, "mp3" speech audio.
enum class AnswerReader { Array, Lenient, Mp3 };

// One shape of request the service may accept. Query, body and header values are templates
// whose placeholders {sl} {tl} {hl} {q} {tk} {len} {home} are filled for each request.
struct RequestProfile {
    std::string name;
    ServiceEndpoint endpoint = ServiceEndpoint::Translation;
    std::string method = "GET";  // "GET" or "POST"
    std::string baseUrl;         // scheme://host[:port]
    std::string path;            // starts with "/"
    std::string query;
    std::string body;  // POST only
    std::vector<std::pair<std::string, std::string>> headers;
    AnswerReader reader = AnswerReader::Array;
    std::string source = "built-in";  // or "FILE:LINE" for a profile of the user's file
};

// What one request fills into a profile's templates, each already safe for a query.
struct RequestValues {
    std::string sl;   // source code, "auto" for automatic detection
    std::string tl;   // target code
    std::string hl;   // interface code of the answer
    std::string q;    // the text, percent-encoded
    std::string tk;   // the token of the text
    std::string len;  // the text's length in UTF-16 units
};

inline constexpr char kPlaceholders[] = "{sl} {tl} {hl} {q} {tk} {len} {home}";

// The profiles that ship with the program, in the order they are tried.
std::vector<RequestProfile> BuiltInProfiles(ServiceEndpoint endpoint);

// A code or a user's value as a query may carry it: anything but letters, digits and -_.~
// percent-encoded, so a stored setting can't add query keys.
std::string QueryCode(std::string_view code);

// The placeholder a template names that is not one of kPlaceholders, or "" when all are known.
std::string UnknownPlaceholder(std::string_view text);

// scheme://host[:port] the profile is sent to: its own, or the one the configuration forces.
std::string ProfileBase(const RequestProfile& profile, const ServiceConfig& service);

// The request of one profile for one text, without time-outs and cancel flag.
HttpRequest BuildProfileRequest(const RequestProfile& profile, const ServiceConfig& service,
                                const RequestValues& values, const std::string& userAgent);

std::string EndpointName(ServiceEndpoint endpoint);  // "translation" or "speech"
std::string ReaderName(AnswerReader reader);         // "array", "lenient" or "mp3"

}  // namespace ostrel
