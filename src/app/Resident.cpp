#include "app/Resident.h"

#include <QApplication>
#include <cstdlib>
#include <iostream>

namespace ostrel::app {

int RunResident(int argc, char** argv) {
    const char* display = std::getenv("DISPLAY");
    if (display == nullptr || *display == '\0') {
        std::cerr << "ostrel: no X display (DISPLAY is not set); the tray translator needs an "
                     "X11 desktop\n";
        return 1;
    }
    QApplication app(argc, argv);
    QApplication::setQuitOnLastWindowClosed(false);
    return app.exec();
}

int SendTranslateSelection(std::ostream& err) {
    err << "ostrel: no running instance\n";
    return 1;
}

}  // namespace ostrel::app
