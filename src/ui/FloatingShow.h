#pragma once

// Showing a pop-up so that a tiling Wayland compositor (sway and its kin) floats it in front
// instead of giving it a tile beside the user's windows. Such compositors float a window whose
// minimum and maximum sizes agree when it first maps: the window is held at its size until its
// first frame has been handed over, then its own bounds come back. Elsewhere it is a plain
// show(); a window already shown is left as it is. An X window of XWayland is floated by its
// type instead: FloatingWindowFlags gives it, to be set before the window is first made.
//
//   popUp.setWindowFlags(popUp.windowFlags() | FloatingWindowFlags());  // at construction
//   ShowFloating(popUp);

#include <Qt>

class QWidget;

namespace ostrel {

// Qt::Tool (a utility window to the window manager) under XWayland in a Wayland session;
// nothing otherwise.
Qt::WindowFlags FloatingWindowFlags();

void ShowFloating(QWidget& window);

}  // namespace ostrel
