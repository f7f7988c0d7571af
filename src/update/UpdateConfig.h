#pragma once

#include <string>

#include "update/UpdateVersion.h"

// Where the update description and the download page live. Both addresses are fixed when the
// program is built; OSTREL_UPDATE_URL ("http://127.0.0.1:8765") replaces both at run time, as
// OSTREL_SERVICE_URL does for the translation service, and OSTREL_CA_FILE adds a trusted
// authority. A build without an update address leaves updates to the package manager.
namespace ostrel::update {

struct UpdateConfig {
    std::string serverUrl;    // scheme://host[:port], no trailing slash; "" when none
    std::string downloadUrl;  // likewise, for the download page
    std::string caFile;

    static UpdateConfig FromEnvironment();

    bool HasServer() const { return !serverUrl.empty(); }
    std::string DescriptionUrl() const;  // serverUrl + "/23.txt"
    std::string DownloadPage() const;    // downloadUrl + "/redirect/download/23/"
};

// The running program's version, as built.
Version ProgramVersion();

}  // namespace ostrel::update
