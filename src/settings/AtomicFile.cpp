#include "settings/AtomicFile.h"

#include <dirent.h>
#include <fcntl.h>
#include <limits.h>
#include <signal.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <condition_variable>
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <mutex>
#include <system_error>
#include <thread>

namespace ostrel::settings {
namespace {

class Fd {
  public:
    explicit Fd(int fd) : fd_(fd) {}
    ~Fd() {
        if (fd_ >= 0) {
            ::close(fd_);
        }
    }
    Fd(const Fd&) = delete;
    Fd& operator=(const Fd&) = delete;
    int get() const { return fd_; }
    // Closes now, reporting the result (a delayed write error can show up here).
    bool Close() {
        const int fd = fd_;
        fd_ = -1;
        return ::close(fd) == 0;
    }

  private:
    int fd_;
};

bool WriteAll(int fd, std::string_view bytes) {
    while (!bytes.empty()) {
        const ssize_t n = ::write(fd, bytes.data(), bytes.size());
        if (n < 0) {
            if (errno == EINTR) {
                continue;
            }
            return false;
        }
        bytes.remove_prefix(static_cast<size_t>(n));
    }
    return true;
}

constexpr std::string_view kTempMark = ".tmp-";

// A name no other writer (thread or process) uses at the same moment; it starts with the
// writer's process id so that what a killed writer leaves can be told apart.
std::string TempNameFor(const std::string& path, unsigned attempt) {
    static std::atomic<unsigned> counter{0};
    return path + std::string(kTempMark) + std::to_string(::getpid()) + "-" +
           std::to_string(counter++) + "-" + std::to_string(attempt);
}

// The writer's process id from the part of a temporary name after the mark, 0 when the
// name is not one of ours.
pid_t WriterOf(std::string_view rest) {
    const size_t dash = rest.find('-');
    if (dash == 0 || dash == std::string_view::npos || dash > 10) {
        return 0;
    }
    pid_t pid = 0;
    for (const char c : rest.substr(0, dash)) {
        if (c < '0' || c > '9') {
            return 0;
        }
        pid = pid * 10 + (c - '0');
    }
    return pid;
}

// The file a chain of symbolic links ends at, even when that file does not exist yet.
std::string FollowLinks(std::string path) {
    for (int depth = 0; depth < 16; ++depth) {
        char buffer[PATH_MAX];
        const ssize_t n = ::readlink(path.c_str(), buffer, sizeof buffer);
        if (n <= 0 || static_cast<size_t>(n) >= sizeof buffer) {
            return path;
        }
        std::string link(buffer, static_cast<size_t>(n));
        if (link.front() != '/') {
            const size_t slash = path.find_last_of('/');
            link = (slash == std::string::npos ? "" : path.substr(0, slash + 1)) + link;
        }
        path = std::move(link);
    }
    return path;
}

}  // namespace

BoundedRead ReadBoundedFile(const std::string& path, size_t maxBytes) {
    BoundedRead result;
    // O_NONBLOCK: opening a FIFO planted at the path must not hang the caller.
    const int raw = ::open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK | O_NOCTTY);
    if (raw < 0) {
        result.status =
            errno == ENOENT ? BoundedRead::Status::kMissing : BoundedRead::Status::kError;
        return result;
    }
    Fd fd(raw);
    struct stat st {};
    if (::fstat(fd.get(), &st) != 0 || !S_ISREG(st.st_mode)) {
        return result;
    }
    result.mode = st.st_mode & 07777;
    // Read one byte past the bound, so a file that grew after fstat is still caught.
    std::string bytes;
    char buffer[65536];
    while (bytes.size() <= maxBytes) {
        const ssize_t n = ::read(fd.get(), buffer, sizeof buffer);
        if (n < 0) {
            if (errno == EINTR) {
                continue;
            }
            return result;
        }
        if (n == 0) {
            break;
        }
        bytes.append(buffer, static_cast<size_t>(n));
    }
    if (bytes.size() > maxBytes) {
        result.status = BoundedRead::Status::kTooLarge;
        return result;
    }
    result.status = BoundedRead::Status::kOk;
    result.bytes = std::move(bytes);
    return result;
}

bool WriteFileAtomically(const std::string& path, std::string_view bytes,
                         std::optional<mode_t> keepMode) {
    // A symlinked file (dotfiles kept elsewhere) is replaced at its target, so the link stays.
    const std::string target = FollowLinks(path);
    std::string temp;
    int raw = -1;
    for (unsigned attempt = 0; attempt < 100 && raw < 0; ++attempt) {
        temp = TempNameFor(target, attempt);
        raw = ::open(temp.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC | O_NOFOLLOW, 0666);
        if (raw < 0 && errno != EEXIST) {
            return false;
        }
    }
    if (raw < 0) {
        return false;
    }
    Fd fd(raw);
    const bool ok = (!keepMode || ::fchmod(fd.get(), *keepMode) == 0) &&
                    WriteAll(fd.get(), bytes) && ::fsync(fd.get()) == 0 && fd.Close() &&
                    ::rename(temp.c_str(), target.c_str()) == 0;
    // No fsync of the folder after the rename: a crash then keeps the old file or the new
    // one, both whole, and settings need no more than that.
    if (!ok) {
        const int error = errno;  // the caller may tell the user why
        ::unlink(temp.c_str());
        errno = error;
        return false;
    }
    return true;
}

