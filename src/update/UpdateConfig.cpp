/*
 * Builds the update addresses from two build-time constants. A non-empty OSTREL_UPDATE_URL
 * replaces both. Trailing slashes are stripped, an empty download address falls back to the
 * server, and the fixed paths are appended later.
 */
#include "update/UpdateConfig.h"

#include <cstdlib>

#include "update/CheckMark.h"
#include "update/UpdateBuild.h"

namespace ostrel::update {
namespace {

std::string Env(const char* name) {
    const char* value = std::getenv(name);
    // An unset variable and an empty one both give "", so neither overrides anything.
    return value ? value : "";
}

std::string WithoutTrailingSlash(std::string url) {
    while (!url.empty() && url.back() == '/') {
        url.pop_back();
    }
    return url;
}

}  // namespace

UpdateConfig UpdateConfig::FromEnvironment() {
    UpdateConfig config;
    config.serverUrl = OSTREL_UPDATE_SERVER;
    config.downloadUrl = OSTREL_UPDATE_DOWNLOAD;
    if (const std::string url = Env("OSTREL_UPDATE_URL"); !url.empty()) {
        config.serverUrl = url;
        config.downloadUrl = url;
    }
    config.serverUrl = WithoutTrailingSlash(config.serverUrl);
    config.downloadUrl = WithoutTrailingSlash(config.downloadUrl);
    if (config.downloadUrl.empty()) {
        config.downloadUrl = config.serverUrl;
    }
    config.caFile = Env("OSTREL_CA_FILE");
    return config;
}

std::string UpdateConfig::DescriptionUrl() const {
    return serverUrl + "/" + kProductUpdateId + ".txt";
}

std::string UpdateConfig::DownloadPage() const {
    return downloadUrl + "/redirect/download/" + kProductUpdateId + "/";
}

Version ProgramVersion() {
    return MakeVersion(OSTREL_UPDATE_PROGRAM_MAJOR, OSTREL_UPDATE_PROGRAM_MINOR,
                       OSTREL_UPDATE_PROGRAM_RELEASE, OSTREL_UPDATE_PROGRAM_BUILD);
}

}  // namespace ostrel::update
