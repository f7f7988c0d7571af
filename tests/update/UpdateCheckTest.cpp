/*
 * Tests the update check end to end. Each test scripts replies from a local fake HTTP service and
 * runs UpdateCheckThread, or StartUpdateCheck on threads. The check runs with an environment whose
 * clock, sleep and store are redirected. Tests then inspect the recorded requests, waits and
 * presenter calls, and the mark left in a temporary registry file. RecordingPresenter replaces the
 * UI and records dialogs and events under one mutex, so concurrent checks can be observed. The
 * mark is either a day stamp or the running version's text, and it decides whether later automatic
 * checks fetch at all.
 */
#include <gtest/gtest.h>

#include <chrono>
#include <condition_variable>
#include <cstdlib>
#include <mutex>
#include <string>
#include <vector>

#include "platform/linux/CurlHttpClient.h"
#include "settings/RegistryStore.h"
#include "support/FakeService.h"
#include "update/CheckMark.h"
#include "update/Updater.h"

namespace ostrel::update {
namespace {

using namespace std::chrono;
using test::FakeResponse;
using test::FakeService;

// Path the checker fetches below the server URL; Fetches counts only requests for this path.
constexpr char kPath[] = "/23.txt";
const Version kRunning = MakeVersion(2, 3, 0, 0);
// Fixed clock for every check, so CheckStamp(kToday) is exactly the mark an answered dialog
// leaves.
const sys_seconds kToday = sys_days{year{2026} / 6 / 24} + hours{9};
// Version line, a second line the parser skips, two change lines, then a blank line that ends the
// list, so "hidden" never reaches the dialog.
const std::string kNewer = "2.4.0.0\r\n\r\nFaster start\r\nNew skin\r\n\r\nhidden\r\n";

// Stands in for the dialog and the message boxes; answers the dialog with `choice`.
class RecordingPresenter final : public UpdatePresenter {
  public:
    // Answer every dialog gives; tests set it to a button and skip flag, or to nullopt to act as a
    // dialog that could not open.
    std::optional<DialogChoice> choice = DialogChoice{};

    // Records the description and wakes waiters before blocking, so another thread's dialog can
    // count this one while it is still open.
    std::optional<DialogChoice> ShowUpdateDialog(const UpdateDescription& description) override {
        std::unique_lock<std::mutex> guard(lock_);
        dialogs.push_back(description);
        changed_.notify_all();
        // Concurrent checks: hold every dialog open until as many as expected are.
        changed_.wait_for(guard, seconds{10}, [&] { return dialogs.size() >= openTogether; });
        // If the 10-second wait times out the dialog still returns, so a test expecting more
        // dialogs fails on its counts instead of hanging.
        return choice;
    }
    void ShowCheckFailed() override { Record("check failed"); }
    void ShowUpdatesFromPackages() override { Record("from packages"); }
    void OpenPage(const std::string& url) override { Record("open " + url); }

    // Shared by every non-dialog callback; events keeps call order, which tests compare as whole
    // vectors.
    void Record(const std::string& event) {
        std::lock_guard<std::mutex> guard(lock_);
        events.push_back(event);
        changed_.notify_all();
    }
    // Returns the predicate's value once 20 seconds pass, so a failing test gets false instead of
    // blocking forever.
    bool WaitFor(const std::function<bool()>& done) {
        std::unique_lock<std::mutex> guard(lock_);
        return changed_.wait_for(guard, seconds{20}, done);
    }

    std::vector<UpdateDescription> dialogs;
    std::vector<std::string> events;
    // Number of dialogs ShowUpdateDialog waits for before returning; with 1 each dialog returns at
    // once.
    std::size_t openTogether = 1;

  private:
    std::mutex lock_;
    std::condition_variable changed_;
};

// Each test gets its own fake service, temporary directory and presenter; waits collects every
// sleep the checker asks for.
struct CheckFixture : ::testing::Test {
    FakeService service;
    test::TempDir dir;
    std::shared_ptr<RecordingPresenter> presenter = std::make_shared<RecordingPresenter>();
    std::vector<milliseconds> waits;

