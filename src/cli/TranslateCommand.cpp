#include <ostream>

#include "cli/Commands.h"

namespace ostrel::cli {

int RunTranslate(const std::vector<std::string>&, std::istream&, std::ostream&, std::ostream& err) {
    err << "ostrel translate: not available yet\n";
    return 1;
}

}  // namespace ostrel::cli
