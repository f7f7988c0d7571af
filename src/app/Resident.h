#pragma once

#include <iosfwd>

namespace ostrel::app {

// The tray program: one resident process per user.
int RunResident(int argc, char** argv);

// Asks the running instance to translate the current selection.
int SendTranslateSelection(std::ostream& err);

}  // namespace ostrel::app
