/*
 * Chooses what the process does from its first argument: a child HTTP command, version or help
 * text, the translate, profiles or speak commands, a session description, or a request to the
 * running instance. Any other first argument, or none, falls through to the resident tray program,
 * which gets the full argc and argv.
 */
#include <iostream>
#include <string>
#include <vector>

#include "app/Resident.h"
#include "app/Version.h"
#include "capture/Session.h"
#include "cli/Commands.h"
#include "cli/ServiceProfiles.h"
#include "platform/linux/ChildHttpClient.h"

int main(int argc, char** argv) {
    // argv[0] is skipped, so a bare start (argc 1) leaves args empty and goes straight to the
    // resident.
    const std::vector<std::string> args(argv + 1, argv + argc);
    if (!args.empty()) {
        const std::string& first = args.front();
        // The arguments after the command word; empty when the command stands alone.
        const std::vector<std::string> rest(args.begin() + 1, args.end());
        if (first == ostrel::kHttpChildCommand) {
            return ostrel::RunHttpChild(rest, std::cout);
        }
        if (first == "--version") {
            std::cout << "ostrel " << OSTREL_VERSION << "\n";
            return 0;
        }
        if (first == "--help" || first == "-h") {
            std::cout << ostrel::cli::UsageText();
            return 0;
        }
        if (first == "translate") {
            return ostrel::cli::RunTranslate(rest, std::cin, std::cout, std::cerr);
        }
        if (first == "profiles") {
            return ostrel::cli::RunProfiles(rest, std::cout, std::cerr);
        }
        if (first == "speak") {
            return ostrel::cli::RunSpeak(rest, std::cin, std::cout, std::cerr);
        }
        if (first == "--session-info") {
            std::cout << ostrel::capture::DescribeSession(ostrel::capture::DetectSession());
            return 0;
        }
        if (first == "--translate-selection") {
            return ostrel::app::SendTranslateSelection(std::cerr);
        }
    }
    // Anything else starts the tray program; it accepts parameters of its own.
    return ostrel::app::RunResident(argc, argv);
}
