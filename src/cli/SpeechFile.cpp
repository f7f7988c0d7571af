#include "cli/SpeechFile.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <climits>
#include <cstdlib>
#include <cstring>
#include <ostream>
#include <random>

namespace ostrel::cli {
namespace {

// Tries at names that someone else already holds before giving up.
constexpr int kNameAttempts = 100;
// Room left in a file name for the dot, the random part and ".part".
constexpr std::size_t kMaxBaseInName = NAME_MAX - 32;

std::string Reason(const std::string& path, int error) {
    return "cannot write " + path + ": " + std::strerror(error);
}

std::string TooLong(std::size_t maxBytes) {
    return "the speech is longer than " + std::to_string(maxBytes >> 20) + " MiB";
}

std::string Folder(const std::string& path) {
    const auto slash = path.rfind('/');
    if (slash == std::string::npos) {
        return ".";
    }
    return slash == 0 ? "/" : path.substr(0, slash);
}

std::string BaseName(const std::string& path) {
    const auto slash = path.rfind('/');
    return slash == std::string::npos ? path : path.substr(slash + 1);
}

std::string RandomPart() {
    static constexpr char kHex[] = "0123456789abcdef";
    std::random_device device;
    std::string part;
    for (int i = 0; i < 4; ++i) {
        const unsigned value = device();
        for (int shift = 0; shift < 32; shift += 8) {
            part.push_back(kHex[(value >> shift) & 0x0F]);
            part.push_back(kHex[(value >> (shift + 4)) & 0x0F]);
        }
    }
    return part;
}

bool WriteAll(int fd, const char* data, std::size_t size) {
    while (size > 0) {
        const ssize_t n = ::write(fd, data, size);
        if (n < 0) {
            if (errno == EINTR) {
                continue;
            }
            return false;
        }
        data += n;
        size -= static_cast<std::size_t>(n);
    }
    return true;
}

}  // namespace

SpeechFile::SpeechFile(std::string path, std::size_t maxBytes)
    : path_(std::move(path)), maxBytes_(maxBytes) {}

SpeechFile::~SpeechFile() {
    if (fd_ >= 0) {
        ::close(fd_);
    }
    if (!temporary_.empty()) {
        ::unlink(temporary_.c_str());
    }
}

bool SpeechFile::Open(std::string& error) {
    struct stat entry {};
    if (::lstat(path_.c_str(), &entry) != 0) {
        if (errno != ENOENT) {
            error = Reason(path_, errno);
            return false;
        }
        return OpenTemporary(path_, error);
    }
    std::string target = path_;
    struct stat file = entry;
    if (S_ISLNK(entry.st_mode)) {
        // The link stays; what it points to is written.
        char* real = ::realpath(path_.c_str(), nullptr);
        if (real == nullptr || ::stat(real, &file) != 0) {
            error = Reason(path_, errno);
            std::free(real);
            return false;
        }
        target = real;
        std::free(real);
    }
    if (S_ISDIR(file.st_mode)) {
        error = Reason(path_, EISDIR);
        return false;
    }
    if (!S_ISREG(file.st_mode)) {
        // A FIFO, a terminal or a device is what the user asked to write to: written as it
        // is, never replaced by a file.
        fd_ = ::open(target.c_str(), O_WRONLY | O_NOCTTY | O_CLOEXEC);
        if (fd_ < 0) {
            error = Reason(path_, errno);
            return false;
        }
        return true;
    }
    // A file the user may not write stays as it is, as cp leaves it.
    if (::faccessat(AT_FDCWD, target.c_str(), W_OK, AT_EACCESS) != 0) {
        error = Reason(path_, errno);
        return false;
    }
    if (!OpenTemporary(target, error)) {
        return false;
    }
    // The new file takes the place of the old one with its owner and mode.
    const bool owned = ::fchown(fd_, file.st_uid, file.st_gid) == 0;
    ::fchmod(fd_, file.st_mode & (owned ? 07777 : 0777));
    return true;
}

bool SpeechFile::OpenTemporary(const std::string& target, std::string& error) {
    const std::string prefix =
        Folder(target) + "/." + BaseName(target).substr(0, kMaxBaseInName) + ".";
    for (int attempt = 0; attempt < kNameAttempts; ++attempt) {
        const std::string name = prefix + RandomPart() + ".part";
        // Exclusive and not through a link: a name planted by someone else is never used.
        fd_ = ::open(name.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0666);
        if (fd_ >= 0) {
            temporary_ = name;
            target_ = target;
            return true;
        }
        if (errno != EEXIST) {
            break;
        }
    }
    error = Reason(path_, errno);
    return false;
}

bool SpeechFile::Write(std::string_view bytes, std::string& error) {
    if (fd_ < 0) {
        error = Reason(path_, EBADF);
        return false;
    }
    if (bytes.size() > maxBytes_ - written_) {
        error = TooLong(maxBytes_);
        return false;
    }
    if (!WriteAll(fd_, bytes.data(), bytes.size())) {
        error = Reason(path_, errno);
        return false;
    }
    written_ += bytes.size();
    return true;
}

bool SpeechFile::Commit(std::string& error) {
    if (fd_ < 0) {
        error = Reason(path_, EBADF);
        return false;
    }
    // On the disk before the name changes, so a crash leaves the old file or the new one.
    if (!temporary_.empty() && ::fsync(fd_) != 0) {
        error = Reason(path_, errno);
        return false;
    }
    const int closed = ::close(fd_);
    fd_ = -1;
    if (closed != 0) {
        error = Reason(path_, errno);
        return false;
    }
    if (temporary_.empty()) {
        return true;
    }
    if (::rename(temporary_.c_str(), target_.c_str()) != 0) {
        error = Reason(path_, errno);
        return false;
    }
    temporary_.clear();
    return true;
}

bool WriteToStream(std::ostream& out, std::string_view bytes, std::size_t& written,
                   std::size_t maxBytes, std::string& error) {
    if (bytes.size() > maxBytes - written) {
        error = TooLong(maxBytes);
        return false;
    }
    out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
    out.flush();
    if (!out) {
        error = "cannot write to standard output";
        return false;
    }
    written += bytes.size();
    return true;
}

}  // namespace ostrel::cli
