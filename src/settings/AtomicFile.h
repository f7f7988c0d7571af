#pragma once

#include <sys/types.h>

#include <chrono>
#include <optional>
#include <string>
#include <string_view>

// Small file primitives for per-user files that several processes may rewrite at once.
namespace ostrel::settings {

struct BoundedRead {
    enum class Status {
        kOk,
        kMissing,   // no such file
        kTooLarge,  // a regular file over the bound: its content is not taken
        kError,     // not a regular file, or the read failed
    };
    Status status = Status::kError;
    std::string bytes;
    mode_t mode = 0;  // permission bits of the file read
};

// Reads a regular file of at most maxBytes. Never blocks on a FIFO or device.
BoundedRead ReadBoundedFile(const std::string& path, size_t maxBytes);

// Replaces `path` with `bytes` so that readers see the old or the new content, never a mix:
// a temporary file in the same folder, written, flushed to disk, renamed over the target.
// keepMode: permission bits to give the result (an existing file's); without it a new file
// gets 0666 less the umask. On failure errno says why.
bool WriteFileAtomically(const std::string& path, std::string_view bytes,
                         std::optional<mode_t> keepMode = std::nullopt);

// Removes the temporary files that writers of `path` which are no longer running left behind
// (killed between creating and renaming them). Files of live writers are kept.
void RemoveStaleTemporaries(const std::string& path);

// Creates a folder and its missing parents (0700, as the XDG convention asks).
bool MakeDirectories(const std::string& path);

// Moves `path` aside to `path + suffix` (or `path + suffix + "-N"` when that exists), never
// replacing another file. Returns the new name, or "" when it could not be moved.
std::string MoveAside(const std::string& path, const std::string& suffix);

// An exclusive advisory lock (flock) on a lock file; released when the object goes.
// Acquire waits at most `timeout`, so a stuck process can't freeze the caller for good.
class FileLock {
  public:
    static FileLock Acquire(const std::string& lockPath, std::chrono::milliseconds timeout);
    FileLock(FileLock&& other) noexcept : fd_(other.fd_) { other.fd_ = -1; }
    FileLock& operator=(FileLock&&) = delete;
    FileLock(const FileLock&) = delete;
    ~FileLock();
    bool Held() const { return fd_ >= 0; }

  private:
    explicit FileLock(int fd) : fd_(fd) {}
    int fd_ = -1;
};

}  // namespace ostrel::settings
