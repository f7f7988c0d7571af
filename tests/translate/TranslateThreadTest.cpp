#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <deque>
#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "platform/linux/CurlHttpClient.h"
#include "support/FakeService.h"
#include "translate/TranslateThread.h"

namespace ostrel {
namespace {

using namespace std::chrono_literals;

struct Event {
    std::string inlang, outlang, outtext;
    int errorcode;
};

// Collects completion events; tests wait for them with a deadline.
class EventLog {
  public:
    void Add(Event e) {
        std::lock_guard<std::mutex> guard(lock_);
        events_.push_back(std::move(e));
        changed_.notify_all();
    }
    bool WaitFor(std::size_t count, std::chrono::milliseconds deadline = 10s) {
        std::unique_lock<std::mutex> guard(lock_);
        return changed_.wait_for(guard, deadline, [&] { return events_.size() >= count; });
    }
    std::vector<Event> Events() {
        std::lock_guard<std::mutex> guard(lock_);
        return events_;
    }

  private:
    std::mutex lock_;
    std::condition_variable changed_;
    std::vector<Event> events_;
};

// Answers from a script, in order, and remembers each request's address and body. Requests
// from a chosen one on can be held until the test releases them.
class ScriptedService {
  public:
    struct Seen {
        std::string url, body;
    };
    void Answer(std::string body) { answers_.push_back(std::move(body)); }
    std::vector<Seen> Requests() {
        std::lock_guard<std::mutex> guard(lock_);
        return seen_;
    }
    void HoldFrom(std::size_t index) {
        std::lock_guard<std::mutex> guard(lock_);
        holdFrom_ = index;
    }
    void Release() {
        std::lock_guard<std::mutex> guard(lock_);
        holdFrom_ = SIZE_MAX;
        changed_.notify_all();
    }
    bool WaitSeen(std::size_t count) {
        std::unique_lock<std::mutex> guard(lock_);
        return changed_.wait_for(guard, 10s, [&] { return seen_.size() >= count; });
    }
    TranslationTransport Transport() {
        TranslationTransport transport;
        transport.service.baseUrl = "http://scripted";
        transport.makeClient = [this] { return std::make_unique<Client>(*this); };
        return transport;
    }

  private:
    class Client final : public HttpClient {
      public:
        explicit Client(ScriptedService& owner) : owner_(owner) {}
        HttpResponse Send(const HttpRequest& request) override {
            std::unique_lock<std::mutex> guard(owner_.lock_);
            const std::size_t index = owner_.seen_.size();
            owner_.seen_.push_back({request.url, request.body});
            owner_.changed_.notify_all();
            owner_.changed_.wait(guard, [&] { return index < owner_.holdFrom_; });
            HttpResponse response;
            if (owner_.answers_.empty()) {
                response.error = "no answer scripted";
                return response;
            }
            response.failure = HttpFailure::None;
            response.status = 200;
            response.body = owner_.answers_.front();
            if (owner_.answers_.size() > 1) {
                owner_.answers_.pop_front();
            }
            return response;
        }

      private:
        ScriptedService& owner_;
    };

    std::mutex lock_;
    std::condition_variable changed_;
    std::deque<std::string> answers_;
    std::vector<Seen> seen_;
    std::size_t holdFrom_ = SIZE_MAX;
};

std::string Answer(const std::string& translation, const std::string& reported) {
    return "[[[\"" + translation + "\"]],null,\"" + reported + "\"]";
}

bool Has(const std::string& url, const std::string& part) {
    return url.find(part) != std::string::npos;
}

struct WorkerFixture : ::testing::Test {
    DirectInvoker invoker;
    ScriptedService service;
    EventLog log;

