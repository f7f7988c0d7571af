/*
 * Runs the update check on its own detached thread. A manual check reports every outcome, while an
 * automatic one stays silent, honours the daily or skip mark and retries with growing pauses. Both
 * fetch the description through the environment's HTTP factory and show the dialog only for a
 * strictly newer version. After any answer they write the mark. The clock, sleep, HTTP client and
 * presenter all come from UpdateEnvironment.
 */
#include "update/Updater.h"

#include <algorithm>
#include <cctype>
#include <thread>

#include "platform/linux/ChildHttpClient.h"
#include "settings/RegistryStore.h"
#include "update/CheckMark.h"

namespace ostrel::update {
namespace {

RegistryStore StoreOf(const UpdateEnvironment& environment) {
    // An empty storePath selects the default store.
    return environment.storePath.empty() ? RegistryStore() : RegistryStore(environment.storePath);
}

std::string Fetch(const UpdateEnvironment& environment) {
    std::unique_ptr<HttpClient> client = environment.http();
    // A factory that returns no client counts as a failed fetch, giving an empty body.
    return client ? FetchUpdateInfo(*client, environment.config.DescriptionUrl()) : std::string();
}

void ShowUpdateIfNewer(const std::string& body, const UpdateEnvironment& environment) {
    const UpdateDescription description = ParseUpdateDescription(body);
    if (description.version <= environment.programVersion) {
        return;
    }
    const std::optional<DialogChoice> choice = environment.presenter->ShowUpdateDialog(description);
    if (!choice) {
        // Without an answer, no mark is written.
        return;
    }
    if (choice->button == DialogButton::Download) {
        // Cancel and Close do not open the page, but they still write the mark below.
        environment.presenter->OpenPage(environment.config.DownloadPage());
    }
    RegistryStore store = StoreOf(environment);
    // With skip ticked, the running version is stored; otherwise today's stamp is stored, which
    // silences automatic checks for the rest of the day.
    WriteCheckMark(store, choice->skip, environment.programVersion, environment.now());
}

}  // namespace

std::string CheckFailedText() {
    return "Не удалось проверить обновление программы\r\nПроверьте подключение к сети";
}

std::string UpdatesFromPackagesText(int language) {
    if (language == 2) {
        return "This build of Ostrel gets its updates through your system's package manager.";
    }
    return "Эта сборка Ostrel обновляется через менеджер пакетов вашей системы.";
}

UpdateEnvironment UpdateEnvironment::ForProgram(std::vector<std::string> args,
                                                std::shared_ptr<UpdatePresenter> presenter) {
    UpdateEnvironment environment;
    environment.config = UpdateConfig::FromEnvironment();
    environment.programVersion = ProgramVersion();
    environment.args = std::move(args);
    ServiceConfig transport;
    transport.caFile = environment.config.caFile;
    // A child process sends the check's request: the resident checks at every start but may
    // never translate, and libcurl with its TLS stack would stay mapped for good after one use.
    environment.http = MakeChildHttpClientFactory({"/proc/self/exe", kHttpChildCommand}, transport);
    environment.sleep = [](std::chrono::milliseconds wait) { std::this_thread::sleep_for(wait); };
    environment.now = [] { return std::chrono::system_clock::now(); };
    environment.presenter = std::move(presenter);
    return environment;
}

bool ArgumentsSkipCheck(const std::vector<std::string>& args) {
    // Taking each argument by value lets it be lowercased in place, so "--Install" and "uninstall"
    // both match.
    return std::any_of(args.begin(), args.end(), [](std::string arg) {
        std::transform(arg.begin(), arg.end(), arg.begin(),
                       [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
        return arg.find("install") != std::string::npos;
    });
}

std::string FetchUpdateInfo(HttpClient& client, const std::string& url) {
    HttpRequest request;
    request.url = url;
    request.userAgent = "Ostrel/" + VersionText(ProgramVersion()) + " (update check)";
    // An intermediate cache must not hide a newly published version.
    request.headers = {{"Cache-Control", "no-cache"}, {"Pragma", "no-cache"}};
    request.connectTimeoutMs = 10000;
    request.totalTimeoutMs = 30000;
    request.maxBodyBytes = kMaxDescriptionBytes;
    const HttpResponse response = client.Send(request);
    // A missing answer or any status other than 200 gives an empty body, which callers treat as a
    // failure.
    if (!response.Answered() || response.status != 200) {
        return {};
    }
    return response.body;
}

void UpdateCheckThread(bool manual, const UpdateEnvironment& environment) {
    if (manual) {
        // Without a server address, a manual check says that updates come from the package
        // manager.
        if (!environment.config.HasServer()) {
            environment.presenter->ShowUpdatesFromPackages();
            return;
        }
        const std::string body = Fetch(environment);
        if (body.empty()) {
            environment.presenter->ShowCheckFailed();
            return;
        }
        ShowUpdateIfNewer(body, environment);
        return;
    }
    // Automatic checks never report failure, and never run during an install-like start.
    if (!environment.config.HasServer() || ArgumentsSkipCheck(environment.args)) {
        return;
    }
    if (!ShouldCheckToday(StoreOf(environment), environment.programVersion, environment.now())) {
        return;
    }
    std::string body;
    // Each attempt first sleeps attempt × kAttemptSpacing, so the pauses grow as 1×, 2×, 3×; the
    // loop stops at the first non-empty body.
    for (int attempt = 1; attempt <= kAutomaticAttempts && body.empty(); ++attempt) {
        environment.sleep(attempt * kAttemptSpacing);
        body = Fetch(environment);
    }
    if (!body.empty()) {
        ShowUpdateIfNewer(body, environment);
    }
}

void StartUpdateCheck(bool manual, UpdateEnvironment environment) {
    // The thread owns its moved copy of the environment, so the caller may return at once;
    // detaching means no one joins it.
    std::thread([manual, environment = std::move(environment)] {
        UpdateCheckThread(manual, environment);
    }).detach();
}

}  // namespace ostrel::update
