#pragma once

#include <chrono>
#include <cstddef>
#include <cstdint>
#include <string>
#include <utility>
#include <vector>

namespace ostrel {

// One format of a clipboard's content: the format's name (an X target such as
// "UTF8_STRING", "text/html", "image/png") and its bytes.
struct ClipboardFormat {
    ClipboardFormat() = default;
    ClipboardFormat(std::string formatName, std::string bytes, std::string dataType = {},
                    int itemBits = 8)
        : name(std::move(formatName)),
          data(std::move(bytes)),
          type(std::move(dataType)),
          bits(itemBits) {}

    std::string name;
    std::string data;
    std::string type;  // the type the data came as, when it differs from the name
    int bits = 8;      // size of one item of the data: 8, 16 or 32 (32: 4 bytes each)
    bool operator==(const ClipboardFormat&) const = default;
};

struct ClipboardContent {
    std::vector<ClipboardFormat> formats;  // empty: the clipboard was empty
    std::vector<std::string> skipped;      // formats left out (too large or unreadable)
};

enum class Selection { Clipboard, Primary };

// The desktop clipboard, driven step by step by the capture. The implementation serves what
// Own() put there to other programs for as long as nobody else takes the clipboard.
class Clipboard {
  public:
    virtual ~Clipboard() = default;
    // Every format the clipboard offers now, each read in full; a format over maxFormatBytes
    // is left out and named in `skipped`.
    virtual ClipboardContent Save(std::size_t maxFormatBytes) = 0;
    // Leaves the clipboard without an owner (empty).
    virtual void Empty() = 0;
    // Makes this program the clipboard's owner, offering exactly these formats
    // (no formats: the same as Empty).
    virtual void Own(const ClipboardContent& content) = 0;
    // A counter that moves on every change of the clipboard's owner.
    virtual std::uint64_t OwnerChanges() = 0;
    // Waits until OwnerChanges() differs from `seen`, at most `timeout`; true when it did.
    virtual bool WaitOwnerChange(std::uint64_t seen, std::chrono::milliseconds timeout) = 0;
    // The text of the selection as UTF-8; empty when it holds no text.
    virtual std::string ReadText(Selection selection) = 0;
    // Asked once, before the program ends: what the program owns then must outlive it.
    virtual void KeepAfterEnd() {}
};

}  // namespace ostrel
