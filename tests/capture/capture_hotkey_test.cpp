/*
 * Checks the chord trigger at three levels. HotKeyMachine is fed key states at each poll, plus
 * press events between polls. It answers Translate when both keys of the pair, seen down together
 * at a poll, are later both up. It answers Dropped when the release comes while busy or while
 * settings show, or when another key spoiled the chord. UsablePair decides whether two key codes
 * can form a pair at all. HotKeyWatcher runs the machine on a thread over a FakeKeyWatch, asks
 * hooks for the pair, the busy and settings flags, and calls postTranslate on each trigger.
 */
#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include "capture/HotKeyMachine.h"
#include "capture/HotKeyPair.h"
#include "capture/HotKeyWatcher.h"
#include "platform/fake/FakeDesk.h"
#include "platform/fake/FakeKeyWatch.h"

namespace ostrel::capture {
namespace {

using A = HotKeyAction;

// One step of a sequence: a press between polls (`press` set), or a poll and what it must
// answer.
struct Step {
    // key1 and key2 are the two keys' states at the poll, and busy and settingsVisible the flags
    // passed with it.
    bool key1 = false;
    bool key2 = false;
    bool busy = false;
    bool settingsVisible = false;
    HotKeyAction expected = A::None;
    // When set, the step is a press event, its other fields are ignored and nothing is checked.
    std::optional<KeyPressKind> press;
};

// Tests pass 0 and 1 here, which convert to false and true.
Step P(bool key1, bool key2, bool busy, bool visible, HotKeyAction expected) {
    return {key1, key2, busy, visible, expected, std::nullopt};
}
const Step kPairKey{false, false, false, false, A::None, KeyPressKind::PairKey};
const Step kOtherKey{false, false, false, false, A::None, KeyPressKind::OtherKey};

struct Sequence {
    std::string name;
    std::vector<Step> steps;
};

// Each sequence gets a new machine. The "one key released" case: Ctrl+Alt held, Alt up, Alt down
// again, Ctrl up, then both up, gives a single Translate at the last poll. Busy or settings count
// only at the releasing poll: busy while held and free at release still translates.
TEST(HotKeyMachine, FollowsThePollSequences) {
    const std::vector<Sequence> sequences = {
        {"chord released between two polls is never seen", {P(0, 0, 0, 0, A::None)}},
        {"held over a poll, then released: one request",
         {P(1, 1, 0, 0, A::None), P(0, 0, 0, 0, A::Translate), P(0, 0, 0, 0, A::None)}},
        {"held over several polls: one request at the release",
         {P(1, 1, 0, 0, A::None), P(1, 1, 0, 0, A::None), P(1, 1, 0, 0, A::None),
          P(0, 0, 0, 0, A::Translate)}},
        {"one key released, pressed again, then both released: once, at the end",
         {kPairKey, P(1, 1, 0, 0, A::None), P(1, 0, 0, 0, A::None), kPairKey,
          P(1, 1, 0, 0, A::None), P(0, 1, 0, 0, A::None), P(0, 0, 0, 0, A::Translate),
          P(0, 0, 0, 0, A::None)}},
        {"a key held alone never arms",
         {P(1, 0, 0, 0, A::None), P(0, 1, 0, 0, A::None), P(0, 0, 0, 0, A::None)}},
        {"keys pressed one after the other without overlap never arm",
         {P(1, 0, 0, 0, A::None), P(0, 0, 0, 0, A::None), P(0, 1, 0, 0, A::None),
          P(0, 0, 0, 0, A::None)}},
        {"released while busy: dropped and not remembered",
         {P(1, 1, 1, 0, A::None), P(0, 0, 1, 0, A::Dropped), P(0, 0, 0, 0, A::None)}},
        {"released while the settings window shows: dropped and not remembered",
         {P(1, 1, 0, 1, A::None), P(0, 0, 0, 1, A::Dropped), P(0, 0, 0, 0, A::None)}},
        {"busy only while held does not matter",
         {P(1, 1, 1, 0, A::None), P(0, 0, 0, 0, A::Translate)}},
        {"a second chord after a dropped one triggers",
         {P(1, 1, 0, 0, A::None), P(0, 0, 1, 0, A::Dropped), P(1, 1, 0, 0, A::None),
          P(0, 0, 0, 0, A::Translate)}},
        // The machine itself takes a pair of one key twice; the settings never offer one.
        {"the same key twice: press and release triggers",
         {P(1, 1, 0, 0, A::None), P(0, 0, 0, 0, A::Translate)}},
        // Someone else's shortcut: Ctrl+Alt+T, Ctrl+Alt+Right ...
        {"chord with another key tapped between two polls: dropped",
         {kPairKey, kPairKey, P(1, 1, 0, 0, A::None), kOtherKey, P(1, 1, 0, 0, A::None),
          P(0, 0, 0, 0, A::Dropped), P(0, 0, 0, 0, A::None)}},
        {"another key pressed before the second key of the chord: nothing",
         {kPairKey, P(1, 0, 0, 0, A::None), kOtherKey, kPairKey, P(1, 1, 0, 0, A::None),
          P(0, 0, 0, 0, A::None)}},
        {"another key pressed before the chord began does not matter",
         {kOtherKey, kPairKey, kPairKey, P(1, 1, 0, 0, A::None), P(0, 0, 0, 0, A::Translate)}},
        {"after a spoiled chord the next one triggers",
         {kPairKey, P(1, 1, 0, 0, A::None), kOtherKey, P(0, 1, 0, 0, A::None),
          P(0, 0, 0, 0, A::Dropped), kPairKey, P(1, 1, 0, 0, A::None),
          P(0, 0, 0, 0, A::Translate)}},
        {"a spoiled chord stays spoiled when its key is pressed again",
         {kPairKey, P(1, 1, 0, 0, A::None), kOtherKey, P(1, 0, 0, 0, A::None), kPairKey,
          P(1, 1, 0, 0, A::None), P(0, 0, 0, 0, A::Dropped)}},
    };
    for (const Sequence& sequence : sequences) {
        HotKeyMachine machine;
        for (std::size_t i = 0; i < sequence.steps.size(); ++i) {
            const Step& step = sequence.steps[i];
            if (step.press) {
                machine.Press(*step.press);
                continue;
            }
            EXPECT_EQ(machine.Poll(step.key1, step.key2, step.busy, step.settingsVisible),
                      step.expected)
                << sequence.name << ", step " << i;
        }
        // Every sequence must leave the machine idle, no longer Watching, once its steps are done.
        EXPECT_FALSE(machine.Watching()) << sequence.name << ": polls go on after the end";
    }
}

// Discard(true) says a key of the pair is still down, so the held chord is spoiled: its release
// answers Dropped, not Translate. Discard(false) afterwards leaves the machine idle.
TEST(HotKeyMachine, ADiscardedMomentDropsTheChordInProgress) {
    HotKeyMachine machine;
    machine.Press(KeyPressKind::PairKey);
    machine.Poll(true, true, false, false);
    machine.Discard(true);  // a key of the pair still down: its chord is spoiled
    EXPECT_EQ(machine.Poll(true, true, false, false), A::None);
    EXPECT_EQ(machine.Poll(false, false, false, false), A::Dropped);
    machine.Discard(false);
    EXPECT_FALSE(machine.Watching());
}

// Usable means both codes lie in 1..255, differ, and, when a keyboard is given, both exist on it.
// 0xB5 is marked missing, so it fails with keys and passes with nullptr. 0x1A2 fails even though
// its low byte is 162, so codes are not truncated to a byte before the range check.
TEST(HotKeyPair, OnlyTwoDifferentKeysOfThisKeyboardMakeAUsablePair) {
    FakeKeyState keys;
    keys.SetMissing({0xB5});
    const struct {
        std::int64_t key1, key2;
        bool usable, usableWithoutKeyboard;
    } cases[] = {
        {162, 164, true, true},      {'Q', 162, true, true},   {1, 255, true, true},
        {0, 164, false, false},      {162, 0, false, false},   {256, 164, false, false},
        {-1, 164, false, false},     {162, 162, false, false}, {0xB5, 162, false, true},
        {0x1A2, 0xA4, false, false},  // its low 8 bits (162) would be a usable key
    };
    for (const auto& c : cases) {
        EXPECT_EQ(UsablePair(c.key1, c.key2, &keys), c.usable) << c.key1 << ", " << c.key2;
        EXPECT_EQ(UsablePair(c.key1, c.key2, nullptr), c.usableWithoutKeyboard)
            << c.key1 << ", " << c.key2;
    }
}

constexpr std::uint8_t kLeftCtrl = 162;
constexpr std::uint8_t kLeftAlt = 164;
constexpr std::uint8_t kT = 'T';
constexpr std::uint8_t kC = 'C';

// Drives the real watcher thread with a keyboard played by the test.
class HotKeyWatcherTest : public ::testing::Test {
  protected:
    // The watcher owns the FakeKeyWatch after the move, and keys_ keeps a raw pointer that stays
    // valid while watcher_ lives. Each hook reads an atomic, so the test thread can change the
    // pair or the flags while the watcher thread calls them.
    HotKeyWatcherTest() {
        auto keys = std::make_unique<FakeKeyWatch>();
        keys_ = keys.get();
        HotKeyWatcherHooks hooks;
        hooks.hotKey1 = [this] { return key1_.load(); };
        hooks.hotKey2 = [this] { return key2_.load(); };
        hooks.transBusy = [this] { return busy_.load(); };
        hooks.settingsVisible = [this] { return visible_.load(); };
        hooks.postTranslate = [this] { ++posts_; };
        watcher_ = std::make_unique<HotKeyWatcher>(std::move(keys), std::move(hooks));
    }

