#pragma once

#include <chrono>
#include <optional>
#include <string>

#include "platform/WindowMessage.h"

// How another process of the same user reaches the main window: a local datagram socket
// named after the window class, in a folder only the user can enter. A message crosses as
// one fixed-size datagram; anything else, and anything from another user, is dropped.
namespace ostrel {

inline constexpr char kMainWindowClass[] = "TOstrelMainForm";

// The user's private folder for the lock and the socket: $XDG_RUNTIME_DIR/ostrel, or without
// a runtime folder $XDG_CACHE_HOME/ostrel/run (~/.cache/ostrel/run), inside the user's home
// where no other user can plant it first. Created with mode 0700 when missing (missing parents
// too); a folder that is a symbolic link, is not a folder, belongs to someone else or is open
// to others is refused. Returns "" (and says why in *why) when no safe folder can be had.
std::string PrivateUserDir(std::string* why = nullptr);

// Sends one message to the window of the given class. False when no such window listens
// (no instance runs) or the folder is unsafe; *why gets a one-line reason. While the
// window's queue is full the send waits up to `wait` for room.
bool PostToWindowClass(const std::string& windowClass, const WindowMessage& message,
                       std::string* why = nullptr,
                       std::chrono::milliseconds wait = std::chrono::milliseconds(0));

// The receiving end, owned by the first instance.
class UserSocketServer {
  public:
    UserSocketServer() = default;
    ~UserSocketServer();
    UserSocketServer(const UserSocketServer&) = delete;
    UserSocketServer& operator=(const UserSocketServer&) = delete;

    // Binds the socket of the window class, replacing a stale one left by a process that
    // ended without removing it (the caller holds the single-instance lock).
    bool Open(const std::string& windowClass, std::string* why = nullptr);
    int Fd() const { return fd_; }
    // Reads one pending datagram without blocking; nullopt when none is pending or when it
    // was not a well-formed message from this user (then it was consumed and dropped).
    // Pending() tells the two apart.
    std::optional<WindowMessage> Receive();
    bool Pending() const;

  private:
    int fd_ = -1;
    std::string path_;
};

// The wire form of a message, exposed for tests: 4-byte tag, message, wParam, lParam.
inline constexpr std::size_t kWindowMessageWireSize = 24;
void EncodeWindowMessage(const WindowMessage& message,
                         unsigned char (&out)[kWindowMessageWireSize]);
std::optional<WindowMessage> DecodeWindowMessage(const unsigned char* data, std::size_t size);

}  // namespace ostrel
