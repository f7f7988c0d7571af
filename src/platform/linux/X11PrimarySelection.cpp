#include "platform/linux/X11PrimarySelection.h"

#include "platform/linux/X11Clipboard.h"

namespace ostrel {

X11PrimarySelection::X11PrimarySelection() : clipboard_(std::make_unique<X11Clipboard>()) {}

X11PrimarySelection::~X11PrimarySelection() = default;

std::string X11PrimarySelection::ReadText() {
    return clipboard_->ReadText(Selection::Primary);
}

}  // namespace ostrel
