#include <ostream>

#include "cli/Commands.h"

namespace ostrel::cli {

int RunSpeak(const std::vector<std::string>&, std::istream&, std::ostream&, std::ostream& err) {
    err << "ostrel speak: not available yet\n";
    return 1;
}

}  // namespace ostrel::cli
