#pragma once

#include "platform/KeyWatch.h"

namespace ostrel::capture {

enum class HotKeyAction {
    None,       // nothing to do at this poll
    Translate,  // the chord was released: post the translate request
    Dropped,    // the chord was released while a translation ran or the settings were open,
                // or another key was pressed during it
};

// The chord detector. Polls see the down state of the two keys; presses arrive as they
// happen, also between polls. The chord fires when both keys have been seen down together
// at one poll and both are up at a later one, unless any other key or button was pressed
// from the moment the first of the two went down: then it is someone else's shortcut
// (Ctrl+Alt+T, Ctrl+Alt+Right ...) and is dropped.
//
//   Idle    --pair key pressed / a poll sees one down-->  Held
//   Held    --a poll sees both down-->                    Armed
//   Held    --a poll sees both up-->                      Idle
//   Armed   --a poll sees both up-->                      Idle, Translate (Dropped when busy
//                                                         or the settings window shows)
//   Held, Armed --another key pressed-->                  Spoiled
//   Spoiled --a poll sees both up-->                      Idle (Dropped if it was armed)
class HotKeyMachine {
  public:
    enum class State { Idle, Held, Armed, Spoiled };

    void Press(KeyPressKind press);
    HotKeyAction Poll(bool key1Down, bool key2Down, bool transBusy, bool settingsVisible);
    // Forgets what was going on: the key state of a moment that doesn't count. A key still
    // down then spoils whatever chord it would be part of.
    void Discard(bool anyPairKeyDown);

    State Current() const { return state_; }
    bool Armed() const { return state_ == State::Armed; }
    // Polls are needed while one of the keys is (or may be) down.
    bool Watching() const { return state_ != State::Idle; }

  private:
    State state_ = State::Idle;
    bool spoiledArmed_ = false;  // the spoiled chord had been armed
};

}  // namespace ostrel::capture
