/*
 * Parses a text file of user request profiles and merges them with the built-in ones.
 * ParseProfileFile splits the text into lines, skips blanks and comments, and applies the length
 * and count limits. ParseLine then checks the fields and options, and SplitUrl divides the
 * address. A profile whose endpoint and name are already used is refused. Each refused line adds
 * one error, and reading goes on with the next line.
 */
#include "translate/ProfileFile.h"

namespace ostrel {
namespace {

bool IsNameChar(char c) {
    return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '-' ||
           c == '_' || c == '.';
}

bool IsName(std::string_view name, std::size_t maxLength) {
    if (name.empty() || name.size() > maxLength) {
        return false;
    }
    for (char c : name) {
        if (!IsNameChar(c)) {
            return false;
        }
    }
    return true;
}

// Runs of spaces and tabs separate fields, so leading, trailing or repeated blanks never give an
// empty field.
std::vector<std::string_view> Fields(std::string_view line) {
    std::vector<std::string_view> fields;
    std::size_t at = 0;
    while (at < line.size()) {
        const auto start = line.find_first_not_of(" \t", at);
        if (start == std::string_view::npos) {
            break;
        }
        auto end = line.find_first_of(" \t", start);
        end = end == std::string_view::npos ? line.size() : end;
        fields.push_back(line.substr(start, end - start));
        at = end;
    }
    return fields;
}

// Fills scheme://host[:port], path and query from a URL; "" or why it is unusable.
std::string SplitUrl(std::string_view url, RequestProfile& profile) {
    const bool https = url.rfind("https://", 0) == 0;
    if (!https && url.rfind("http://", 0) != 0) {
        return "the address must start with http:// or https://";
    }
    const std::size_t hostStart = https ? 8 : 7;
    // The host part ends at the first '/' or '?'; without either, the whole rest of the URL is the
    // host.
    const auto pathStart = url.find_first_of("/?", hostStart);
    const std::string_view authority = url.substr(
        hostStart, pathStart == std::string_view::npos ? url.npos : pathStart - hostStart);
    // An authority holding '@', '{' or '}' is refused, so baseUrl never carries a user part or
    // braces.
    if (authority.empty() || authority.find_first_of("@{}") != std::string_view::npos) {
        return "the address names no host";
    }
    profile.baseUrl = std::string(url.substr(0, hostStart)) + std::string(authority);
    // With nothing after the host, path becomes "/" and query stays empty; "/t?q=1" after the host
    // gives path "/t" and query "q=1".
    std::string_view rest = pathStart == std::string_view::npos ? "" : url.substr(pathStart);
    const auto question = rest.find('?');
    profile.path = std::string(rest.substr(0, question));
    if (profile.path.empty()) {
        profile.path = "/";
    }
    if (question != std::string_view::npos) {
        profile.query = std::string(rest.substr(question + 1));
    }
    return "";
}

// One line to a profile; "" or why the line is skipped.
std::string ParseLine(std::string_view line, RequestProfile& profile) {
    // Tab is the only control character allowed, because it separates fields.
    for (char c : line) {
        if (static_cast<unsigned char>(c) < ' ' && c != '\t') {
            return "control characters are not allowed";
        }
    }
    const std::vector<std::string_view> f = Fields(line);
    if (f.size() < 4) {
        return "expected: translation|speech NAME GET|POST URL [options]";
    }
    if (f[0] == "translation") {
        profile.endpoint = ServiceEndpoint::Translation;
        // Each endpoint sets its default reader before the options are read, so a reader option
        // replaces it.
        profile.reader = AnswerReader::Lenient;
    } else if (f[0] == "speech") {
        profile.endpoint = ServiceEndpoint::Speech;
        profile.reader = AnswerReader::Mp3;
    } else {
        return "unknown endpoint \"" + std::string(f[0]) + "\" (translation or speech)";
    }
    if (!IsName(f[1], 40)) {
        return "the name must be 1 to 40 letters, digits, '-', '_' or '.'";
    }
    profile.name = std::string(f[1]);
    if (f[2] != "GET" && (f[2] != "POST" || profile.endpoint == ServiceEndpoint::Speech)) {
        return profile.endpoint == ServiceEndpoint::Speech ? "speech is fetched with GET"
                                                           : "the method must be GET or POST";
    }
    profile.method = std::string(f[2]);
    if (std::string why = SplitUrl(f[3], profile); !why.empty()) {
        return why;
    }
    for (std::size_t i = 4; i < f.size(); ++i) {
        const std::string_view option = f[i];
        const auto eq = option.find('=');
        const std::string_view key = option.substr(0, eq);
        // An option without '=' has an empty value, and its key is the whole option.
        const std::string_view value = eq == option.npos ? "" : option.substr(eq + 1);
        // A reader option on a speech line, a body on a GET line, or a reader value other than the
        // two falls through to the unknown-option error.
        if (key == "reader" && profile.endpoint == ServiceEndpoint::Translation &&
            (value == "array" || value == "lenient")) {
            profile.reader = value == "array" ? AnswerReader::Array : AnswerReader::Lenient;
        } else if (key == "body" && profile.method == "POST") {
            profile.body = std::string(value);
        } else if (key == "header") {
            const auto colon = value.find(':');
            // The header name follows the profile-name character rules, up to 64 characters. The
            // value after the first colon may hold further colons and is kept as written.
            if (colon == value.npos || !IsName(value.substr(0, colon), 64)) {
                return "a header is written header=NAME:VALUE";
            }
            profile.headers.emplace_back(std::string(value.substr(0, colon)),
                                         std::string(value.substr(colon + 1)));
        } else {
            return "unknown option \"" + std::string(option) + "\"";
        }
    }
    // Placeholders are checked only after all options are read, so a body or header given by
    // option is covered too.
    for (const std::string* text : {&profile.query, &profile.body}) {
        if (std::string unknown = UnknownPlaceholder(*text); !unknown.empty()) {
            return "unknown placeholder " + unknown + " (known: " + kPlaceholders + ")";
        }
    }
    for (const auto& header : profile.headers) {
        if (std::string unknown = UnknownPlaceholder(header.second); !unknown.empty()) {
            return "unknown placeholder " + unknown + " (known: " + kPlaceholders + ")";
        }
    }
    return "";
}

bool Taken(const std::vector<RequestProfile>& profiles, const RequestProfile& profile) {
    for (const RequestProfile& p : profiles) {
        if (p.endpoint == profile.endpoint && p.name == profile.name) {
            return true;
        }
    }
    return false;
}

}  // namespace

ProfileFileResult ParseProfileFile(std::string_view text, const std::string& label) {
    ProfileFileResult result;
    std::size_t number = 0;
    while (!text.empty()) {
        const auto newline = text.find('\n');
        std::string_view line = text.substr(0, newline);
        // The line excludes its '\n'; when there is no '\n', the last line is the rest of the
        // text.
        text.remove_prefix(newline == std::string_view::npos ? text.size() : newline + 1);
        // number counts every line, blank and comment ones included, so each error names the
        // file's own line number.
        ++number;
        if (!line.empty() && line.back() == '\r') {
            line.remove_suffix(1);
        }
        const auto first = line.find_first_not_of(" \t");
        // Only a '#' as the first non-blank character makes a comment.
        if (first == std::string_view::npos || line[first] == '#') {
            continue;
        }
        const std::string where = label + ":" + std::to_string(number);
        RequestProfile profile;
        std::string why;
        if (line.size() > kMaxProfileLine) {
            why = "the line is longer than " + std::to_string(kMaxProfileLine) + " characters";
        } else if (result.profiles.size() >= kMaxFileProfiles) {
            why = "more than " + std::to_string(kMaxFileProfiles) + " profiles";
        } else {
            why = ParseLine(line, profile);
        }
        // Names clash only within one endpoint: a translation profile and a speech profile may
        // share a name, but no built-in name can be reused.
        if (why.empty() && (Taken(result.profiles, profile) ||
                            Taken(BuiltInProfiles(profile.endpoint), profile))) {
            why = "the name \"" + profile.name + "\" is already taken";
        }
        if (!why.empty()) {
            result.errors.push_back(where + ": " + why);
            continue;
        }
        profile.source = where;
        result.profiles.push_back(std::move(profile));
    }
    return result;
}

std::vector<RequestProfile> ProfilesInOrder(ServiceEndpoint endpoint,
                                            const std::vector<RequestProfile>& fromFile) {
    std::vector<RequestProfile> order;
    // File profiles come first, ahead of every built-in one.
    for (const RequestProfile& p : fromFile) {
        if (p.endpoint == endpoint) {
            order.push_back(p);
        }
    }
    for (RequestProfile& p : BuiltInProfiles(endpoint)) {
        order.push_back(std::move(p));
    }
    return order;
}

}  // namespace ostrel
