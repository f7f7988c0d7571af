/*
 * Runs a program with its input read from /dev/null, its error output written to /dev/null and its
 * standard output fed into a pipe. The pipe is read until end of file, the deadline or the byte
 * bound; the child is killed if it was stopped early, then reaped within the same deadline. The
 * result's flags tell which limit, if any, ended the run.
 */
#include "platform/linux/BoundedProcess.h"

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>

// Handed to posix_spawnp so the child inherits this process's environment.
extern char** environ;

namespace ostrel {
namespace {

// Destroys the spawn file actions on every return path of RunBounded.
class FileActions {
  public:
    FileActions() { posix_spawn_file_actions_init(&actions_); }
    ~FileActions() { posix_spawn_file_actions_destroy(&actions_); }
    FileActions(const FileActions&) = delete;
    FileActions& operator=(const FileActions&) = delete;
    posix_spawn_file_actions_t* get() { return &actions_; }

  private:
    posix_spawn_file_actions_t actions_;
};

}  // namespace

ProcessResult RunBounded(const std::vector<std::string>& argv, const ProcessLimits& limits) {
    ProcessResult result;
    if (argv.empty()) {
        return result;
    }
    int fds[2];
    // Both ends close on exec, so the child keeps only the copy dup2 places on descriptor 1;
    // otherwise an inherited write end would hold the pipe open and the parent would see no end of
    // file.
    if (pipe2(fds, O_CLOEXEC) != 0) {
        return result;
    }
    FileActions actions;
    posix_spawn_file_actions_addopen(actions.get(), 0, "/dev/null", O_RDONLY, 0);
    posix_spawn_file_actions_adddup2(actions.get(), fds[1], 1);
    posix_spawn_file_actions_addopen(actions.get(), 2, "/dev/null", O_WRONLY, 0);
    std::vector<char*> args;
    for (const std::string& arg : argv) {
        // posix_spawnp takes non-const pointers; the strings in argv outlive the call.
        args.push_back(const_cast<char*>(arg.c_str()));
    }
    args.push_back(nullptr);
    pid_t pid = 0;
    // posix_spawnp looks args[0] up in PATH.
    const int spawned = posix_spawnp(&pid, args[0], actions.get(), nullptr, args.data(), environ);
    // The parent's write end must be closed so that read returns 0 once the child closes its
    // standard output.
    close(fds[1]);
    if (spawned != 0) {
        close(fds[0]);
        return result;
    }
    result.started = true;

    // One deadline covers both reading the output and reaping the child.
    const auto deadline = std::chrono::steady_clock::now() + limits.timeout;
    char buffer[65536];
    bool eof = false;
    while (!eof) {
        const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(
            deadline - std::chrono::steady_clock::now());
        if (left.count() <= 0) {
            result.timedOut = true;
            break;
        }
        pollfd wait{fds[0], POLLIN, 0};
        // duration_cast truncates, so 1.9 ms left becomes 1; adding 1 ms lets poll outlast the
        // remaining time, and the next check then finds the deadline passed.
        const int ready = poll(&wait, 1, static_cast<int>(left.count()) + 1);
        if (ready < 0 && errno == EINTR) {
            continue;
        }
        if (ready <= 0) {
            continue;  // the deadline check above ends the loop
        }
        // poll also returns for a hang-up, and read then returns 0, which ends the loop as end of
        // file.
        const ssize_t got = read(fds[0], buffer, sizeof buffer);
        if (got < 0 && errno == EINTR) {
            continue;
        }
        if (got <= 0) {
            eof = true;
            break;
        }
        // output never exceeds maxOutputBytes, so room cannot wrap: with a bound of 10, 8 bytes
        // held and 5 read, 2 are kept and the run counts as truncated.
        const std::size_t room = limits.maxOutputBytes - result.output.size();
        result.output.append(buffer, std::min(room, static_cast<std::size_t>(got)));
        if (static_cast<std::size_t>(got) > room) {
            result.truncated = true;
            break;
        }
    }
    close(fds[0]);
    // After a time-out or truncation the child is killed at once and then waited for with a
    // blocking waitpid.
    if (!eof) {
        kill(pid, SIGKILL);
    }
    // After end of output the program is about to end; a stuck one is stopped at the deadline.
    int status = 0;
    while (true) {
        // After end of file the child is polled without blocking, once per millisecond, until it
        // exits or the deadline passes.
        const pid_t done = waitpid(pid, &status, eof ? WNOHANG : 0);
        if (done == pid || (done < 0 && errno != EINTR)) {
            break;
        }
        if (done == 0) {
            if (std::chrono::steady_clock::now() >= deadline) {
                result.timedOut = true;
                kill(pid, SIGKILL);
                // Clearing eof switches the next waitpid to a blocking one now that the child has
                // been killed.
                eof = false;  // now wait for it without WNOHANG
                continue;
            }
            usleep(1000);
        }
    }
    // A child that exits with status 0 after being cut at either limit still does not count as ok.
    result.exitedOk =
        !result.timedOut && !result.truncated && WIFEXITED(status) && WEXITSTATUS(status) == 0;
    return result;
}

}  // namespace ostrel
