#include "app/Resident.h"

#include <QApplication>
#include <QSocketNotifier>

#include <fcntl.h>
#include <signal.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <iostream>
#include <string>

#include "app/OstrelMainUnit.h"
#include "capture/Session.h"
#include "i18n/Language.h"
#include "i18n/Messages.h"
#include "platform/WindowMessage.h"
#include "platform/linux/SingleInstance.h"
#include "platform/linux/UserSocket.h"
#include "settings/uRegUtil.h"
#include "ui/Balloon.h"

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

// A full queue of the running instance (a burst of starts) drains within moments.
constexpr std::chrono::milliseconds kPostWait{1000};
constexpr int kSetUpFailureMs = 15000;

// Started from a desktop menu or at login nobody reads standard error: the user is told on
// the desktop too, in the interface language of the settings, and the process ends with an
// error.
[[noreturn]] void FailSingleInstanceSetUp(const std::string& why) {
    std::cerr << "ostrel: can't make sure only one instance runs: " << why << "\n";
    std::int32_t language = kLangRussian;
    RegReadInteger("InterfaceLang", language);
    const auto text = [language](Msg id) {
        const std::string_view utf8 = Message(id, language);
        return QString::fromUtf8(utf8.data(), static_cast<qsizetype>(utf8.size()));
    };
    SendDesktopNotification(
        text(Msg::BalloonTitle),
        text(Msg::SingleInstanceFailed) + QStringLiteral("\n") + QString::fromStdString(why),
        kBalloonError, kSetUpFailureMs);
    TOstrelMainForm::SpeechProgramEnd();
    EndProcess(1);
}

// A session logout (SIGTERM) or Ctrl+C in the starting terminal (SIGINT) ends the program
// the way the menu's Exit does, so the clipboard it holds is kept. The handler only writes to
// a pipe; the event loop reads it.
int exitSignalPipe[2] = {-1, -1};

void OnExitSignal(int) {
    const int saved = errno;
    const char byte = 1;
    [[maybe_unused]] const ssize_t written = write(exitSignalPipe[1], &byte, 1);
    errno = saved;
}

void QuitOnExitSignals(QObject* owner) {
    if (pipe2(exitSignalPipe, O_CLOEXEC | O_NONBLOCK) != 0) {
        std::cerr << "ostrel: SIGTERM and SIGINT will end the program at once\n";
        return;
    }
    auto* notifier = new QSocketNotifier(exitSignalPipe[0], QSocketNotifier::Read, owner);
    QObject::connect(notifier, &QSocketNotifier::activated, owner, [] {
        char bytes[16];
        while (read(exitSignalPipe[0], bytes, sizeof bytes) > 0) {
        }
        QApplication::quit();
    });
    struct sigaction action {};
    action.sa_handler = OnExitSignal;
    sigemptyset(&action.sa_mask);
    action.sa_flags = SA_RESTART;
    sigaction(SIGTERM, &action, nullptr);
    sigaction(SIGINT, &action, nullptr);
}

}  // namespace

int RunResident(int argc, char** argv) {
    const char* display = std::getenv("DISPLAY");
    // A Wayland session needs no X display: the selection is read without one there.
    if ((display == nullptr || *display == '\0') &&
        capture::DetectSession().type != capture::SessionType::Wayland) {
        std::cerr << "ostrel: no X display (DISPLAY is not set); the tray translator needs an "
                     "X11 desktop\n";
        return 1;
    }
    QApplication app(argc, argv);
    QApplication::setQuitOnLastWindowClosed(false);
    QApplication::setApplicationName("ostrel");

    // 1. Program initialisation, in every process.
    TOstrelMainForm::SpeechProgramStart();
    TOstrelMainForm::UpdateProgramStart(argc, argv);

    // 2. The single-instance test: anyone else holding the lock makes this a second start.
    SingleInstanceLock instance;
    std::string why;
    if (!instance.TryAcquire(&why)) {
        if (!why.empty())
            FailSingleInstanceSetUp(why);
        // Lost if the first instance ended in the meantime.
        PostToWindowClass(kMainWindowClass, {WM_SECONDINSTANCE, 0, 0}, nullptr, kPostWait);
        TOstrelMainForm::SpeechProgramEnd();
        EndProcess(0);
    }

    // Other processes of this user reach the window through its socket; without it a second
    // start would find the lock taken and end without a word.
    auto* socket = new UserSocketServer();
    if (!socket->Open(kMainWindowClass, &why))
        FailSingleInstanceSetUp(why);

    // 4-5. The hidden main window; it lives until the process ends.
    auto* form = new TOstrelMainForm();
    if (!form->FormCreate())
        EndProcess(1);

    auto* notifier = new QSocketNotifier(socket->Fd(), QSocketNotifier::Read, form);
    QObject::connect(notifier, &QSocketNotifier::activated, form, [socket, form] {
        // A burst is taken a bounded number at a time; the notifier fires again for the
        // rest, so the window stays responsive.
        for (int taken = 0; taken < 64 && socket->Pending(); ++taken) {
            if (const auto message = socket->Receive())
                form->PostMessage(*message);
        }
    });

    // 6.
    form->CreateSettingForm();
    QuitOnExitSignals(form);

    // 7-8.
    const int code = QApplication::exec();
    form->CaptureProgramEnd();
    TOstrelMainForm::SpeechProgramEnd();
    EndProcess(code);
}

int SendTranslateSelection(std::ostream& err) {
    std::string why;
    if (PostToWindowClass(kMainWindowClass, {WM_TRANSLATE, 1, 0}, &why, kPostWait))
        return 0;
    if (why == "no running instance") {
        err << "ostrel: no running instance; start ostrel first\n";
    } else {
        err << "ostrel: can't reach the running instance: " << why << "\n";
    }
    return 1;
}

}  // namespace ostrel::app
