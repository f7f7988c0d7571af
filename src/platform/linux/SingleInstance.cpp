/*
 * Takes an exclusive, non-blocking flock on a per-user lock file inside PrivateUserDir and keeps
 * that descriptor open while the object lives, so the lock ends with the destructor or with the
 * process.
 */
#include "platform/linux/SingleInstance.h"

#include <fcntl.h>
#include <sys/file.h>
#include <unistd.h>
#include <cerrno>
#include <cstring>

#include "platform/linux/UserSocket.h"

namespace ostrel {

SingleInstanceLock::~SingleInstanceLock() {
    if (fd_ >= 0)
        close(fd_);
}

bool SingleInstanceLock::TryAcquire(std::string* why) {
    if (why != nullptr)
        why->clear();
    // A second call after success keeps the held descriptor instead of opening and locking the
    // file again.
    if (fd_ >= 0)
        return true;
    const std::string dir = PrivateUserDir(why);
    if (dir.empty())
        return false;
    const std::string path = dir + "/" + kInstanceLockName + ".lock";
    const int fd = open(path.c_str(), O_RDWR | O_CREAT | O_CLOEXEC | O_NOFOLLOW, 0600);
    if (fd < 0) {
        if (why != nullptr)
            *why = path + ": " + std::strerror(errno);
        return false;
    }
    // EWOULDBLOCK means another process holds the lock, so why stays empty; any other flock error
    // is reported.
    if (flock(fd, LOCK_EX | LOCK_NB) != 0) {
        if (why != nullptr && errno != EWOULDBLOCK)
            *why = path + ": " + std::strerror(errno);
        close(fd);
        return false;
    }
    fd_ = fd;
    return true;
}

}  // namespace ostrel
