// The hotkey settings at program start: the pair the watcher fires on is needed at once, the
// window that changes it only when the user asks for it (most sessions never do).
#include <exception>
#include <iostream>

#include "capture/HotKeyPair.h"
#include "i18n/KeyName.h"
#include "i18n/LangDispatcher.h"
#include "i18n/StringTables.h"
#include "platform/linux/X11KeyState.h"
#include "settings/uRegUtil.h"
#include "ui/SettingUnit.h"

namespace ostrel {
namespace {

// The setting that remembers the first-start balloon of a Wayland session was shown.
constexpr const char* kHintShownValue = "WaylandShortcutHint";

QString SettingText(const SettingFormLinks& links, const char* id) {
    const int language = links.dispatcher != nullptr ? links.dispatcher->ActiveLanguage() : 0;
    return QString::fromStdString(LookUpString(SettingFormStrings(), id, language));
}

// Once: the chord the user may know from X11 does nothing in a Wayland session, and nothing
// else would say so.
void TellOfWaylandShortcutOnce(const SettingFormLinks& links) {
    bool shown = false;
    RegReadBool(kHintShownValue, shown);
    if (shown || !links.notice)
        return;
    const bool viaTray = !links.trayAvailable || links.trayAvailable();
    links.notice(SettingText(links, viaTray ? "strWlFirstStart" : "strWlFirstStartNoTray")
                     .arg(QStringLiteral("\"%1\"").arg(
                         QString::fromStdString(links.wayland->command))));
    RegWriteBool(kHintShownValue, true);
}

}  // namespace

std::unique_ptr<KeyState> OpenSettingKeys(const SettingFormLinks& links) {
    try {
        return links.keys ? links.keys() : std::make_unique<X11KeyState>();
    } catch (const std::exception& error) {
        std::cerr << "ostrel: the keyboard can't be read: " << error.what() << "\n";
        return nullptr;
    }
}

void LoadHotKeySettings(const SettingFormLinks& links) {
    std::int32_t key1 = capture::kDefaultHotKey1;
    std::int32_t key2 = capture::kDefaultHotKey2;
    RegReadInteger("Key1", key1);
    RegReadInteger("Key2", key2);
    // A pair that can never fire (no key, out of range, one key twice, a key this keyboard
    // lacks) would leave the user without a chord and without knowing why. A Wayland session
    // has no keyboard to ask and no chord to fire; the pair is kept for an X11 session.
    const std::unique_ptr<KeyState> keys = links.wayland ? nullptr : OpenSettingKeys(links);
    const bool usable = capture::UsablePair(key1, key2, keys.get());
    if (!usable) {
        key1 = capture::kDefaultHotKey1;
        key2 = capture::kDefaultHotKey2;
    }
    links.hotKey1->store(static_cast<std::uint8_t>(key1));
    links.hotKey2->store(static_cast<std::uint8_t>(key2));
    if (links.updateStrings)
        links.updateStrings();
    if (!usable && links.notice) {
        links.notice(SettingText(links, "strStoredPairUnusable") + " " +
                     QString::fromStdString(KeyPairText(static_cast<std::uint8_t>(key1),
                                                        static_cast<std::uint8_t>(key2))));
    }
    if (links.wayland)
        TellOfWaylandShortcutOnce(links);
}

}  // namespace ostrel
