/*
 * Finds or creates the per-user private folder and carries fixed-size window messages over a Unix
 * datagram socket inside it. PostToWindowClass and UserSocketServer::Open both build the address
 * with SocketAddress, so sender and receiver meet at dir/windowClass. A message travels as 24
 * bytes: a 4-byte tag, then little-endian fields. Receive accepts a datagram only when the
 * kernel-supplied sender user is this user and DecodeWindowMessage accepts its size, tag and
 * message number.
 */
#include "platform/linux/UserSocket.h"

#include <fcntl.h>
#include <pwd.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/time.h>
#include <sys/un.h>
#include <unistd.h>
#include <cerrno>
#include <cstdlib>
#include <cstring>

namespace ostrel {
namespace {

constexpr unsigned char kTag[4] = {'O', 's', 't', '1'};

void SetWhy(std::string* why, const std::string& text) {
    if (why != nullptr)
        *why = text;
}

// The folder must be ours alone: a real folder, owned by us, closed to group and others.
bool IsPrivateFolder(const std::string& path, std::string* why) {
    // lstat does not follow a symbolic link, so a link placed under the folder's name is seen as
    // not a folder and refused.
    struct stat st {};
    if (lstat(path.c_str(), &st) != 0) {
        SetWhy(why, path + ": " + std::strerror(errno));
        return false;
    }
    if (!S_ISDIR(st.st_mode)) {
        SetWhy(why, path + " is not a folder");
        return false;
    }
    if (st.st_uid != getuid()) {
        SetWhy(why, path + " belongs to another user");
        return false;
    }
    // 077 covers every group and other permission bit; for example, mode 0755 leaves 055 and is
    // refused, while 0700 leaves 0.
    if ((st.st_mode & 077) != 0) {
        SetWhy(why, path + " is open to other users");
        return false;
    }
    return true;
}

bool SocketAddress(const std::string& windowClass, sockaddr_un& addr, std::string& path,
                   std::string* why) {
    const std::string dir = PrivateUserDir(why);
    if (dir.empty())
        return false;
    path = dir + "/" + windowClass;
    // sun_path must also hold the terminating zero, hence >=; the memcpy below copies that zero
    // too.
    if (path.size() >= sizeof(addr.sun_path)) {
        SetWhy(why, "socket path too long: " + path);
        return false;
    }
    std::memset(&addr, 0, sizeof addr);
    addr.sun_family = AF_UNIX;
    std::memcpy(addr.sun_path, path.c_str(), path.size() + 1);
    return true;
}

// Writes the least significant byte first, whatever the host byte order; for example, PutU32(p,
// 0x01020304) writes 04 03 02 01.
void PutU32(unsigned char* p, std::uint32_t v) {
    for (int i = 0; i < 4; ++i)
        p[i] = static_cast<unsigned char>(v >> (8 * i));
}
void PutU64(unsigned char* p, std::uint64_t v) {
    for (int i = 0; i < 8; ++i)
        p[i] = static_cast<unsigned char>(v >> (8 * i));
}
std::uint32_t GetU32(const unsigned char* p) {
    std::uint32_t v = 0;
    for (int i = 3; i >= 0; --i)
        v = (v << 8) | p[i];
    return v;
}
std::uint64_t GetU64(const unsigned char* p) {
    std::uint64_t v = 0;
    for (int i = 7; i >= 0; --i)
        v = (v << 8) | p[i];
    return v;
}

// $XDG_CACHE_HOME, or the .cache folder of the user's home; "" when there is no home.
std::string CacheHome() {
    const char* cache = std::getenv("XDG_CACHE_HOME");
    // Only absolute paths count; a relative or empty value falls through to HOME, then to the
    // password entry.
    if (cache != nullptr && cache[0] == '/')
        return cache;
    const char* home = std::getenv("HOME");
    if (home != nullptr && home[0] == '/')
        return std::string(home) + "/.cache";
    const passwd* entry = getpwuid(getuid());
    if (entry != nullptr && entry->pw_dir != nullptr && entry->pw_dir[0] == '/')
        return std::string(entry->pw_dir) + "/.cache";
    return "";
}

// Creates a folder and its missing parents, each 0700 (the XDG convention for new ones).
bool MakeFolders(const std::string& path, std::string* why) {
    // The search starts at index 1, so the leading slash does not yield an empty prefix;
    // /home/u/.cache/ostrel/run creates /home, /home/u and so on, and finally the whole path once
    // find returns npos.
    for (std::size_t end = path.find('/', 1);; end = path.find('/', end + 1)) {
        const std::string prefix = path.substr(0, end);
        // An existing folder (EEXIST) is accepted here; whether the last one is really ours is
        // checked afterwards by IsPrivateFolder.
        if (mkdir(prefix.c_str(), 0700) != 0 && errno != EEXIST) {
            SetWhy(why, prefix + ": " + std::strerror(errno));
            return false;
        }
        if (end == std::string::npos)
            return true;
    }
}

}  // namespace

std::string PrivateUserDir(std::string* why) {
    std::string dir;
    const char* runtime = std::getenv("XDG_RUNTIME_DIR");
    if (runtime != nullptr && runtime[0] == '/') {
        dir = std::string(runtime) + "/ostrel";
        // mkdir creates only the last level, so a missing runtime folder makes this fail with its
        // own error.
        if (mkdir(dir.c_str(), 0700) != 0 && errno != EEXIST) {
            SetWhy(why, dir + ": " + std::strerror(errno));
            return "";
        }
    } else {
        // A shared folder such as /tmp would let another user create our folder first and
        // keep the program from ever starting.
        const std::string cache = CacheHome();
        if (cache.empty()) {
            SetWhy(why, "no home folder to keep the instance lock in");
            return "";
        }
        dir = cache + "/ostrel/run";
        if (!MakeFolders(dir, why))
            return "";
    }
    // The check runs on both paths, also when the folder already existed, so a pre-existing link
    // or foreign folder is refused.
    if (!IsPrivateFolder(dir, why))
        return "";
    return dir;
}

void EncodeWindowMessage(const WindowMessage& message,
                         unsigned char (&out)[kWindowMessageWireSize]) {
    // Layout: bytes 0-3 tag, 4-7 message, 8-15 wParam, 16-23 lParam, which fills
    // kWindowMessageWireSize exactly.
    std::memcpy(out, kTag, 4);
    PutU32(out + 4, message.message);
    PutU64(out + 8, message.wParam);
    PutU64(out + 16, static_cast<std::uint64_t>(message.lParam));
}

std::optional<WindowMessage> DecodeWindowMessage(const unsigned char* data, std::size_t size) {
    if (data == nullptr || size != kWindowMessageWireSize)
        return std::nullopt;
    if (std::memcmp(data, kTag, 4) != 0)
        return std::nullopt;
    WindowMessage m;
    m.message = GetU32(data + 4);
    // Only the program's own message numbers pass, so a well-formed datagram still cannot deliver
    // just any message number.
    if (!IsOwnWindowMessage(m.message))
        return std::nullopt;
    m.wParam = GetU64(data + 8);
    m.lParam = static_cast<std::int64_t>(GetU64(data + 16));
    return m;
}

bool PostToWindowClass(const std::string& windowClass, const WindowMessage& message,
                       std::string* why, std::chrono::milliseconds wait) {
    sockaddr_un addr{};
    std::string path;
    if (!SocketAddress(windowClass, addr, path, why))
        return false;
    const int fd = socket(AF_UNIX, SOCK_DGRAM | SOCK_CLOEXEC, 0);
    if (fd < 0) {
        SetWhy(why, std::string("socket: ") + std::strerror(errno));
        return false;
    }
    // A busy window drains its queue soon: the kernel wakes the sender when there is room.
    int flags = MSG_NOSIGNAL;
    if (wait.count() > 0) {
        // For example, a wait of 1500 ms gives a send timeout of 1 s and 500000 µs.
        const timeval bound{static_cast<time_t>(wait.count() / 1000),
                            static_cast<suseconds_t>(wait.count() % 1000 * 1000)};
        setsockopt(fd, SOL_SOCKET, SO_SNDTIMEO, &bound, sizeof bound);
    } else {
        // With no wait, a full receive queue makes sendto fail at once with EAGAIN instead of
        // blocking.
        flags |= MSG_DONTWAIT;
    }
    unsigned char wire[kWindowMessageWireSize];
    EncodeWindowMessage(message, wire);
    ssize_t sent = -1;
    do {
        sent = sendto(fd, wire, sizeof wire, flags, reinterpret_cast<const sockaddr*>(&addr),
                      sizeof addr);
    } while (sent < 0 && errno == EINTR);
    const int error = errno;
    close(fd);
    if (sent != static_cast<ssize_t>(sizeof wire)) {
        // ENOENT means there is no socket file, and ECONNREFUSED means a socket file nobody is
        // bound to; both mean no instance listens.
        SetWhy(why, (error == ENOENT || error == ECONNREFUSED)
                        ? std::string("no running instance")
                        : path + ": " + std::strerror(error));
        return false;
    }
    return true;
}

UserSocketServer::~UserSocketServer() {
    if (fd_ >= 0) {
        close(fd_);
        // Removing the socket file makes a later sender get "no running instance" instead of
        // reaching a dead path.
        unlink(path_.c_str());
    }
}

bool UserSocketServer::Open(const std::string& windowClass, std::string* why) {
    if (fd_ >= 0)
        return true;
    sockaddr_un addr{};
    if (!SocketAddress(windowClass, addr, path_, why))
        return false;
    const int fd = socket(AF_UNIX, SOCK_DGRAM | SOCK_CLOEXEC | SOCK_NONBLOCK, 0);
    if (fd < 0) {
        SetWhy(why, std::string("socket: ") + std::strerror(errno));
        return false;
    }
    // The kernel then stamps every datagram with its sender's user, which Receive checks.
    const int on = 1;
    setsockopt(fd, SOL_SOCKET, SO_PASSCRED, &on, sizeof on);
    // bind fails with EADDRINUSE when a file already sits at the path, so a leftover socket is
    // removed first.
    unlink(path_.c_str());
    if (bind(fd, reinterpret_cast<const sockaddr*>(&addr), sizeof addr) != 0) {
        SetWhy(why, path_ + ": " + std::strerror(errno));
        close(fd);
        return false;
    }
    chmod(path_.c_str(), 0600);
    fd_ = fd;
    return true;
}

bool UserSocketServer::Pending() const {
    if (fd_ < 0)
        return false;
    unsigned char probe = 0;
    // Returns 0 or 1 when a datagram is queued, even an empty one, and -1 with EAGAIN when none
    // is.
    return recv(fd_, &probe, 1, MSG_PEEK | MSG_DONTWAIT) >= 0;
}

std::optional<WindowMessage> UserSocketServer::Receive() {
    if (fd_ < 0)
        return std::nullopt;
    // One byte more than a message, so an oversized datagram is seen as such.
    unsigned char buffer[kWindowMessageWireSize + 1];
    iovec iov{buffer, sizeof buffer};
    // Space for exactly one ucred control message, aligned as CMSG_FIRSTHDR requires.
    alignas(cmsghdr) unsigned char control[CMSG_SPACE(sizeof(ucred))];
    msghdr msg{};
    msg.msg_iov = &iov;
    msg.msg_iovlen = 1;
    msg.msg_control = control;
    msg.msg_controllen = sizeof control;
    const ssize_t got = recvmsg(fd_, &msg, MSG_DONTWAIT);
    if (got < 0)
        return std::nullopt;
    // MSG_TRUNC marks a datagram longer than the buffer, so over 24 bytes; MSG_CTRUNC means
    // control data, possibly the credentials, was cut.
    if ((msg.msg_flags & (MSG_TRUNC | MSG_CTRUNC)) != 0)
        return std::nullopt;
    bool fromUs = false;
    for (cmsghdr* c = CMSG_FIRSTHDR(&msg); c != nullptr; c = CMSG_NXTHDR(&msg, c)) {
        if (c->cmsg_level == SOL_SOCKET && c->cmsg_type == SCM_CREDENTIALS &&
            c->cmsg_len == CMSG_LEN(sizeof(ucred))) {
            ucred cred{};
            std::memcpy(&cred, CMSG_DATA(c), sizeof cred);
            // SO_PASSCRED, set in Open, makes the kernel attach this message; a datagram that
            // arrives without it stays rejected.
            fromUs = cred.uid == getuid();
        }
    }
    if (!fromUs)
        return std::nullopt;
    // DecodeWindowMessage rejects any length other than 24, so short datagrams are dropped as
    // well.
    return DecodeWindowMessage(buffer, static_cast<std::size_t>(got));
}

}  // namespace ostrel