void RemoveStaleTemporaries(const std::string& path) {
    const std::string target = FollowLinks(path);
    const size_t slash = target.find_last_of('/');
    const std::string folder = slash == std::string::npos ? "." : target.substr(0, slash + 1);
    const std::string prefix =
        (slash == std::string::npos ? target : target.substr(slash + 1)) + std::string(kTempMark);
    DIR* dir = ::opendir(folder.c_str());
    if (dir == nullptr) {
        return;
    }
    while (const dirent* entry = ::readdir(dir)) {
        const std::string_view name = entry->d_name;
        if (!name.starts_with(prefix)) {
            continue;
        }
        const pid_t writer = WriterOf(name.substr(prefix.size()));
        // Only a writer that is gone for certain: a process of another user answers EPERM.
        if (writer <= 0 || writer == ::getpid() || ::kill(writer, 0) == 0 || errno != ESRCH) {
            continue;
        }
        struct stat st {};
        if (::fstatat(::dirfd(dir), entry->d_name, &st, AT_SYMLINK_NOFOLLOW) == 0 &&
            S_ISREG(st.st_mode)) {
            ::unlinkat(::dirfd(dir), entry->d_name, 0);
        }
    }
    ::closedir(dir);
}

bool MakeDirectories(const std::string& path) {
    if (path.empty()) {
        return false;
    }
    for (size_t pos = 1; pos <= path.size(); ++pos) {
        if (pos != path.size() && path[pos] != '/') {
            continue;
        }
        const std::string prefix = path.substr(0, pos);
        if (::mkdir(prefix.c_str(), 0700) != 0 && errno != EEXIST) {
            return false;
        }
    }
    struct stat st {};
    if (::stat(path.c_str(), &st) != 0) {
        return false;
    }
    if (!S_ISDIR(st.st_mode)) {
        errno = ENOTDIR;
        return false;
    }
    return true;
}

std::string MoveAside(const std::string& path, const std::string& suffix) {
    for (int n = 0; n < 1000; ++n) {
        std::string target = path + suffix;
        if (n > 0) {
            target += '-';
            target += std::to_string(n);
        }
        if (::renameat2(AT_FDCWD, path.c_str(), AT_FDCWD, target.c_str(), RENAME_NOREPLACE) == 0) {
            return target;
        }
        if (errno == EEXIST) {
            continue;
        }
        if (errno != EINVAL && errno != ENOSYS) {
            return "";
        }
        // A file system without no-replace renames: a hard link fails just as safely.
        if (::link(path.c_str(), target.c_str()) == 0) {
            ::unlink(path.c_str());
            return target;
        }
        if (errno != EEXIST) {
            return "";
        }
    }
    return "";
}

namespace {

// A blocking flock waited for on a helper thread, so the caller can give up at its deadline.
// Blocking, rather than polling, lets the kernel hand the lock over when it is released: a
// poller only wins when it happens to look in the short gap between two writes of a busy
// writer, and under load it could starve for the whole bound. A waiter that was given up on
// takes the lock whenever it comes and lets it go at once.
struct LockWait {
    std::mutex mutex;
    std::condition_variable changed;
    bool finished = false;
    bool locked = false;
    bool abandoned = false;
};

}  // namespace

FileLock FileLock::Acquire(const std::string& lockPath, std::chrono::milliseconds timeout) {
    const int fd = ::open(lockPath.c_str(), O_RDWR | O_CREAT | O_CLOEXEC | O_NOFOLLOW, 0600);
    if (fd < 0) {
        return FileLock(-1);
    }
    if (::flock(fd, LOCK_EX | LOCK_NB) == 0) {
        return FileLock(fd);
    }
    if (errno != EWOULDBLOCK && errno != EINTR) {
        ::close(fd);
        return FileLock(-1);
    }
    auto wait = std::make_shared<LockWait>();
    try {
        std::thread([wait, fd] {
            int result;
            do {
                result = ::flock(fd, LOCK_EX);
            } while (result != 0 && errno == EINTR);
            const std::lock_guard<std::mutex> guard(wait->mutex);
            if (wait->abandoned || result != 0) {
                ::close(fd);
            }
            wait->finished = true;
            wait->locked = result == 0;
            wait->changed.notify_all();
        }).detach();
    } catch (const std::system_error&) {
        ::close(fd);
        return FileLock(-1);
    }
    std::unique_lock<std::mutex> guard(wait->mutex);
    if (!wait->changed.wait_for(guard, timeout, [&] { return wait->finished; })) {
        wait->abandoned = true;
        return FileLock(-1);
    }
    return FileLock(wait->locked ? fd : -1);
}

FileLock::~FileLock() {
    if (fd_ >= 0) {
        ::close(fd_);
    }
}

}  // namespace ostrel::settings
