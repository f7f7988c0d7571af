#pragma once

// The program's own message pairs (Russian, English) in UTF-8.
//
//   Message(Msg::NoConnection, kLangEnglish) == "Translation error - service unavailable"
//
// The product web site and the maker's notice are constants here too, so that the about box,
// the "Web site" menu item and the tray menu agree.

#include <string>
#include <string_view>

namespace ostrel {

enum class Msg {
    TranslateFrom,         // window title prefix after a translation, then the language name
    Autodetect,            // automatic-detection item of the source picker
    BalloonTitle,          // title of most balloons
    AlreadyRunning,        // second start; followed by " " and the hotkey pair
    NoTextTitle,           // balloon title when there is no text
    NoTextBody,            // balloon text when there is no text
    NoConnection,          // balloon text without a connection
    SpeechNoSource,        // speech error 1
    SpeechUnavailable,     // speech error 2
    SpeechMismatch,        // speech error 3; followed by the language name
    AboutHead,             // followed by the version text
    MakerNotice,           // the block at the end of the about text
    Placeholder,           // placeholder of the source field
    SiteAddress,           // the product web site
    TrayHintLine,          // tray hint line (begins with two blanks, holds CR LF)
    WindowTitlePrefix,     // "Ostrel v."
    AutorunFailed,         // balloon when the autostart entry can't be changed; then the reason
    SingleInstanceFailed,  // notification when the program can't start; then the reason
    SpeechNoOutput,        // speech error 4: no sound output when listening starts
    SpeechOutputLost,      // speech error 5: the sound output went away while speaking
    SpeechNotDetected,     // listening to an automatic source before a translation detected it
    TextCut,               // a selection over the window's bound; "%1" is the bound
    DesktopShortcutKeys,   // in place of the hotkey pair where the chord can't work (Wayland)
};

// The text of a message in an interface language (1 Russian, 2 English); any other value
// gives the Russian text.
std::string_view Message(Msg id, int language);

inline constexpr std::string_view kSiteAddress = "https://ostrel.example.org/";
inline constexpr std::string_view kSiteHost = "ostrel.example.org";
inline constexpr std::string_view kMakerAddress = "https://example.org/ostrel-makers/";

}  // namespace ostrel
