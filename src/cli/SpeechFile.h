#pragma once

#include <cstddef>
#include <iosfwd>
#include <string>
#include <string_view>

// Where `ostrel speak --output` puts the speech, written piece by piece as the pieces
// arrive so that memory stays bounded:
//
//   SpeechFile file(path, kMaxSpeechFileBytes);
//   if (!file.Open(error)) ...;  for each piece: if (!file.Write(piece, error)) ...;
//   if (!file.Commit(error)) ...;   // or nothing: the destructor drops what was written
//
// A regular file (or a missing one) is written to a fresh temporary file beside it and
// renamed over it at the end, keeping the old file's mode; a read-only file is refused. A
// FIFO, a device or a link to one is written directly and never replaced. Nothing is
// opened through a link planted at a temporary name.
namespace ostrel::cli {

// The most that is written to one file: stated in the usage text.
inline constexpr std::size_t kMaxSpeechFileBytes = std::size_t{256} << 20;

class SpeechFile {
  public:
    SpeechFile(std::string path, std::size_t maxBytes);
    ~SpeechFile();  // removes the temporary file unless committed
    SpeechFile(const SpeechFile&) = delete;
    SpeechFile& operator=(const SpeechFile&) = delete;

    // false with a one-line reason in error.
    bool Open(std::string& error);
    bool Write(std::string_view bytes, std::string& error);
    bool Commit(std::string& error);

  private:
    bool OpenTemporary(const std::string& target, std::string& error);

    std::string path_;
    std::size_t maxBytes_;
    std::size_t written_ = 0;
    int fd_ = -1;
    std::string temporary_;  // empty when writing directly
    std::string target_;     // what the temporary file replaces
};

// Writes bytes to a stream that stands for standard output; false with a reason when the
// stream fails (a full disk, a closed pipe) or the total would pass maxBytes.
bool WriteToStream(std::ostream& out, std::string_view bytes, std::size_t& written,
                   std::size_t maxBytes, std::string& error);

}  // namespace ostrel::cli
