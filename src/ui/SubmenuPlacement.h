#pragma once

class QMenu;

namespace ostrel {

// Makes a submenu open beside its parent menu, a small gap away, instead of over the
// parent's edge (the skin's borders make the style's overlap cover the parent's items):
// to the right, or to the left where the screen ends. Call once per submenu.
void OpenBesideParent(QMenu* submenu);

}  // namespace ostrel
