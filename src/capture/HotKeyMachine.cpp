/*
 * Implements the chord state machine. Press takes key presses as they arrive, Poll takes the two
 * keys' down state at each poll and reports the action, and Discard resets the machine around
 * moments whose keys don't count. spoiledArmed_ carries whether a spoiled chord had been armed
 * through to the release that ends Spoiled.
 */
#include "capture/HotKeyMachine.h"

namespace ostrel::capture {

void HotKeyMachine::Press(KeyPressKind press) {
    switch (state_) {
        case State::Idle:
            // Another key pressed while idle is ignored, since there is no chord for it to spoil.
            if (press == KeyPressKind::PairKey) {
                state_ = State::Held;
            }
            break;
        case State::Held:
        case State::Armed:
            // Pressing a pair key again (one released and pressed anew) keeps the chord.
            if (press == KeyPressKind::OtherKey) {
                spoiledArmed_ = state_ == State::Armed;
                state_ = State::Spoiled;
            }
            break;
        case State::Spoiled:
            break;
    }
}

HotKeyAction HotKeyMachine::Poll(bool key1Down, bool key2Down, bool transBusy,
                                 bool settingsVisible) {
    const bool both = key1Down && key2Down;
    const bool any = key1Down || key2Down;
    switch (state_) {
        case State::Idle:
        case State::Held:
            // Example: key1 down and key2 up gives Held, both down gives Armed, and neither gives
            // Idle.
            state_ = both ? State::Armed : (any ? State::Held : State::Idle);
            return HotKeyAction::None;
        case State::Armed:
            if (any) {
                return HotKeyAction::None;
            }
            // The chord is used up here, whatever follows: a dropped chord is not kept.
            state_ = State::Idle;
            return transBusy || settingsVisible ? HotKeyAction::Dropped : HotKeyAction::Translate;
        case State::Spoiled:
            if (any) {
                return HotKeyAction::None;
            }
            state_ = State::Idle;
            return spoiledArmed_ ? HotKeyAction::Dropped : HotKeyAction::None;
    }
    return HotKeyAction::None;
}

void HotKeyMachine::Discard(bool anyPairKeyDown) {
    // This is set even when going to Idle, where nothing reads it until a Press spoils a chord and
    // sets it again.
    spoiledArmed_ = state_ == State::Armed;
    state_ = anyPairKeyDown ? State::Spoiled : State::Idle;
}

}  // namespace ostrel::capture
