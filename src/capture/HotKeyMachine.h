#pragma once

namespace ostrel::capture {

enum class HotKeyAction {
    None,       // nothing to do at this poll
    Translate,  // the chord was released: post the translate request
    Dropped,    // the chord was released while a translation ran or the settings were open
};

// The chord detector, evaluated once per poll: it fires when both keys have been seen down
// together at one poll and both are up at a later one.
class HotKeyMachine {
  public:
    HotKeyAction Poll(bool key1Down, bool key2Down, bool transBusy, bool settingsVisible);
    bool Armed() const { return HotKeyArmed; }

  private:
    bool HotKeyArmed = false;
};

}  // namespace ostrel::capture