    void Listen(TTranslateThread& worker) {
        worker.SetOnTransEnd([this](TTranslateThread&, const std::string& in,
                                    const std::string& out, const std::string& text, int code) {
            log.Add({in, out, text, code});
        });
    }
};

TEST_F(WorkerFixture, RetriesOnlyWhenAChosenSourceGaveTheTextBack) {
    struct Case {
        const char* name;
        std::string from, text;
        std::vector<std::string> answers;
        std::size_t requests;
        Event expected;
    };
    const Case cases[] = {
        {"automatic detection never retries",
         "",
         "Привет",
         {Answer("Привет", "ru")},
         1,
         {"ru", "en", "Привет", 0}},
        {"changed text", "en", "Hello", {Answer("Привет", "en")}, 1, {"en", "en", "Привет", 0}},
        {"case differs", "en", "hello", {Answer("Hello", "en")}, 1, {"en", "en", "Hello", 0}},
        {"swap",
         "en",
         "Привет",
         {Answer("Привет", "en"), Answer("Hello", "ru")},
         2,
         {"ru", "en", "Hello", 0}},
        {"second code wins",
         "en",
         "Привет",
         {Answer("Привет", "en"), "not JSON"},
         2,
         {"ru", "en", "", 1}},
        {"failure with other text", "de", "x", {"oops"}, 1, {"de", "en", "", 1}},
    };
    for (const auto& c : cases) {
        ScriptedService scripted;
        for (const auto& a : c.answers) {
            scripted.Answer(a);
        }
        EventLog events;
        TTranslateThread worker(invoker, scripted.Transport());
        worker.SetOnTransEnd([&](TTranslateThread& sender, const std::string& in,
                                 const std::string& out, const std::string& text, int code) {
            EXPECT_EQ(&sender, &worker);
            events.Add({in, out, text, code});
        });
        // the target is "en" in every case except the swap, whose pair is en -> ru
        const std::string to = c.requests == 2 ? "ru" : "en";
        worker.Translate(c.from, to, c.text);
        ASSERT_TRUE(events.WaitFor(1)) << c.name;
        const Event e = events.Events().at(0);
        EXPECT_EQ(e.inlang, c.expected.inlang) << c.name;
        EXPECT_EQ(e.outlang, c.expected.outlang) << c.name;
        EXPECT_EQ(e.outtext, c.expected.outtext) << c.name;
        EXPECT_EQ(e.errorcode, c.expected.errorcode) << c.name;
        const auto seen = scripted.Requests();
        ASSERT_EQ(seen.size(), c.requests) << c.name;
        if (c.requests == 2) {
            EXPECT_TRUE(Has(seen[0].url, "&sl=en&tl=ru&")) << seen[0].url;
            EXPECT_TRUE(Has(seen[1].url, "&sl=ru&tl=en&")) << seen[1].url;
        }
    }
}

TEST_F(WorkerFixture, EmptyResultOfAFailedRequestRetriesOnlyForEmptyText) {
    service.Answer("not json");
    TTranslateThread worker(invoker, service.Transport());
    Listen(worker);
    worker.Translate("de", "ru", "Hallo");
    ASSERT_TRUE(log.WaitFor(1));
    EXPECT_EQ(service.Requests().size(), 1u);
    worker.Translate("de", "ru", "");
    ASSERT_TRUE(log.WaitFor(2));
    EXPECT_EQ(service.Requests().size(), 3u);
    const Event e = log.Events().at(1);
    // the failed first request left "de" in place, so the swapped pair is ru -> de
    EXPECT_EQ(e.inlang, "ru");
    EXPECT_EQ(e.outlang, "de");
    EXPECT_EQ(e.errorcode, 1);
    EXPECT_NE(worker.LastFailure().find("unreadable answer"), std::string::npos);
}

TEST_F(WorkerFixture, WithoutAnEventJobsStillRun) {
    service.Answer(Answer("Hallo", "en"));
    service.Answer(Answer("Welt", "en"));
    service.HoldFrom(1);
    TTranslateThread worker(invoker, service.Transport());
    struct ReleaseOnExit {  // a failed assertion must not leave the worker held
        ScriptedService& held;
        ~ReleaseOnExit() { held.Release(); }
    } release{service};
    worker.Translate("", "de", "Hello");
    ASSERT_TRUE(service.WaitSeen(1));
    worker.Translate("", "de", "World");
    // the second request starts only after the first job has ended without an event
    ASSERT_TRUE(service.WaitSeen(2));
    Listen(worker);
    service.Release();
    ASSERT_TRUE(log.WaitFor(1));
    const auto events = log.Events();
    ASSERT_EQ(events.size(), 1u);
    EXPECT_EQ(events[0].outtext, "Welt");
}

TEST_F(WorkerFixture, JobPostedFromTheCompletionEventRuns) {
    service.Answer(Answer("Hallo", "en"));
    TTranslateThread worker(invoker, service.Transport());
    int posted = 0;
    worker.SetOnTransEnd([&](TTranslateThread& sender, const std::string& in,
                             const std::string& out, const std::string& text, int code) {
        // as the main window does: the busy flag is cleared inside the event, and the next
        // hotkey may post at once
        if (++posted < 3) {
            sender.Translate("", "de", "again");
        }
        log.Add({in, out, text, code});
    });
    worker.Translate("", "de", "Hello");
    ASSERT_TRUE(log.WaitFor(3));
    EXPECT_EQ(service.Requests().size(), 3u);
    EXPECT_NE(service.Requests()[2].body.find("again"), std::string::npos);
}

// Serves RunAndWait calls on the test's thread, as the desktop's event loop does.
class QueueInvoker final : public MainThreadInvoker {
  public:
    void RunAndWait(const std::function<void()>& procedure) override {
        std::unique_lock<std::mutex> guard(lock_);
        pending_ = &procedure;
        changed_.notify_all();
        changed_.wait(guard, [&] { return pending_ == nullptr; });
    }
    bool ServeOne(std::chrono::milliseconds deadline = 10s) {
        std::unique_lock<std::mutex> guard(lock_);
        if (!changed_.wait_for(guard, deadline, [&] { return pending_ != nullptr; })) {
            return false;
        }
        (*pending_)();
        pending_ = nullptr;
        changed_.notify_all();
        return true;
    }

