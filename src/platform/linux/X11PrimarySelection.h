#pragma once

#include <memory>
#include <string>

#include "platform/PrimarySelection.h"

namespace ostrel {

class X11Clipboard;

// The X11 PRIMARY selection on a connection of its own: under XWayland on GNOME, whose
// compositor keeps it in step with the Wayland primary selection. Throws when there is no X
// display.
class X11PrimarySelection : public PrimarySelection {
  public:
    X11PrimarySelection();
    ~X11PrimarySelection() override;

    std::string ReadText() override;

  private:
    std::unique_ptr<X11Clipboard> clipboard_;
};

}  // namespace ostrel
