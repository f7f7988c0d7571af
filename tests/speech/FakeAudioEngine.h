#pragma once

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <functional>
#include <map>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "audio/AudioEngine.h"

namespace ostrel::test {

// An audio engine whose pieces "play" for a set time (or until the test ends them) on a
// thread of their own. Data starting with "REFUSE" is refused, data starting with
// "NOSTART" can't be started.
class FakeAudioEngine final : public AudioEngine {
  public:
    using Clock = std::chrono::steady_clock;

    // playFor < 0: a piece plays until FinishCurrent().
    explicit FakeAudioEngine(std::chrono::milliseconds playFor = std::chrono::milliseconds(30),
                             bool outputPresent = true)
        : playFor_(playFor), outputPresent_(outputPresent) {}

    ~FakeAudioEngine() override {
        std::vector<std::thread> threads;
        {
            std::lock_guard lock(mutex_);
            for (auto& [handle, stream] : streams_) {
                stream.stopped = true;
            }
            threads.swap(threads_);
        }
        changed_.notify_all();
        for (auto& thread : threads) {
            thread.join();
        }
    }

    bool Init(int sampleRate) override {
        std::lock_guard lock(mutex_);
        initRate_ = sampleRate;
        return outputPresent_;
    }

    bool OutputReachable() override {
        std::lock_guard lock(mutex_);
        ++reachableAsked_;
        return initRate_ > 0 && outputPresent_;
    }

    // A sound server that starts, stops or comes back.
    void SetOutputPresent(bool present) {
        std::lock_guard lock(mutex_);
        outputPresent_ = present;
    }
    int ReachableAsked() {
        std::lock_guard lock(mutex_);
        return reachableAsked_;
    }

    AudioHandle CreateStream(const void* data, std::size_t size) override {
        std::string bytes(static_cast<const char*>(data), size);
        std::lock_guard lock(mutex_);
        if (bytes.rfind("REFUSE", 0) == 0) {
            return 0;
        }
        const AudioHandle handle = next_++;
        streams_[handle].bytes = std::move(bytes);
        return handle;
    }

    bool SetEndCallback(AudioHandle handle, std::function<void()> onEnd) override {
        std::lock_guard lock(mutex_);
        auto found = streams_.find(handle);
        if (found == streams_.end()) {
            return false;
        }
        found->second.onEnd = std::move(onEnd);
        return true;
    }

    bool Play(AudioHandle handle) override {
        std::lock_guard lock(mutex_);
        auto found = streams_.find(handle);
        if (found == streams_.end() || found->second.bytes.rfind("NOSTART", 0) == 0 ||
            !outputPresent_) {
            return false;
        }
        started_.push_back(found->second.bytes);
        startTimes_.push_back(Clock::now());
        playing_ = handle;
        threads_.emplace_back([this, handle] { Run(handle); });
        changed_.notify_all();
        return true;
    }

    void Stop(AudioHandle handle) override {
        if (const int delay = stopDelayMs_; delay > 0) {
            // A sound server that is slow to stop keeps the caller (and its locks) that long.
            std::this_thread::sleep_for(std::chrono::milliseconds(delay));
        }
        std::lock_guard lock(mutex_);  // also waits for an end callback that is running
        auto found = streams_.find(handle);
        if (found == streams_.end()) {
            return;
        }
        stopped_.push_back(found->second.bytes);
        found->second.stopped = true;
        changed_.notify_all();
    }

    // Every Stop() takes this long before it acts.
    void SetStopDelay(std::chrono::milliseconds delay) {
        stopDelayMs_ = static_cast<int>(delay.count());
    }

    // Ends the piece playing now, as if it had played to its end (manual mode).
    void FinishCurrent() {
        std::lock_guard lock(mutex_);
        auto found = streams_.find(playing_);
        if (found != streams_.end()) {
            found->second.finish = true;
            changed_.notify_all();
        }
    }

    std::vector<std::string> Started() {
        std::lock_guard lock(mutex_);
        return started_;
    }
    std::vector<std::string> Stopped() {
        std::lock_guard lock(mutex_);
        return stopped_;
    }
    std::vector<Clock::time_point> StartTimes() {
        std::lock_guard lock(mutex_);
        return startTimes_;
    }
    std::vector<Clock::time_point> EndTimes() {
        std::lock_guard lock(mutex_);
        return endTimes_;
    }
    int InitRate() {
        std::lock_guard lock(mutex_);
        return initRate_;
    }

  private:
    struct Stream {
        std::string bytes;
        std::function<void()> onEnd;
        bool stopped = false;
        bool finish = false;
    };

    void Run(AudioHandle handle) {
        std::unique_lock lock(mutex_);
        Stream& stream = streams_[handle];
        auto done = [&] { return stream.stopped || stream.finish; };
        if (playFor_.count() < 0) {
            changed_.wait(lock, done);
        } else {
            changed_.wait_for(lock, playFor_, done);
        }
        if (!stream.stopped && stream.onEnd) {
            endTimes_.push_back(Clock::now());
            stream.onEnd();  // under the lock, so a Stop() returning means no callback follows
        }
        streams_.erase(handle);
    }

    const std::chrono::milliseconds playFor_;
    std::atomic<int> stopDelayMs_{0};
    bool outputPresent_;  // guarded by mutex_
    std::mutex mutex_;
    std::condition_variable changed_;
    std::map<AudioHandle, Stream> streams_;
    std::vector<std::thread> threads_;
    std::vector<std::string> started_;
    std::vector<std::string> stopped_;
    std::vector<Clock::time_point> startTimes_;
    std::vector<Clock::time_point> endTimes_;
    AudioHandle next_ = 1;
    AudioHandle playing_ = 0;
    int initRate_ = 0;
    int reachableAsked_ = 0;
};

}  // namespace ostrel::test
