#pragma once

#include <optional>

#include "platform/Clipboard.h"

namespace ostrel {

// When this program's own windows (Qt) hold the clipboard, its content as formats; nothing
// otherwise. Qt answers other programs from the main thread only, so a capture, which blocks
// that thread, must take the content over before it asks the clipboard for it.
std::optional<ClipboardContent> QtOwnClipboardContent();

}  // namespace ostrel
