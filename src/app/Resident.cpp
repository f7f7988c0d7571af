#include "app/Resident.h"

#include <QApplication>
#include <QSocketNotifier>

#include <cstdio>
#include <cstdlib>
#include <iostream>
#include <string>

#include "app/OstrelMainUnit.h"
#include "platform/WindowMessage.h"
#include "platform/linux/SingleInstance.h"
#include "platform/linux/UserSocket.h"
#include "skin/WindowFont.h"

namespace ostrel::app {

namespace {

// Ends the process the way the program always ends: every thread still running, nothing
// asked to stop. Returning through the destructors instead would pull the window out from
// under the workers that call into it.
[[noreturn]] void EndProcess(int code) {
    std::cout.flush();
    std::cerr.flush();
    std::fflush(nullptr);
    std::_Exit(code);
}

}  // namespace

int RunResident(int argc, char** argv) {
    const char* display = std::getenv("DISPLAY");
    if (display == nullptr || *display == '\0') {
        std::cerr << "ostrel: no X display (DISPLAY is not set); the tray translator needs an "
                     "X11 desktop\n";
        return 1;
    }
    QApplication app(argc, argv);
    QApplication::setQuitOnLastWindowClosed(false);
    QApplication::setApplicationName("ostrel");
    QApplication::setFont(WindowFont(11));

    // 1. Program initialisation, in every process.
    TOstrelMainForm::SpeechProgramStart();

    // 2. The single-instance test: anyone else holding the lock makes this a second start.
    SingleInstanceLock instance;
    std::string why;
    if (!instance.TryAcquire(&why)) {
        if (!why.empty())
            std::cerr << "ostrel: " << why << "\n";
        PostToWindowClass(kMainWindowClass, {WM_SECONDINSTANCE, 0, 0});  // lost if none runs
        TOstrelMainForm::SpeechProgramEnd();
        EndProcess(0);
    }

    // 4-5. The hidden main window; it lives until the process ends.
    auto* form = new TOstrelMainForm();
    if (!form->FormCreate())
        EndProcess(1);

    // Other processes of this user reach the window through its socket.
    auto* socket = new UserSocketServer();
    if (socket->Open(kMainWindowClass, &why)) {
        auto* notifier = new QSocketNotifier(socket->Fd(), QSocketNotifier::Read, form);
        QObject::connect(notifier, &QSocketNotifier::activated, form, [socket, form] {
            // A burst is taken a bounded number at a time; the notifier fires again for the
            // rest, so the window stays responsive.
            for (int taken = 0; taken < 64 && socket->Pending(); ++taken) {
                if (const auto message = socket->Receive())
                    form->PostMessage(*message);
            }
        });
    } else {
        std::cerr << "ostrel: other processes can't reach this one: " << why << "\n";
    }

    // 6.
    form->LoadHotKeyPair();

    // 7-8.
    const int code = QApplication::exec();
    form->CaptureProgramEnd();
    TOstrelMainForm::SpeechProgramEnd();
    EndProcess(code);
}

int SendTranslateSelection(std::ostream& err) {
    std::string why;
    if (PostToWindowClass(kMainWindowClass, {WM_TRANSLATE, 1, 0}, &why))
        return 0;
    if (why == "no running instance") {
        err << "ostrel: no running instance; start ostrel first\n";
    } else {
        err << "ostrel: can't reach the running instance: " << why << "\n";
    }
    return 1;
}

}  // namespace ostrel::app