    // Uses a real curl client against the fake service and a sleep that records instead of
    // blocking. The store file sits in the temp dir that Mark() reads back.
    UpdateEnvironment Environment(std::vector<std::string> args = {}) {
        UpdateEnvironment environment;
        environment.config.serverUrl = service.BaseUrl();
        environment.config.downloadUrl = "https://download.invalid:8443";
        environment.programVersion = kRunning;
        environment.args = std::move(args);
        environment.http = [] { return std::make_unique<CurlHttpClient>(); };
        environment.storePath = dir.File("registry.reg");
        environment.sleep = [this](milliseconds wait) { waits.push_back(wait); };
        environment.now = [] { return kToday; };
        environment.presenter = presenter;
        return environment;
    }
    // Reads the mark from the same store file Environment() points at; nullopt means the checker
    // wrote none.
    std::optional<std::string> Mark() {
        const std::optional<RegValue> mark =
            RegistryStore(dir.File("registry.reg")).Read(kMarkKey, kMarkValue);
        if (!mark)
            return std::nullopt;
        return std::string(mark->data.begin(), mark->data.end());
    }
    // The bool comparison adds 1 or 0, so requests for other paths are not counted.
    std::size_t Fetches() {
        std::size_t count = 0;
        for (const auto& request : service.Requests()) {
            count += request.path == kPath;
        }
        return count;
    }
};

// The k-th wait is k × 333 ms, so five tries give 333 up to 1665; StopsAtTheFirstAnswer shows a
// wait comes before the first fetch too.
const std::vector<milliseconds> kFiveWaits = {milliseconds{333}, milliseconds{666},
                                              milliseconds{999}, milliseconds{1332},
                                              milliseconds{1665}};

TEST_F(CheckFixture, AutomaticCheckTriesFiveTimesWithGrowingWaits) {
    // Busy, not found, an empty body and a dropped connection each count as a failed try; only the
    // fifth reply carries a newer version.
    service.Script(kPath, {{503, "", "busy"},
                           {404, "", ""},
                           {200, "text/plain", ""},
                           {0, "", "", 0, true},
                           {200, "text/plain", kNewer}});
    UpdateCheckThread(false, Environment());

    EXPECT_EQ(waits, kFiveWaits);
    const auto requests = service.Requests();
    ASSERT_EQ(requests.size(), 5u);
    EXPECT_EQ(requests[0].method, "GET");
    EXPECT_EQ(requests[0].path, kPath);
    // Each request asks caches not to answer for the server and names the program in its user
    // agent.
    EXPECT_EQ(requests[0].Header("Cache-Control"), "no-cache");
    EXPECT_NE(requests[0].Header("User-Agent").find("Ostrel/"), std::string::npos);
    ASSERT_EQ(presenter->dialogs.size(), 1u);
    EXPECT_EQ(presenter->dialogs[0].VersionLabel(), "Версия  2.4.0.0");
    // The blank second line and everything after the next blank line are left out.
    EXPECT_EQ(presenter->dialogs[0].ChangeList(), "●  Faster start\n●  New skin\n");
    // The default DialogChoice has no skip, so today's stamp becomes the mark.
    EXPECT_EQ(Mark(), std::to_string(CheckStamp(kToday)));
}

TEST_F(CheckFixture, AutomaticCheckGivesUpSilently) {
    // A single scripted reply repeats for every fetch, so all five tries get 500.
    service.Script(kPath, {{500, "", "down"}});
    UpdateCheckThread(false, Environment());
    EXPECT_EQ(waits, kFiveWaits);
    EXPECT_EQ(Fetches(), 5u);
    EXPECT_TRUE(presenter->dialogs.empty());
    // Unlike the manual check, the automatic one reports nothing on failure and writes no mark.
    EXPECT_TRUE(presenter->events.empty());
    EXPECT_EQ(Mark(), std::nullopt);
}

TEST_F(CheckFixture, StopsAtTheFirstAnswer) {
    service.Script(kPath, {{200, "text/plain", kNewer}});
    UpdateCheckThread(false, Environment());
    // One wait and one fetch: a usable reply ends the retry loop.
    EXPECT_EQ(waits, std::vector<milliseconds>{milliseconds{333}});
    EXPECT_EQ(Fetches(), 1u);
}

TEST_F(CheckFixture, AutomaticCheckStaysQuietWhereItShould) {
    service.Script(kPath, {{200, "text/plain", kNewer}});
    struct Case {
        const char* what;
        std::vector<std::string> args;
        std::string mark;  // "" for none
    };
    const Case cases[] = {
        {"started by an installer", {"--after-INSTALL"}, ""},
        {"install among others", {"-x", "Reinstalled"}, ""},
        {"reminded today", {}, std::to_string(CheckStamp(kToday))},
        {"version skipped", {}, "2.3.0.0"},
    };
    for (const Case& c : cases) {
        RegistryStore store(dir.File("registry.reg"));
        if (!c.mark.empty()) {
            // Marks are written as expand-string values holding the text bytes, the same form
            // Mark() reads back.
            RegValue value{kRegExpandSz, {c.mark.begin(), c.mark.end()}};
            ASSERT_TRUE(store.Write(kMarkKey, kMarkValue, value));
        }
        UpdateCheckThread(false, Environment(c.args));
        EXPECT_EQ(Fetches(), 0u) << c.what;
        EXPECT_TRUE(presenter->dialogs.empty()) << c.what;
    }
    // The manual check ignores the mark.
    UpdateCheckThread(true, Environment());
    EXPECT_EQ(Fetches(), 1u);
    EXPECT_EQ(presenter->dialogs.size(), 1u);
    // No sleep anywhere: the quiet automatic runs return before their first wait, and manual
    // checks never wait.
    EXPECT_TRUE(waits.empty());
}

TEST_F(CheckFixture, ManualCheckSaysWhenItGetsNothing) {
    struct Case {
        const char* what;
        FakeResponse response;
    };
    // Each reply fails on its own; a body one byte over kMaxDescriptionBytes is refused like an
    // empty one.
    const Case cases[] = {
        {"not found", {404, "text/plain", "no"}},
        {"empty", {200, "text/plain", ""}},
        {"dropped", {0, "", "", 0, true}},
        {"too large", {200, "text/plain", std::string(kMaxDescriptionBytes + 1, 'x')}},
    };
    for (const Case& c : cases) {
        // Reset clears the script and the recorded requests, so Fetches counts this case's request
        // only.
        service.Reset();
        presenter->events.clear();
        service.Script(kPath, {c.response});
        UpdateCheckThread(true, Environment());
        EXPECT_EQ(Fetches(), 1u) << c.what;
        EXPECT_EQ(presenter->events, std::vector<std::string>{"check failed"}) << c.what;
    }
    // A manual check makes one try with no wait, and its failure writes no mark.
    EXPECT_TRUE(waits.empty());
    EXPECT_TRUE(presenter->dialogs.empty());
    EXPECT_EQ(Mark(), std::nullopt);
}

TEST_F(CheckFixture, ManualCheckWithTheServerDown) {
    UpdateEnvironment environment = Environment();
    environment.config.serverUrl = "http://127.0.0.1:9";  // discard port: nobody listens
    UpdateCheckThread(true, environment);
    EXPECT_EQ(presenter->events, std::vector<std::string>{"check failed"});
}

TEST_F(CheckFixture, BuildWithoutUpdateServerPointsToThePackages) {
    UpdateEnvironment environment = Environment();
    // An empty server URL stands for a build with no update server.
    environment.config.serverUrl.clear();
    UpdateCheckThread(false, environment);
    // The automatic check returns quietly, the manual one points to packages, and neither makes a
    // request.
    EXPECT_TRUE(presenter->events.empty());
    UpdateCheckThread(true, environment);
    EXPECT_EQ(presenter->events, std::vector<std::string>{"from packages"});
    EXPECT_EQ(Fetches(), 0u);
}

TEST_F(CheckFixture, NothingNewShowsNothing) {
    // Same, older, byte-order-marked (first field reads 0), unparsable and empty versions are all
    // not newer than kRunning.
    for (const std::string body : {"2.3.0.0\r\n\r\nsame", "2.2.9.9",
                                   "\xEF\xBB\xBF"
                                   "9.0.0.0",
                                   "junk", ""}) {
        service.Reset();
        service.Script(kPath, {{200, "text/plain", body + "\r\n"}});
        UpdateCheckThread(true, Environment());
        EXPECT_TRUE(presenter->dialogs.empty()) << body;
        // A readable reply that is not newer is no failure, so "check failed" is not shown either.
        EXPECT_TRUE(presenter->events.empty()) << body;
    }
    EXPECT_EQ(Mark(), std::nullopt);
}

TEST_F(CheckFixture, TheDialogsAnswerBecomesTheMark) {
    service.Script(kPath, {{200, "text/plain", kNewer}});
    const std::string stamp = std::to_string(CheckStamp(kToday));
    // downloadUrl from Environment() followed by the redirect path.
    const std::string page = "https://download.invalid:8443/redirect/download/23/";
    struct Case {
        DialogButton button;
        bool skip;
        std::string mark;
        std::vector<std::string> events;
    };
    // Only the skip flag decides the mark: skip stores the running version, otherwise today's
    // stamp; only Download opens the page.
    const Case cases[] = {
        {DialogButton::Download, false, stamp, {"open " + page}},
        {DialogButton::Download, true, "2.3.0.0", {"open " + page}},
        {DialogButton::Cancel, false, stamp, {}},
        {DialogButton::Cancel, true, "2.3.0.0", {}},
        {DialogButton::Close, false, stamp, {}},  // the close button acts as cancel
        {DialogButton::Close, true, "2.3.0.0", {}},
    };
    for (const Case& c : cases) {
        // A fresh store per case keeps one case's mark from silencing the next check.
        test::TempDir fresh;
        presenter->events.clear();
        presenter->choice = DialogChoice{c.button, c.skip};
        UpdateEnvironment environment = Environment();
        environment.storePath = fresh.File("registry.reg");
        UpdateCheckThread(true, environment);
        const auto mark = RegistryStore(fresh.File("registry.reg")).Read(kMarkKey, kMarkValue);
        ASSERT_TRUE(mark) << static_cast<int>(c.button) << c.skip;
        EXPECT_EQ(std::string(mark->data.begin(), mark->data.end()), c.mark);
        EXPECT_EQ(presenter->events, c.events);
    }
}

TEST_F(CheckFixture, ADialogThatCouldNotOpenLeavesNoMark) {
    service.Script(kPath, {{200, "text/plain", kNewer}});
    // nullopt stands for a dialog that could not be shown; with no answer, nothing is written.
    presenter->choice = std::nullopt;
    UpdateCheckThread(true, Environment());
    EXPECT_EQ(presenter->dialogs.size(), 1u);
    EXPECT_EQ(Mark(), std::nullopt);
}

// The automatic and a manual check at once: each keeps its own dialog.
TEST_F(CheckFixture, TwoChecksShowTwoDialogsAtOnce) {
    service.Script(kPath, {{200, "text/plain", kNewer}});
    // Each dialog blocks until the other has opened, so both must be open at the same time for the
    // test to pass.
    presenter->openTogether = 2;
    presenter->choice = std::nullopt;  // so the threads touch nothing of the test once done
    StartUpdateCheck(false, Environment());
    StartUpdateCheck(true, Environment());
    // WaitFor gives false after 20 seconds rather than hanging the test.
    EXPECT_TRUE(presenter->WaitFor([&] { return presenter->dialogs.size() == 2; }));
}

TEST(UpdateConfig, TheEnvironmentReplacesBothAddresses) {
    // Keeps any existing value so it can be put back at the end.
    const char* old = std::getenv("OSTREL_UPDATE_URL");
    const std::optional<std::string> saved = old ? std::optional<std::string>(old) : std::nullopt;
    ::setenv("OSTREL_UPDATE_URL", "http://127.0.0.1:8765/", 1);
    UpdateConfig config = UpdateConfig::FromEnvironment();
    // The variable's trailing slash is not doubled when the path is appended, and the download
    // page uses the same base.
    EXPECT_EQ(config.DescriptionUrl(), "http://127.0.0.1:8765/23.txt");
    EXPECT_EQ(config.DownloadPage(), "http://127.0.0.1:8765/redirect/download/23/");
    ::unsetenv("OSTREL_UPDATE_URL");
    config = UpdateConfig::FromEnvironment();
    // With the variable unset, both addresses fall back to https ones.
    EXPECT_EQ(config.serverUrl.rfind("https://", 0), 0u) << config.serverUrl;
    EXPECT_EQ(config.DownloadPage().rfind("https://", 0), 0u) << config.DownloadPage();
    // A variable that was unset before the test stays unset.
    if (saved) {
        ::setenv("OSTREL_UPDATE_URL", saved->c_str(), 1);
    }
}

}  // namespace
}  // namespace ostrel::update
