#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "capture/HotKeyMachine.h"
#include "capture/HotKeyWatcher.h"
#include "platform/fake/FakeDesk.h"

namespace ostrel::capture {
namespace {

using A = HotKeyAction;

struct Poll {
    bool key1;
    bool key2;
    bool busy;
    bool settingsVisible;
    HotKeyAction expected;
};

struct Sequence {
    std::string name;
    std::vector<Poll> polls;
};

TEST(HotKeyMachine, FollowsThePollSequences) {
    const std::vector<Sequence> sequences = {
        {"chord released between two polls is never seen", {{0, 0, 0, 0, A::None}}},
        {"held over a poll, then released: one request",
         {{1, 1, 0, 0, A::None}, {0, 0, 0, 0, A::Translate}, {0, 0, 0, 0, A::None}}},
        {"held over several polls: one request at the release",
         {{1, 1, 0, 0, A::None},
          {1, 1, 0, 0, A::None},
          {1, 1, 0, 0, A::None},
          {0, 0, 0, 0, A::Translate}}},
        {"one key released, pressed again, then both released: once, at the end",
         {{1, 1, 0, 0, A::None},
          {1, 0, 0, 0, A::None},
          {1, 1, 0, 0, A::None},
          {0, 1, 0, 0, A::None},
          {0, 0, 0, 0, A::Translate},
          {0, 0, 0, 0, A::None}}},
        {"a key held alone never arms",
         {{1, 0, 0, 0, A::None}, {0, 1, 0, 0, A::None}, {0, 0, 0, 0, A::None}}},
        {"keys pressed one after the other without overlap never arm",
         {{1, 0, 0, 0, A::None},
          {0, 0, 0, 0, A::None},
          {0, 1, 0, 0, A::None},
          {0, 0, 0, 0, A::None}}},
        {"released while busy: dropped and not remembered",
         {{1, 1, 1, 0, A::None}, {0, 0, 1, 0, A::Dropped}, {0, 0, 0, 0, A::None}}},
        {"released while the settings window shows: dropped and not remembered",
         {{1, 1, 0, 1, A::None}, {0, 0, 0, 1, A::Dropped}, {0, 0, 0, 0, A::None}}},
        {"busy only while held does not matter",
         {{1, 1, 1, 0, A::None}, {0, 0, 0, 0, A::Translate}}},
        {"a second chord after a dropped one triggers",
         {{1, 1, 0, 0, A::None},
          {0, 0, 1, 0, A::Dropped},
          {1, 1, 0, 0, A::None},
          {0, 0, 0, 0, A::Translate}}},
        // With HotKey1 equal to HotKey2 both readings are the same key.
        {"the same key twice: press and release triggers",
         {{1, 1, 0, 0, A::None}, {0, 0, 0, 0, A::Translate}}},
    };
    for (const Sequence& sequence : sequences) {
        HotKeyMachine machine;
        for (std::size_t i = 0; i < sequence.polls.size(); ++i) {
            const Poll& poll = sequence.polls[i];
            EXPECT_EQ(machine.Poll(poll.key1, poll.key2, poll.busy, poll.settingsVisible),
                      poll.expected)
                << sequence.name << ", poll " << i;
        }
    }
}

constexpr std::uint8_t kLeftCtrl = 162;
constexpr std::uint8_t kLeftAlt = 164;

// Drives the real watcher thread with keys held in a fake keyboard.
class HotKeyWatcherTest : public ::testing::Test {
  protected:
    HotKeyWatcherTest() {
        auto keys = std::make_unique<FakeKeyState>();
        keys_ = keys.get();
        keys_->onQuery = [this] { ++queries_; };
        HotKeyWatcherHooks hooks;
        hooks.hotKey1 = [this] { return key1_.load(); };
        hooks.hotKey2 = [this] { return key2_.load(); };
        hooks.transBusy = [this] { return busy_.load(); };
        hooks.settingsVisible = [this] { return visible_.load(); };
        hooks.postTranslate = [this] { ++posts_; };
        watcher_ = std::make_unique<HotKeyWatcher>(std::move(keys), std::move(hooks));
    }

    // Waits until the watcher has polled `polls` more times (two key queries per poll).
    void WaitPolls(int polls) {
        const int target = queries_.load() + 2 * polls;
        const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(10);
        while (queries_.load() < target && std::chrono::steady_clock::now() < deadline) {
            std::this_thread::sleep_for(std::chrono::milliseconds(5));
        }
        ASSERT_GE(queries_.load(), target) << "the watcher stopped polling";
    }

    void Chord(std::vector<std::uint8_t> extra = {}) {
        for (std::uint8_t vk : extra) {
            keys_->Set(vk, true);
        }
        keys_->Set(key1_, true);
        keys_->Set(key2_, true);
        WaitPolls(2);
        keys_->Set(key1_, false);
        keys_->Set(key2_, false);
        for (std::uint8_t vk : extra) {
            keys_->Set(vk, false);
        }
        WaitPolls(3);
    }

    FakeKeyState* keys_ = nullptr;
    std::atomic<int> queries_{0};
    std::atomic<int> posts_{0};
    std::atomic<std::uint8_t> key1_{kLeftCtrl};
    std::atomic<std::uint8_t> key2_{kLeftAlt};
    std::atomic<bool> busy_{false};
    std::atomic<bool> visible_{false};
    std::unique_ptr<HotKeyWatcher> watcher_;
};

TEST_F(HotKeyWatcherTest, ChordPostsExactlyOnceEvenWithOtherKeysHeld) {
    Chord();
    EXPECT_EQ(posts_.load(), 1);
    Chord({0x58 /* X */});
    EXPECT_EQ(posts_.load(), 2);
}

TEST_F(HotKeyWatcherTest, BusyOrSettingsVisibleDropsTheChordForGood) {
    busy_ = true;
    Chord();
    busy_ = false;
    WaitPolls(3);
    EXPECT_EQ(posts_.load(), 0);

    visible_ = true;
    Chord();
    visible_ = false;
    WaitPolls(3);
    EXPECT_EQ(posts_.load(), 0);
}

TEST_F(HotKeyWatcherTest, KeysWithoutACodeNeverTriggerAndNewKeysApplyAtTheNextPoll) {
    key1_ = 0;
    key2_ = 0;
    Chord();
    EXPECT_EQ(posts_.load(), 0);

    key1_ = 0x70;  // F1
    key2_ = 0x70;
    Chord();
    EXPECT_EQ(posts_.load(), 1);
}

}  // namespace
}  // namespace ostrel::capture
