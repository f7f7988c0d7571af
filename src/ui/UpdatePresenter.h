#pragma once

// Shows what an update check asks for, on the main thread: the check's worker asks through the
// run-on-main-thread helper, the window opens without a modal loop, and only the worker waits
// for the user, so the main thread never waits on the network or on the dialog.
//
//   auto presenter = std::make_shared<QtUpdatePresenter>();
//   update::StartUpdateCheck(true, update::UpdateEnvironment::ForProgram({}, presenter));

#include <QString>

#include <functional>
#include <memory>

#include "platform/qt/QtMainThreadInvoker.h"
#include "update/Updater.h"

namespace ostrel {

class QtUpdatePresenter final : public update::UpdatePresenter {
  public:
    using UrlOpener = std::function<void(const QString& url)>;
    // The opener defaults to the desktop's URL handler (the user's browser).
    explicit QtUpdatePresenter(UrlOpener openUrl = {});

    std::optional<update::DialogChoice> ShowUpdateDialog(
        const update::UpdateDescription& description) override;
    void ShowCheckFailed() override;
    void ShowUpdatesFromPackages() override;
    void OpenPage(const std::string& url) override;

  private:
    void ShowMessage(const QString& text, bool error);

    QtMainThreadInvoker invoker_;
    UrlOpener openUrl_;
};

}  // namespace ostrel
