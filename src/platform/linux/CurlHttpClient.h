#pragma once

#include <string>

#include "platform/HttpClient.h"
#include "platform/ServiceConfig.h"

namespace ostrel {

// The HTTP(S) client on libcurl. Certificates are always verified against the system's
// store; caFile adds one more authority (a TLS stand-in of the service). Redirects are not
// followed, only http and https are spoken, and the proxy variables of the environment
// (https_proxy, no_proxy...) apply as for any command-line tool.
class CurlHttpClient final : public HttpClient {
  public:
    explicit CurlHttpClient(std::string caFile = "");
    HttpResponse Send(const HttpRequest& request) override;

  private:
    std::string caFile_;
};

// A factory that makes one fresh client per call, trusting config.caFile besides the system.
HttpClientFactory MakeCurlHttpClientFactory(const ServiceConfig& config);

}  // namespace ostrel