  private:
    std::mutex lock_;
    std::condition_variable changed_;
    const std::function<void()>* pending_ = nullptr;
};

TEST(TranslateThread, CompletesOnTheInvokersThreadAgainstTheService) {
    test::FakeService fake;
    fake.Script(kTranslatePath, {{200, "application/json", R"([[["Привет","Привет"]],null,"en"])"},
                                 {200, "application/json", R"([[["Hi","Привет"]],null,"ru"])"}});
    TranslationTransport transport;
    transport.service.baseUrl = fake.BaseUrl();
    transport.makeClient = MakeCurlHttpClientFactory(transport.service);

    QueueInvoker invoker;
    TTranslateThread worker(invoker, transport);
    const auto mainThread = std::this_thread::get_id();
    Event got{};
    worker.SetOnTransEnd([&](TTranslateThread&, const std::string& in, const std::string& out,
                             const std::string& text, int code) {
        EXPECT_EQ(std::this_thread::get_id(), mainThread);
        got = {in, out, text, code};
    });
    worker.Translate("en", "ru", "Привет");
    ASSERT_TRUE(invoker.ServeOne());
    EXPECT_EQ(got.inlang, "ru");
    EXPECT_EQ(got.outlang, "en");
    EXPECT_EQ(got.outtext, "Hi");
    EXPECT_EQ(got.errorcode, 0);
    const auto requests = fake.Requests();
    ASSERT_EQ(requests.size(), 2u);
    EXPECT_TRUE(Has(requests[0].query, "client=t&sl=en&tl=ru&")) << requests[0].query;
    EXPECT_TRUE(Has(requests[1].query, "client=t&sl=ru&tl=en&")) << requests[1].query;
    EXPECT_EQ(requests[1].body, requests[0].body);
}

TEST(TranslateThread, NeverAnsweringServiceEndsAsCodeOne) {
    test::FakeService fake;
    fake.Script(kTranslatePath, {{200, "application/json", "[[[\"late\"]]]", 30000}});
    TranslationTransport transport;
    transport.service.baseUrl = fake.BaseUrl();
    transport.makeClient = MakeCurlHttpClientFactory(transport.service);
    transport.totalTimeoutMs = 700;

    DirectInvoker invoker;
    EventLog log;
    TTranslateThread worker(invoker, transport);
    worker.SetOnTransEnd([&](TTranslateThread&, const std::string& in, const std::string& out,
                             const std::string& text, int code) {
        log.Add({in, out, text, code});
    });
    worker.Translate("", "ru", "Hello");
    ASSERT_TRUE(log.WaitFor(1));
    const Event e = log.Events().at(0);
    EXPECT_EQ(e.errorcode, 1);
    EXPECT_EQ(e.inlang, "");
    EXPECT_EQ(e.outtext, "");
    EXPECT_NE(worker.LastFailure().find("time-out"), std::string::npos) << worker.LastFailure();
}

// Waits, up to a deadline, until the fake service has received a request.
bool WaitUntilRequested(test::FakeService& fake) {
    const auto deadline = std::chrono::steady_clock::now() + 10s;
    while (fake.Requests().empty()) {
        if (std::chrono::steady_clock::now() >= deadline) {
            return false;
        }
        std::this_thread::sleep_for(10ms);
    }
    return true;
}

// The desktop program releases the worker when it quits; a service that holds the request
// open must not keep the process alive until the request times out.
TEST(TranslateThread, ReleasingTheWorkerEndsARequestUnderWay) {
    test::FakeService fake;
    fake.Script(kTranslatePath, {{200, "application/json", "[[[\"late\"]]]", 600000}});
    TranslationTransport transport;
    transport.service.baseUrl = fake.BaseUrl();
    transport.makeClient = MakeCurlHttpClientFactory(transport.service);

    DirectInvoker invoker;
    EventLog log;
    auto worker = std::make_unique<TTranslateThread>(invoker, transport);
    worker->SetOnTransEnd([&](TTranslateThread&, const std::string& in, const std::string& out,
                              const std::string& text, int code) {
        log.Add({in, out, text, code});
    });
    worker->Translate("", "ru", "Hello");
    ASSERT_TRUE(WaitUntilRequested(fake));
    std::atomic<bool> released{false};
    std::thread releaser([&] {
        worker.reset();
        released = true;
    });
    EXPECT_TRUE(log.WaitFor(1));
    releaser.join();
    EXPECT_TRUE(released);
    ASSERT_EQ(log.Events().size(), 1u);
    EXPECT_EQ(log.Events()[0].errorcode, 1);
}

}  // namespace
}  // namespace ostrel
