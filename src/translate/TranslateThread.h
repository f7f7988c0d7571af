#pragma once

#include <atomic>
#include <condition_variable>
#include <functional>
#include <mutex>
#include <string>
#include <thread>

#include "platform/MainThread.h"
#include "translate/TranslateRequest.h"

namespace ostrel {

class TTranslateThread;

// Completion of a job: (Sender, inlang, outlang, outtext, errorcode). inlang is the source
// language the last answer reported (or the one the last request was sent with when it
// failed before its answer was read), outlang the target of the last request, outtext its
// translation (empty or partial on failure), errorcode -1, 0 or 1.
using TTransEnd =
    std::function<void(TTranslateThread& Sender, const std::string& inlang,
                       const std::string& outlang, const std::string& outtext, int errorcode)>;

// The translation worker: one long-lived thread that runs one job at a time and hands each
// result to the main thread through the invoker, waiting until the event has returned.
// When a source language was chosen and the service gives the text back unchanged, it asks
// once more with the languages swapped.
//
//   TTranslateThread worker(invoker, transport);        // the thread starts waiting at once
//   worker.SetOnTransEnd([](TTranslateThread&, ...) { ... });
//   worker.Translate("", "ru", "Hello");                // returns at once
//
// Every member may be called from any thread. A job posted while another runs is not lost:
// it runs next (only the latest such job is kept). Destroying the worker ends a request under
// way (as code 1) and waits for the job to end, its completion event included, so never destroy it
// on the thread the invoker needs while a job may be completing; the desktop program keeps it until
// the process ends.
class TTranslateThread {
  public:
    TTranslateThread(MainThreadInvoker& invoker, TranslationTransport transport);
    ~TTranslateThread();
    TTranslateThread(const TTranslateThread&) = delete;
    TTranslateThread& operator=(const TTranslateThread&) = delete;

    // Posts a job: empty inlang asks for automatic detection.
    void Translate(const std::string& inlang, const std::string& outlang,
                   const std::string& intext);

    // Without an event, jobs still run and their results are dropped.
    void SetOnTransEnd(TTransEnd handler);

    // Why the last finished job ended with code 1 (one line), "" otherwise. Meant to be read
    // inside the completion event or after it.
    std::string LastFailure() const;
    // The request shape that answered the last finished job, "" when none did.
    std::string LastProfile() const;

  private:
    void Execute();

    MainThreadInvoker& invoker_;
    std::atomic<bool> cancel_{false};  // set on destruction: a request under way ends soon
    const TranslationTransport transport_;

    mutable std::mutex lock_;
    std::condition_variable wake_;
    std::string TextToTranslate;
    std::string FromLang;
    std::string ToLang;
    bool runtrans = false;
    bool terminated_ = false;
    TTransEnd TransEnd;
    std::string lastFailure_;
    std::string lastProfile_;

    std::thread thread_;  // last: starts after every other member is ready
};

}  // namespace ostrel