    // Both keys down over two readings, `during` in between, then both up; returns when the
    // watcher sleeps again.
    void Chord(const std::function<void()>& during = {}) {
        keys_->Press(key1_);
        keys_->Press(key2_);
        ASSERT_TRUE(keys_->WaitReads(keys_->Reads(), 2));
        if (during) {
            during();
        }
        keys_->Release(key1_);
        keys_->Release(key2_);
        ASSERT_TRUE(keys_->WaitAsleep()) << "the watcher kept polling";
    }

    FakeKeyWatch* keys_ = nullptr;
    std::atomic<int> posts_{0};
    std::atomic<std::uint8_t> key1_{kLeftCtrl};
    std::atomic<std::uint8_t> key2_{kLeftAlt};
    std::atomic<bool> busy_{false};
    std::atomic<bool> visible_{false};
    // Declared last, so it is destroyed first, before the atomics its hooks read.
    std::unique_ptr<HotKeyWatcher> watcher_;
};

TEST_F(HotKeyWatcherTest, SleepsUntilAKeyOfThePairGoesDown) {
    ASSERT_TRUE(keys_->WaitAsleep());
    const int reads = keys_->Reads();
    // Typing other keys wakes the watcher but reads nothing.
    for (std::uint8_t vk : {'H', 'E', 'Y'}) {
        keys_->Tap(vk);
        ASSERT_TRUE(keys_->WaitAsleep());
    }
    EXPECT_EQ(keys_->Reads(), reads);
    Chord();
    EXPECT_EQ(posts_.load(), 1);
}

// Trace: a clean chord posts 1. A tapped T drops the second, and a T held through the release
// drops the third. The last clean chord brings the count to 2.
TEST_F(HotKeyWatcherTest, ChordPostsOnceAndAnyOtherKeyDuringItDropsIt) {
    Chord();
    EXPECT_EQ(posts_.load(), 1);
    // Ctrl+Alt+T: the T went down and up between two readings.
    Chord([this] { keys_->Tap(kT); });
    EXPECT_EQ(posts_.load(), 1);
    // Held through the release of the chord.
    Chord([this] { keys_->Press(kT); });
    keys_->Release(kT);
    EXPECT_EQ(posts_.load(), 1);
    Chord();
    EXPECT_EQ(posts_.load(), 2);
}

// Each blocked chord posts nothing, and the clean chord after both still posts, so a drop is not
// carried over.
TEST_F(HotKeyWatcherTest, BusyOrSettingsVisibleDropsTheChordForGood) {
    busy_ = true;
    Chord();
    busy_ = false;
    EXPECT_EQ(posts_.load(), 0);

    visible_ = true;
    Chord();
    visible_ = false;
    EXPECT_EQ(posts_.load(), 0);
    Chord();
    EXPECT_EQ(posts_.load(), 1);
}

// With both codes 0, pressing key 0 never triggers. The hooks are read again at the next press, so
// F1 + Q works without rebuilding the watcher.
TEST_F(HotKeyWatcherTest, KeysWithoutACodeNeverTriggerAndNewKeysApplyAtTheNextPress) {
    key1_ = 0;
    key2_ = 0;
    keys_->Press(0);
    keys_->Press(0);
    ASSERT_TRUE(keys_->WaitAsleep());
    keys_->Release(0);
    EXPECT_EQ(posts_.load(), 0);

    key1_ = 0x70;  // F1
    key2_ = 'Q';
    Chord();
    EXPECT_EQ(posts_.load(), 1);
}

// Inside a CaptureScope the capture's own Ctrl+C presses cause no reads, and that holds even when
// Ctrl+C is itself the chord.
TEST_F(HotKeyWatcherTest, TheCapturesOwnKeysNeverCount) {
    // Left Ctrl + C: the capture's Ctrl+C is the chord itself.
    key2_ = kC;
    auto capture = [this] {
        const HotKeyWatcher::CaptureScope scope(watcher_.get());
        keys_->Press(kLeftCtrl);
        keys_->Press(kC);
        const int reads = keys_->Reads();
        keys_->Release(kC);
        keys_->Release(kLeftCtrl);
        EXPECT_EQ(keys_->Reads(), reads);
    };
    Chord();
    ASSERT_EQ(posts_.load(), 1);
    for (int i = 0; i < 3; ++i) {
        capture();
        ASSERT_TRUE(keys_->WaitAsleep());
    }
    EXPECT_EQ(posts_.load(), 1) << "the program triggered itself";

    // A chord the user is holding when a capture starts is dropped with it.
    keys_->Press(kLeftCtrl);
    keys_->Press(kC);
    ASSERT_TRUE(keys_->WaitReads(keys_->Reads(), 2));
    { const HotKeyWatcher::CaptureScope scope(watcher_.get()); }
    ASSERT_TRUE(keys_->WaitReads(keys_->Reads(), 1));
    keys_->Release(kLeftCtrl);
    keys_->Release(kC);
    ASSERT_TRUE(keys_->WaitAsleep());
    EXPECT_EQ(posts_.load(), 1);

    Chord();
    EXPECT_EQ(posts_.load(), 2);
}

}  // namespace
}  // namespace ostrel::capture
