/*
 * Exercises the per-user run folder, the single-instance lock and the datagram socket that later
 * starts use to post window messages to the running instance. PrivateUserDir picks and checks the
 * folder: it must be 0700 and a real folder, and it falls back to the cache folder when no runtime
 * folder is set. SingleInstanceLock takes its lock there, UserSocketServer binds a socket named
 * after the window class in it, and PostToWindowClass sends encoded messages to that socket. Each
 * test runs in its own temporary runtime folder.
 */
#include <gtest/gtest.h>

#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <sys/wait.h>
#include <unistd.h>
#include <chrono>
#include <cstdlib>
#include <optional>
#include <string>
#include <thread>

#include "platform/linux/SingleInstance.h"
#include "platform/linux/UserSocket.h"
#include "support/FakeService.h"

namespace ostrel {
namespace {

// Every test gets its own runtime folder, so nothing touches the user's real one.
class UserFolderTest : public ::testing::Test {
  protected:
    // Made 0700 so the runtime folder is private to the user, as a real one is.
    void SetUp() override {
        setenv("XDG_RUNTIME_DIR", tmp_.Path().c_str(), 1);
        chmod(tmp_.Path().c_str(), 0700);
    }
    // The server's socket lives at <runtime>/ostrel/<window class>; SendRaw and the stale-socket
    // test address it by this path.
    std::string SocketPath() const { return tmp_.Path() + "/ostrel/" + kMainWindowClass; }

    // Sends raw bytes as one datagram to the window's socket, bypassing the encoder.
    void SendRaw(const void* data, std::size_t size) {
        // An unbound datagram socket is enough to send one datagram; it is closed again right
        // after.
        const int fd = socket(AF_UNIX, SOCK_DGRAM, 0);
        ASSERT_GE(fd, 0);
        sockaddr_un addr{};
        addr.sun_family = AF_UNIX;
        const std::string path = SocketPath();
        // sun_path was zeroed, so the copied path stays terminated as long as it is shorter than
        // sun_path.
        std::copy(path.begin(), path.end(), addr.sun_path);
        EXPECT_EQ(sendto(fd, data, size, 0, reinterpret_cast<sockaddr*>(&addr), sizeof addr),
                  static_cast<ssize_t>(size));
        close(fd);
    }

    test::TempDir tmp_;
};

// Losing the lock to another holder leaves why empty, unlike a real failure. Destroying the first
// lock frees it, so the next start becomes the first instance.
TEST_F(UserFolderTest, LockMakesOneFirstInstanceUntilReleased) {
    auto first = std::make_unique<SingleInstanceLock>();
    std::string why = "unset";
    ASSERT_TRUE(first->TryAcquire(&why));
    EXPECT_EQ(why, "");

    SingleInstanceLock second;
    why = "unset";
    EXPECT_FALSE(second.TryAcquire(&why));
    EXPECT_EQ(why, "") << "another instance running is not an error";

    first.reset();  // the holder ends: the next start is a first instance again
    EXPECT_TRUE(second.TryAcquire());
}

// chmod follows mkdir because the umask can clear bits of the mode mkdir gets. A 0755 ostrel
// folder makes the lock fail with a reason, and posting fails too, since it uses the same folder.
TEST_F(UserFolderTest, UnsafeFolderMakesASecondInstanceWithAReason) {
    const std::string dir = tmp_.Path() + "/ostrel";
    ASSERT_EQ(mkdir(dir.c_str(), 0755), 0);
    chmod(dir.c_str(), 0755);
    SingleInstanceLock lock;
    std::string why;
    EXPECT_FALSE(lock.TryAcquire(&why));
    EXPECT_NE(why.find("open to other users"), std::string::npos) << why;

    std::string postWhy;
    EXPECT_FALSE(PostToWindowClass(kMainWindowClass, {WM_SECONDINSTANCE, 0, 0}, &postWhy));
}

// The target is 0700, yet a link in place of the folder is still refused with "not a folder".
TEST_F(UserFolderTest, SymlinkedFolderIsRefused) {
    const std::string elsewhere = tmp_.Path() + "/elsewhere";
    ASSERT_EQ(mkdir(elsewhere.c_str(), 0700), 0);
    ASSERT_EQ(symlink(elsewhere.c_str(), (tmp_.Path() + "/ostrel").c_str()), 0);
    std::string why;
    EXPECT_EQ(PrivateUserDir(&why), "");
    EXPECT_NE(why.find("not a folder"), std::string::npos) << why;
}

// Sets an environment variable (or removes it, for nullptr) for one scope.
class ScopedEnv {
  public:
    // When the name was unset, old_ stays empty, so the destructor unsets it rather than setting
    // an empty value. Only the pointer to name is kept, so it must outlive the object; string
    // literals do here.
    ScopedEnv(const char* name, const char* value) : name_(name) {
        if (const char* old = std::getenv(name))
            old_ = old;
        if (value != nullptr)
            setenv(name, value, 1);
        else
            unsetenv(name);
    }
    ~ScopedEnv() {
        if (old_)
            setenv(name_, old_->c_str(), 1);
        else
            unsetenv(name_);
    }
    // Copying would restore the variable twice, from two destructors.
    ScopedEnv(const ScopedEnv&) = delete;
    ScopedEnv& operator=(const ScopedEnv&) = delete;

