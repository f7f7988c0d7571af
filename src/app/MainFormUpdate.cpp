// The main window's side of the update check: the automatic check at program start and the
// tray menu's "Check update". Each check runs on its own thread; the dialogs and messages it
// asks for are shown on this thread by one presenter shared by all checks.
#include <memory>
#include <string>
#include <vector>

#include "app/OstrelMainUnit.h"
#include "ui/UpdatePresenter.h"
#include "update/Updater.h"

namespace ostrel {
namespace {

std::shared_ptr<QtUpdatePresenter> UpdatePresenter() {
    static const auto presenter = std::make_shared<QtUpdatePresenter>();
    return presenter;
}

}  // namespace

void TOstrelMainForm::UpdateProgramStart(int argc, char** argv) {
    std::vector<std::string> args(argv + std::min(argc, 1), argv + argc);
    update::StartUpdateCheck(
        false, update::UpdateEnvironment::ForProgram(std::move(args), UpdatePresenter()));
}

void TOstrelMainForm::UpdateClick() {
    update::StartUpdateCheck(true, update::UpdateEnvironment::ForProgram({}, UpdatePresenter()));
}

}  // namespace ostrel
