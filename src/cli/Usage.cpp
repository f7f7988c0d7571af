/*
 * Builds the help text that both the speak and translate commands print on --help and after a
 * usage error.
 */
#include "cli/Commands.h"
#include "cli/SpeechFile.h"

namespace ostrel::cli {

// Returns a new string on each call, since the speech limit is joined in at run time.
std::string UsageText() {
    // The MiB figure is kMaxSpeechFileBytes shifted right by 20, so it follows the cap SpeechFile
    // enforces: 256 << 20 bytes prints as 256.
    return "Usage:\n"
           "  ostrel                      start the tray translator (one per user)\n"
           "  ostrel --translate-selection\n"
           "                              make the running translator translate the selection\n"
           "  ostrel --session-info       print the desktop session found, and how the selection\n"
           "                              is read and a translation started there\n"
           "  ostrel translate [--from CODE] [--to CODE] [--details] [TEXT...]\n"
           "                              translate TEXT, or standard input when none is given\n"
           "  ostrel speak [--lang CODE] [--output FILE] [TEXT...]\n"
           "                              speak TEXT aloud, or save the speech as MP3 to FILE\n"
           "                              (\"-\": standard output; at most " +
           std::to_string(kMaxSpeechFileBytes >> 20) +
           " MiB)\n"
           "  ostrel profiles             list the request shapes in the order they are tried\n"
           "  ostrel --version            print the version\n"
           "  ostrel --help               print this help\n"
           "\n"
           "Environment:\n"
           "  OSTREL_SERVICE_URL  address of the translation service (scheme://host[:port])\n"
           "  OSTREL_CA_FILE      extra certificate authority file for that service\n"
           "\n"
           "translate and speak also take --profile NAME: every request goes out in that one\n"
           "request shape (see: ostrel profiles).\n";
}

}  // namespace ostrel::cli