  private:
    const char* name_;
    std::optional<std::string> old_;
};

// The fallback used to be /tmp/ostrel-<uid>: another user who created it first kept the
// program from ever starting. The user's own home has no such door.
TEST_F(UserFolderTest, WithoutRuntimeDirTheFolderIsInTheUsersCache) {
    // An absolute XDG_CACHE_HOME gives cache/ostrel/run. When it is unset, or relative as in
    // "relative/cache", the path falls back to HOME/.cache/ostrel/run.
    const std::string cache = tmp_.Path() + "/cache";
    const std::string home = tmp_.Path() + "/home";
    const struct {
        const char* name;
        const char* cacheHome;
        std::string expected;
    } cases[] = {
        {"XDG_CACHE_HOME", cache.c_str(), cache + "/ostrel/run"},
        {"HOME", nullptr, home + "/.cache/ostrel/run"},
        {"relative XDG_CACHE_HOME", "relative/cache", home + "/.cache/ostrel/run"},
    };
    // These two outlive the loop, while cacheDir below is restored at the end of each row.
    ScopedEnv noRuntime("XDG_RUNTIME_DIR", nullptr);
    ScopedEnv homeDir("HOME", home.c_str());
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        ScopedEnv cacheDir("XDG_CACHE_HOME", c.cacheHome);
        std::string why;
        EXPECT_EQ(PrivateUserDir(&why), c.expected) << why;
        // Walks up from the expected folder to just below the temporary root: for
        // home/.cache/ostrel/run it checks run, ostrel, .cache and home. Every folder
        // PrivateUserDir created must be 0700.
        for (std::string dir = c.expected; dir.size() > tmp_.Path().size();
             dir = dir.substr(0, dir.rfind('/'))) {
            struct stat st {};
            ASSERT_EQ(lstat(dir.c_str(), &st), 0) << dir;
            EXPECT_EQ(st.st_mode & 0777, 0700u) << dir;
        }
        // The lock, the server and a post must all work in the fallback folder, not just its
        // creation.
        SingleInstanceLock lock;
        EXPECT_TRUE(lock.TryAcquire(&why)) << why;
        UserSocketServer server;
        ASSERT_TRUE(server.Open(kMainWindowClass, &why)) << why;
        EXPECT_TRUE(PostToWindowClass(kMainWindowClass, {WM_SECONDINSTANCE, 0, 0}, &why)) << why;
        EXPECT_TRUE(server.Receive().has_value());
    }

