#pragma once

// An HTTP(S) client that sends each request from a short-lived child process, so the calling
// process never maps libcurl and its TLS stack. For rare requests of a resident program (the
// update check at every start): the child costs a process start per request, the resident
// keeps its memory.
//
//   HttpClientFactory http = MakeChildHttpClientFactory({"/proc/self/exe", kHttpChildCommand},
//                                                       config);
//   // ... and in the program's main, before anything else:
//   if (args[0] == kHttpChildCommand) return RunHttpChild(rest, std::cout);
//
// The request travels on the child's command line (which other local users may read: no
// secrets in it), the response back on its standard output.
// The child is bounded like the request: killed at the total time-out (plus its start) and at
// the body cap. The request's cancel flag is not watched: a worker that must stop at once uses
// CurlHttpClient.

#include <iosfwd>
#include <string>
#include <vector>

#include "platform/HttpClient.h"
#include "platform/ServiceConfig.h"

namespace ostrel {

inline constexpr char kHttpChildCommand[] = "--http-child";

class ChildHttpClient final : public HttpClient {
  public:
    // `command`: the program and its leading arguments that make it run RunHttpChild.
    ChildHttpClient(std::vector<std::string> command, std::string caFile);
    HttpResponse Send(const HttpRequest& request) override;

  private:
    std::vector<std::string> command_;
    std::string caFile_;
};

HttpClientFactory MakeChildHttpClientFactory(std::vector<std::string> command,
                                             const ServiceConfig& config);

// The child's side: sends the request described by `args` (what follows the command) with
// CurlHttpClient and writes the response to `out`. 0, or 2 when the arguments are no request.
int RunHttpChild(const std::vector<std::string>& args, std::ostream& out);

}  // namespace ostrel
