#pragma once

#include <iosfwd>
#include <string>
#include <vector>

// The command-line faces of the program. Each takes the arguments after its command word
// and returns the process exit status.
namespace ostrel::cli {

int RunTranslate(const std::vector<std::string>& args, std::istream& in, std::ostream& out,
                 std::ostream& err);
int RunSpeak(const std::vector<std::string>& args, std::istream& in, std::ostream& out,
             std::ostream& err);

// The usage text of every command, shown by --help and on usage errors.
std::string UsageText();

}  // namespace ostrel::cli