    // Planted open to others, the folder is refused with a reason rather than used.
    ScopedEnv cacheDir("XDG_CACHE_HOME", cache.c_str());
    // The run folder was left by the first row, so it exists before the chmod.
    ASSERT_EQ(chmod((cache + "/ostrel/run").c_str(), 0777), 0);
    std::string why;
    EXPECT_EQ(PrivateUserDir(&why), "");
    EXPECT_NE(why.find("open to other users"), std::string::npos) << why;
}

// The socket file must have no group or other bits.
TEST_F(UserFolderTest, MessagesCrossToTheServerIntact) {
    UserSocketServer server;
    ASSERT_TRUE(server.Open(kMainWindowClass));
    struct stat st {};
    ASSERT_EQ(stat(SocketPath().c_str(), &st), 0);
    EXPECT_EQ(st.st_mode & 077, 0u);

    // The values use high bits in wParam and both halves of lParam, so a narrowing or swapped
    // field would show up in the round trip.
    const WindowMessage sent[] = {
        {WM_SECONDINSTANCE, 0, 0},
        {WM_TRANSLATE, 1, 0},
        {WM_MOUSECLICK, 0xDEADBEEFCAFEull, (700ll << 16) + 1279},
    };
    for (const WindowMessage& m : sent)
        ASSERT_TRUE(PostToWindowClass(kMainWindowClass, m));
    for (const WindowMessage& m : sent) {
        const auto got = server.Receive();
        ASSERT_TRUE(got.has_value());
        EXPECT_EQ(got->message, m.message);
        EXPECT_EQ(got->wParam, m.wParam);
        EXPECT_EQ(got->lParam, m.lParam);
    }
    // Three posts give exactly three datagrams, and they arrive in the order sent.
    EXPECT_FALSE(server.Pending());
}

// For each malformed datagram, Pending shows it arrived and Receive drops it. The good message
// sent last must still come through, so a drop leaves the socket usable.
TEST_F(UserFolderTest, AnythingButAWellFormedMessageIsDropped) {
    UserSocketServer server;
    ASSERT_TRUE(server.Open(kMainWindowClass));
    unsigned char good[kWindowMessageWireSize];
    EncodeWindowMessage({WM_TRANSLATE, 2, 0}, good);

    unsigned char badTag[kWindowMessageWireSize];
    std::copy(std::begin(good), std::end(good), badTag);
    badTag[0] = 'X';
    unsigned char lowNumber[kWindowMessageWireSize];
    EncodeWindowMessage({1033, 0, 0}, lowNumber);
    unsigned char highNumber[kWindowMessageWireSize];
    EncodeWindowMessage({1037, 0, 0}, highNumber);
    // The good encoding followed by eight zero bytes, so only the length is wrong.
    unsigned char longer[kWindowMessageWireSize + 8] = {};
    std::copy(std::begin(good), std::end(good), longer);

    struct Case {
        const char* name;
        const void* data;
        std::size_t size;
    } cases[] = {
        {"empty", good, 0},
        {"short", good, kWindowMessageWireSize - 1},
        {"long", longer, sizeof longer},
        {"tag", badTag, sizeof badTag},
        {"below 1034", lowNumber, sizeof lowNumber},
        {"above 1036", highNumber, sizeof highNumber},
        {"text", "1036 0 0\n", 9},
    };
    for (const Case& c : cases) {
        SendRaw(c.data, c.size);
        ASSERT_TRUE(server.Pending()) << c.name;
        EXPECT_FALSE(server.Receive().has_value()) << c.name;
    }
    SendRaw(good, sizeof good);
    const auto got = server.Receive();
    ASSERT_TRUE(got.has_value());
    EXPECT_EQ(got->message, WM_TRANSLATE);
}

// With no server, the reason is exactly "no running instance". The server's destructor removes its
// socket file, so the same failure follows after it closes.
TEST_F(UserFolderTest, PostingWithoutAnInstanceFails) {
    std::string why;
    EXPECT_FALSE(PostToWindowClass(kMainWindowClass, {WM_TRANSLATE, 1, 0}, &why));
    EXPECT_EQ(why, "no running instance");

    {
        UserSocketServer server;
        ASSERT_TRUE(server.Open(kMainWindowClass));
    }
    EXPECT_FALSE(PostToWindowClass(kMainWindowClass, {WM_TRANSLATE, 1, 0}, &why))
        << "a closed server leaves no socket behind";
}

// A burst of starts can fill the window's queue; a sender used to give up at once.
TEST_F(UserFolderTest, AFullQueueIsWaitedOnWithinTheBound) {
    UserSocketServer server;
    ASSERT_TRUE(server.Open(kMainWindowClass));
    int queued = 0;
    while (queued < 100000 && PostToWindowClass(kMainWindowClass, {WM_TRANSLATE, 1, 0}))
        ++queued;
    ASSERT_GT(queued, 0);
    std::string why;
    ASSERT_FALSE(PostToWindowClass(kMainWindowClass, {WM_TRANSLATE, 1, 0}, &why));
    EXPECT_NE(why.find("temporarily unavailable"), std::string::npos) << why;

    // The receiver is busy for a moment, then takes one message.
    std::thread receiver([&server] {
        std::this_thread::sleep_for(std::chrono::milliseconds(100));
        server.Receive();
    });
    // With a 5000 ms bound the post waits until the receiver frees one slot after about 100 ms,
    // then succeeds.
    EXPECT_TRUE(PostToWindowClass(kMainWindowClass, {WM_SECONDINSTANCE, 0, 0}, &why,
                                  std::chrono::milliseconds(5000)))
        << why;
    receiver.join();

    // A queue that stays full fails after the bound, with the reason.
    EXPECT_FALSE(PostToWindowClass(kMainWindowClass, {WM_TRANSLATE, 1, 0}, &why,
                                   std::chrono::milliseconds(200)));
    EXPECT_NE(why.find("temporarily unavailable"), std::string::npos) << why;
}

TEST_F(UserFolderTest, AStaleSocketIsReplaced) {
    // Creates the run folder first, so bind has a place to create the socket file.
    const std::string dir = PrivateUserDir();
    ASSERT_FALSE(dir.empty());
    const int stale = socket(AF_UNIX, SOCK_DGRAM, 0);
    sockaddr_un addr{};
    addr.sun_family = AF_UNIX;
    const std::string path = SocketPath();
    std::copy(path.begin(), path.end(), addr.sun_path);
    // Binding creates the socket file, and close leaves it behind with no reader; Open must
    // replace it, and a post must then reach the new server.
    ASSERT_EQ(bind(stale, reinterpret_cast<sockaddr*>(&addr), sizeof addr), 0);
    close(stale);  // the file stays, as after a crash

    UserSocketServer server;
    ASSERT_TRUE(server.Open(kMainWindowClass));
    ASSERT_TRUE(PostToWindowClass(kMainWindowClass, {WM_SECONDINSTANCE, 0, 0}));
    EXPECT_TRUE(server.Receive().has_value());
}

// Only root can switch to another user. The child sets the group before the user, because after
// setuid it could no longer change groups. It exits 3 if it can't switch, 1 if the post got
// through and 0 if the post failed.
TEST_F(UserFolderTest, AnotherUserCannotSend) {
    if (getuid() != 0)
        GTEST_SKIP() << "needs root to act as a second user";
    UserSocketServer server;
    ASSERT_TRUE(server.Open(kMainWindowClass));
    const pid_t child = fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
        if (setgid(65534) != 0 || setuid(65534) != 0)
            _exit(3);
        _exit(PostToWindowClass(kMainWindowClass, {WM_TRANSLATE, 1, 0}) ? 1 : 0);
    }
    int status = 0;
    ASSERT_EQ(waitpid(child, &status, 0), child);
    ASSERT_TRUE(WIFEXITED(status));
    // The parent checks both that the post failed and that nothing reached the queue.
    EXPECT_EQ(WEXITSTATUS(status), 0) << "the other user's post must fail";
    EXPECT_FALSE(server.Pending());
}

}  // namespace
}  // namespace ostrel
