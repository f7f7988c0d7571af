#include "translate/TranslateThread.h"

#include <utility>

namespace ostrel {

namespace {

TranslationTransport WithCancel(TranslationTransport transport, const std::atomic<bool>* cancel) {
    transport.cancel = cancel;
    return transport;
}

}  // namespace

TTranslateThread::TTranslateThread(MainThreadInvoker& invoker, TranslationTransport transport)
    : invoker_(invoker),
      transport_(WithCancel(std::move(transport), &cancel_)),
      thread_([this] { Execute(); }) {}

TTranslateThread::~TTranslateThread() {
    cancel_ = true;
    {
        std::lock_guard<std::mutex> guard(lock_);
        terminated_ = true;
    }
    wake_.notify_all();
    thread_.join();
}

void TTranslateThread::Translate(const std::string& inlang, const std::string& outlang,
                                 const std::string& intext) {
    {
        std::lock_guard<std::mutex> guard(lock_);
        FromLang = inlang;
        ToLang = outlang;
        TextToTranslate = intext;
        runtrans = true;
    }
    wake_.notify_all();
}

void TTranslateThread::SetOnTransEnd(TTransEnd handler) {
    std::lock_guard<std::mutex> guard(lock_);
    TransEnd = std::move(handler);
}

std::string TTranslateThread::LastFailure() const {
    std::lock_guard<std::mutex> guard(lock_);
    return lastFailure_;
}

std::string TTranslateThread::LastProfile() const {
    std::lock_guard<std::mutex> guard(lock_);
    return lastProfile_;
}

void TTranslateThread::Execute() {
    for (;;) {
        std::string text, fromLang, toLang;
        {
            std::unique_lock<std::mutex> guard(lock_);
            // A job posted while the previous one was completing finds runtrans set here
            // and runs without waiting.
            wake_.wait(guard, [this] { return runtrans || terminated_; });
            if (terminated_) {
                return;
            }
            runtrans = false;
            text = TextToTranslate;
            fromLang = FromLang;
            toLang = ToLang;
        }

        const std::string saved = fromLang;
        int ErrorCode = kTransNoTranslation;
        std::string failure;
        std::string profile;
        std::string TranslateText =
            RequestTranslation(text, fromLang, toLang, ErrorCode, transport_, &failure, &profile);
        if (!saved.empty() && TranslateText == text) {
            // The text came back unchanged from a chosen source language: it is most likely
            // written in the target language, so translate it back into the reported one.
            std::swap(fromLang, toLang);
            TranslateText = RequestTranslation(text, fromLang, toLang, ErrorCode, transport_,
                                               &failure, &profile);
        }

        TTransEnd handler;
        {
            std::lock_guard<std::mutex> guard(lock_);
            lastFailure_ = ErrorCode == kTransFailed ? failure : "";
            lastProfile_ = profile;
            if (!runtrans) {
                // Nobody posted meanwhile: the fields keep this job's final values.
                FromLang = fromLang;
                ToLang = toLang;
            }
            handler = TransEnd;
        }
        if (handler) {
            invoker_.RunAndWait(
                [&] { handler(*this, fromLang, toLang, TranslateText, ErrorCode); });
        }
    }
}

}  // namespace ostrel
