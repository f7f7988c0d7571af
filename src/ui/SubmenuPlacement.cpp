#include "ui/SubmenuPlacement.h"

#include <QEvent>
#include <QMenu>
#include <QScreen>

#include <algorithm>

namespace ostrel {
namespace {

// Between the parent's border and the submenu's, so each keeps a visible edge.
constexpr int kGap = 2;

class BesideParent final : public QObject {
  public:
    explicit BesideParent(QMenu* submenu) : QObject(submenu) {}

  protected:
    bool eventFilter(QObject* watched, QEvent* event) override {
        // Shown events come before the window is mapped: the move costs no flicker.
        if (event->type() == QEvent::Show) {
            Place(static_cast<QMenu*>(watched));
        }
        return false;
    }

  private:
    static void Place(QMenu* submenu) {
        const auto* parent = qobject_cast<const QMenu*>(submenu->parentWidget());
        if (parent == nullptr || !parent->isVisible()) {
            return;  // opened on its own, not from its parent
        }
        const QRect outer = parent->geometry();
        int x = outer.right() + 1 + kGap;
        if (const QScreen* screen = parent->screen()) {
            const QRect area = screen->availableGeometry();
            if (x + submenu->width() > area.right() + 1) {
                x = std::max(area.left(), outer.left() - kGap - submenu->width());
            }
        }
        submenu->move(x, submenu->y());
    }
};

}  // namespace

void OpenBesideParent(QMenu* submenu) {
    submenu->installEventFilter(new BesideParent(submenu));
}

}  // namespace ostrel
