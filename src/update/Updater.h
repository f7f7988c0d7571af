#pragma once

// The update check: asks the update server for its newest version and, when it is newer than
// the running program, has the dialog shown; the user's choice becomes the reminder mark.
//
//   StartUpdateCheck(false, UpdateEnvironment::ForProgram(args, presenter));  // at start-up
//   StartUpdateCheck(true, UpdateEnvironment::ForProgram({}, presenter));     // "Check update"
//
// Every check is one short-lived thread that nothing waits for. The automatic one is quiet:
// it tries five times, spaced out, and gives up without a word; the manual one tries once and
// says when it failed. Two checks may run at once, each with its own dialog.

#include <chrono>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "platform/HttpClient.h"
#include "update/UpdateConfig.h"
#include "update/UpdateDescription.h"

namespace ostrel::update {

inline constexpr int kAutomaticAttempts = 5;
inline constexpr std::chrono::milliseconds kAttemptSpacing{333};  // attempt k waits k times this
inline constexpr std::size_t kMaxDescriptionBytes = 64 * 1024;

// How the update dialog closed.
enum class DialogButton { Download = 1, Cancel = 2, Close = 3 };

struct DialogChoice {
    DialogButton button = DialogButton::Cancel;
    bool skip = false;  // the skip box was ticked
};

// What the check shows the user; the desktop program shows it on the main thread.
class UpdatePresenter {
  public:
    virtual ~UpdatePresenter() = default;
    // Shows the dialog and waits until the user closes it; nullopt when it could not be shown
    // (the program is ending).
    virtual std::optional<DialogChoice> ShowUpdateDialog(const UpdateDescription& description) = 0;
    // The manual check got no description.
    virtual void ShowCheckFailed() = 0;
    // The manual check in a build without an update server.
    virtual void ShowUpdatesFromPackages() = 0;
    // Opens an address in the user's browser.
    virtual void OpenPage(const std::string& url) = 0;
};

// "Не удалось проверить обновление программы" / "Проверьте подключение к сети".
std::string CheckFailedText();
// That this build gets its updates through the system's package manager; language 1 Russian,
// 2 English.
std::string UpdatesFromPackagesText(int language);

// What one check needs from outside; tests replace the network, the clock and the store.
struct UpdateEnvironment {
    UpdateConfig config;
    Version programVersion = 0;
    std::vector<std::string> args;  // the program's parameters, without its name
    HttpClientFactory http;
    std::string storePath;  // the per-user store when empty
    std::function<void(std::chrono::milliseconds)> sleep;
    std::function<std::chrono::system_clock::time_point()> now;
    std::shared_ptr<UpdatePresenter> presenter;

    // The program's own: addresses from the build and environment, libcurl, the real clock.
    static UpdateEnvironment ForProgram(std::vector<std::string> args,
                                        std::shared_ptr<UpdatePresenter> presenter);
};

// A parameter containing "install" in any letter case: the program was started by an
// installer, which is no moment for a reminder.
bool ArgumentsSkipCheck(const std::vector<std::string>& args);

// GET of the description: status 200 only, no cached copy, bounded in time and size. The
// body, or "" on any failure.
std::string FetchUpdateInfo(HttpClient& client, const std::string& url);

// The check itself, on the calling thread.
void UpdateCheckThread(bool manual, const UpdateEnvironment& environment);

// Runs UpdateCheckThread on a thread of its own and returns at once.
void StartUpdateCheck(bool manual, UpdateEnvironment environment);

}  // namespace ostrel::update
