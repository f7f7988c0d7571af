/*
 * Turns the compiled-in version into major.minor text and composes the window title, tray hint,
 * about text and already-running notice for one interface language. Each composition chains its
 * parts: the hint head extends the title, and the tray hint extends the hint head with the key
 * text. Only the key text differs between the hotkey and Wayland variants.
 */
#include "i18n/ComposedTexts.h"

#include "i18n/BuildVersion.h"
#include "i18n/KeyName.h"
#include "i18n/Messages.h"

namespace ostrel {

std::string FormatVersionText(std::optional<std::uint32_t> versionMostSignificant) {
    if (!versionMostSignificant) {
        return "0.0.0.0";
    }
    // The high half is major and the low half minor: 0x00020003 gives "2.3".
    return std::to_string(*versionMostSignificant >> 16) + "." +
           std::to_string(*versionMostSignificant & 0xFFFFu);
}

std::string GetVersionText() {
    // Both parts must fit in 16 bits, so the shift and OR below can't let major spill into minor.
    static_assert(OSTREL_BUILD_VERSION_MAJOR >= 0 && OSTREL_BUILD_VERSION_MAJOR <= 0xFFFF);
    static_assert(OSTREL_BUILD_VERSION_MINOR >= 0 && OSTREL_BUILD_VERSION_MINOR <= 0xFFFF);
    return FormatVersionText((std::uint32_t{OSTREL_BUILD_VERSION_MAJOR} << 16) |
                             std::uint32_t{OSTREL_BUILD_VERSION_MINOR});
}

namespace {

// `keys` follows the tray hint and the already-running message.
ComposedTexts Compose(int language, const std::string& keys, const std::string& versionText) {
    ComposedTexts texts;
    texts.versionText = versionText;
    texts.windowTitle = std::string(Message(Msg::WindowTitlePrefix, language)) + versionText;
    texts.hintHead = texts.windowTitle + std::string(Message(Msg::TrayHintLine, language));
    texts.aboutText = std::string(Message(Msg::AboutHead, language)) + versionText +
                      std::string(Message(Msg::MakerNotice, language));
    // The keys text begins with a space added by the callers, so it joins both messages directly.
    texts.trayHint = texts.hintHead + keys;
    texts.alreadyRunningText = std::string(Message(Msg::AlreadyRunning, language)) + keys;
    return texts;
}

}  // namespace

ComposedTexts ComposeTexts(int language, std::uint8_t hotKey1, std::uint8_t hotKey2,
                           const std::string& versionText) {
    // A hotkey pair yields " " + the pair as KeyPairText writes it.
    return Compose(language, " " + KeyPairText(hotKey1, hotKey2), versionText);
}

ComposedTexts ComposeWaylandTexts(int language, const std::string& versionText) {
    // On Wayland the localized desktop-shortcut message takes the place of the key pair.
    return Compose(language, " " + std::string(Message(Msg::DesktopShortcutKeys, language)),
                   versionText);
}

ComposedTexts ComposeWaylandTexts(int language) {
    return ComposeWaylandTexts(language, GetVersionText());
}

ComposedTexts ComposeTexts(int language, std::uint8_t hotKey1, std::uint8_t hotKey2) {
    // The overloads without a version text use the compiled-in version.
    return ComposeTexts(language, hotKey1, hotKey2, GetVersionText());
}

}  // namespace ostrel
