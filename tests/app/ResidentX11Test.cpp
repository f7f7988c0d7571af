// The resident program as a user meets it, in the test desktop: a second start and the
// translate-selection command reach the running instance.
#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QDir>
#include <QFile>
#include <QProcess>
#include <QProcessEnvironment>
#include <QThread>

#include <fcntl.h>
#include <signal.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>
#include <map>
#include <string>
#include <vector>

#include "harness/sni_watcher_launch.h"
#include "platform/linux/X11Clipboard.h"
#include "settings/uRegUtil.h"
#include "support/FakeService.h"
#include "support/QtWait.h"

namespace ostrel::test {
namespace {

// The translation window of that process, by its title, is mapped on the desktop (other
// tests of the same desktop may show windows of their own).
bool TranslatorVisible(qint64 pid) {
    QProcess search;
    search.start("xdotool", {"search", "--onlyvisible", "--pid", QString::number(pid), "--name",
                             "^Ostrel v\\."});
    search.waitForFinished(5000);
    return search.exitCode() == 0 && !search.readAllStandardOutput().trimmed().isEmpty();
}

// Watches the session bus for desktop notifications.
class NotifyMonitor {
  public:
    // Becoming a monitor, dbus-monitor loses its own name: from then on it listens.
    bool Start() {
        monitor_.start("dbus-monitor",
                       {"--session", "interface='org.freedesktop.Notifications',member='Notify'"});
        return monitor_.waitForStarted() && PumpEventsUntil([&] {
                   seen_ += monitor_.readAllStandardOutput();
                   return seen_.contains("NameLost");
               });
    }
    ~NotifyMonitor() {
        monitor_.kill();
        monitor_.waitForFinished();
    }
    // The call arrives in pieces: waits for `text` and then for `laterArgument`, its
    // time-out, to be seen.
    bool WaitFor(const QByteArray& text, const QByteArray& laterArgument) {
        return PumpEventsUntil([&] {
            seen_ += monitor_.readAllStandardOutput();
            const qsizetype found = seen_.indexOf(text);
            return found >= 0 && seen_.indexOf(laterArgument, found) >= 0;
        });
    }
    const QByteArray& Seen() const { return seen_; }

  private:
    QProcess monitor_;
    QByteArray seen_;
};

// Runs the program with its settings and runtime folder in a private place.
class ResidentTest : public ::testing::Test {
  protected:
    void SetUp() override {
        chmod(home_.Path().c_str(), 0700);
        env_ = QProcessEnvironment::systemEnvironment();
        env_.insert("XDG_CONFIG_HOME", QString::fromStdString(home_.File("config")));
        env_.insert("XDG_RUNTIME_DIR", QString::fromStdString(home_.Path()));
        env_.insert("OSTREL_SERVICE_URL", "http://127.0.0.1:9");
        // English interface, stored the way the program stores it.
        setenv("XDG_CONFIG_HOME", home_.File("config").c_str(), 1);
        ASSERT_TRUE(RegWriteInteger("InterfaceLang", 2));
    }
    void TearDown() override {
        if (first_.state() != QProcess::NotRunning) {
            first_.terminate();
            if (!first_.waitForFinished(5000)) {
                first_.kill();
                first_.waitForFinished(5000);
            }
        }
    }

    struct Result {
        int exitCode = -1;
        QByteArray out, err;
    };
    Result Run(const QStringList& args) {
        QProcess p;
        p.setProcessEnvironment(env_);
        p.start(OSTREL_BINARY, args);
        Result r;
        if (!p.waitForFinished(20000)) {
            p.kill();
            p.waitForFinished();
            return r;
        }
        r.exitCode = p.exitStatus() == QProcess::NormalExit ? p.exitCode() : -1;
        r.out = p.readAllStandardOutput();
        r.err = p.readAllStandardError();
        return r;
    }
    bool StartFirst() {
        first_.setProcessEnvironment(env_);
        first_.setProcessChannelMode(QProcess::ForwardedChannels);
        first_.start(OSTREL_BINARY, {});
        const QString socket = QString::fromStdString(socketPath_);
        return PumpEventsUntil([&] {
                   return QFile::exists(socket) || first_.state() == QProcess::NotRunning;
               }) &&
               first_.state() == QProcess::Running;
    }
    TempDir home_;
    std::string socketPath_ = home_.File("ostrel/TOstrelMainForm");
    QProcessEnvironment env_;
    QProcess first_;
};

TEST_F(ResidentTest, ASecondStartShowsTheBalloonInTheFirstAndEnds) {
    SniWatcherLaunch watcher;
    ASSERT_TRUE(watcher.Ready()) << watcher.Error();
    NotifyMonitor monitor;
    ASSERT_TRUE(monitor.Start()) << monitor.Seen().toStdString();

    ASSERT_TRUE(StartFirst());
    const Result second = Run({});
    EXPECT_EQ(second.exitCode, 0);
    EXPECT_TRUE(second.out.isEmpty()) << second.out.toStdString();
    EXPECT_TRUE(second.err.isEmpty()) << second.err.toStdString();

    const QByteArray text =
        "Ostrel translator already started. Select the text and click on the icon or press "
        "Left Ctrl + Left Alt";
    ASSERT_TRUE(monitor.WaitFor(text, "int32 15000")) << monitor.Seen().toStdString();
    const qsizetype at = monitor.Seen().indexOf(text);
    const QByteArray before = monitor.Seen().left(at);
    EXPECT_TRUE(before.endsWith("string \"Ostrel\"\n   string \""))
        << before.right(200).toStdString();
}

// Without a runtime folder the lock and the socket live in the user's cache folder.
TEST_F(ResidentTest, WithoutARuntimeFolderItRunsFromTheCacheFolder) {
    env_.remove("XDG_RUNTIME_DIR");
    env_.insert("XDG_CACHE_HOME", QString::fromStdString(home_.File("cache")));
    socketPath_ = home_.File("cache/ostrel/run/TOstrelMainForm");
    ASSERT_TRUE(StartFirst());
    const Result second = Run({});
    EXPECT_EQ(second.exitCode, 0) << second.err.toStdString();
    // Qt says its own word about the missing runtime folder; the program has nothing to say.
    EXPECT_FALSE(second.err.contains("ostrel:")) << second.err.toStdString();
    const Result sent = Run({"--translate-selection"});
    EXPECT_EQ(sent.exitCode, 0) << sent.err.toStdString();
}

// It used to print one line nobody reads and end with success, never running at all.
TEST_F(ResidentTest, AFailedSingleInstanceSetUpIsShownOnTheDesktopAndEndsWithAnError) {
    env_.remove("XDG_RUNTIME_DIR");
    env_.insert("XDG_CACHE_HOME", QString::fromStdString(home_.File("cache")));
    // A folder open to other users where the lock would go.
    const std::string run = home_.File("cache/ostrel/run");
    ASSERT_TRUE(std::filesystem::create_directories(run));
    ASSERT_EQ(chmod(run.c_str(), 0777), 0);
    NotifyMonitor monitor;
    ASSERT_TRUE(monitor.Start()) << monitor.Seen().toStdString();

    const Result r = Run({});
    EXPECT_EQ(r.exitCode, 1);
    const std::string line =
        "ostrel: can't make sure only one instance runs: " + run + " is open to other users\n";
    EXPECT_NE(r.err.toStdString().find(line), std::string::npos) << r.err.toStdString();
    const QByteArray text = "Ostrel translator can't start.\n" + QByteArray::fromStdString(run) +
                            " is open to other users";
    EXPECT_TRUE(monitor.WaitFor(text, "int32 15000")) << monitor.Seen().toStdString();
}

TEST_F(ResidentTest, WithoutADisplayItSaysSoInOneLine) {
    env_.remove("DISPLAY");
    const Result r = Run({});
    EXPECT_EQ(r.exitCode, 1);
    EXPECT_EQ(r.err.count('\n'), 1) << r.err.toStdString();
    EXPECT_TRUE(r.err.contains("no X display")) << r.err.toStdString();
}

TEST_F(ResidentTest, TranslateSelectionReachesTheRunningInstance) {
    const Result none = Run({"--translate-selection"});
    EXPECT_EQ(none.exitCode, 1);
    EXPECT_TRUE(none.err.contains("no running instance")) << none.err.toStdString();

    ASSERT_TRUE(StartFirst());
    EXPECT_FALSE(TranslatorVisible(first_.processId())) << "the program starts hidden";
    const Result sent = Run({"--translate-selection"});
    EXPECT_EQ(sent.exitCode, 0) << sent.err.toStdString();
    // Nothing is selected in the test desktop: the window opens as a translator to type into.
    EXPECT_TRUE(PumpEventsUntil([&] { return TranslatorVisible(first_.processId()); }));
}

// A copy in a browser: eleven formats, one of them larger than one X request carries.
ClipboardContent BrowserCopy() {
    std::string png("\x89PNG\r\n\x1a\n", 8);
    for (std::size_t i = 0; png.size() < 700 * 1024; ++i)
        png += static_cast<char>((i * 131 + 7) % 256);
    return {{{"UTF8_STRING", "Ostrel keeps it"},
             {"STRING", "Ostrel keeps it"},
             {"TEXT", "Ostrel keeps it"},
             {"text/plain", "Ostrel keeps it"},
             {"text/plain;charset=utf-8", "Ostrel keeps it"},
             {"text/html", "<meta charset=\"utf-8\"><b>Ostrel</b> keeps it"},
             {"text/_moz_htmlcontext", "<html><body></body></html>"},
             {"text/_moz_htmlinfo", "0,0"},
             {"text/x-moz-url-priv", "https://example.org/page"},
             {"application/x-moz-nativehtml", "<b>native</b>"},
             {"image/png", png}},
            {}};
}

QByteArray ClipboardBytes(const std::string& target) {
    QProcess xclip;
    xclip.start("xclip", {"-o", "-selection", "clipboard", "-t", QString::fromStdString(target)});
    xclip.waitForFinished(10000);
    return xclip.readAllStandardOutput();
}

// With no clipboard manager, the clipboard the program held after a capture (the user's own
// copy, given back) used to go with it when it ended.
TEST_F(ResidentTest, TheClipboardHeldAtTheEndOutlivesTheProgram) {
    const ClipboardContent copy = BrowserCopy();
    for (const int signal : {SIGTERM, SIGINT}) {
        SCOPED_TRACE(signal);
        QFile::remove(QString::fromStdString(socketPath_));  // left by the last run's end
        {
            X11Clipboard browser;
            browser.Own(copy);
            ASSERT_TRUE(StartFirst());
            // Nothing selected: the capture saves the clipboard, gives it back and opens the
            // window to type into; from then on the program holds the copy.
            ASSERT_EQ(Run({"--translate-selection"}).exitCode, 0);
            ASSERT_TRUE(PumpEventsUntil([&] { return TranslatorVisible(first_.processId()); }));
        }
        ::kill(static_cast<pid_t>(first_.processId()), signal);
        ASSERT_TRUE(first_.waitForFinished(10000));
        EXPECT_EQ(first_.exitStatus(), QProcess::NormalExit) << "an orderly exit";
        EXPECT_EQ(first_.exitCode(), 0);

        for (const ClipboardFormat& format : copy.formats) {
            EXPECT_TRUE(ClipboardBytes(format.name) == QByteArray::fromStdString(format.data))
                << format.name;
        }
        // What serves the clipboard now holds nothing else of the program: the next start is
        // a first instance.
        const int lock = ::open(home_.File("ostrel/OstrelRumutex1.lock").c_str(), O_RDWR);
        ASSERT_GE(lock, 0);
        EXPECT_EQ(::flock(lock, LOCK_EX | LOCK_NB), 0) << "the instance lock is still held";
        ::close(lock);
        // Another copy ends the server that kept it.
        X11Clipboard next;
        next.Own({{{"UTF8_STRING", "next"}}, {}});
        EXPECT_EQ(ClipboardBytes("UTF8_STRING"), "next");
    }
}

// Context switches of every thread of a process, by thread id, from /proc.
std::map<QString, long long> ThreadSwitches(qint64 pid) {
    std::map<QString, long long> result;
    const QDir tasks(QStringLiteral("/proc/%1/task").arg(pid));
    for (const QString& tid : tasks.entryList(QDir::Dirs | QDir::NoDotAndDotDot)) {
        QFile status(tasks.filePath(tid + "/status"));
        QFile comm(tasks.filePath(tid + "/comm"));
        if (!status.open(QIODevice::ReadOnly) || !comm.open(QIODevice::ReadOnly)) {
            continue;  // the thread ended meanwhile
        }
        long long count = 0;
        for (const QByteArray& line : status.readAll().split('\n')) {
            if (line.contains("ctxt_switches:")) {
                count += line.split(':').last().trimmed().toLongLong();
            }
        }
        result[tid + " " + QString::fromUtf8(comm.readAll().trimmed())] = count;
    }
    return result;
}

// A guard against a poll coming back, not the measurement (bench/resident_cost.py is): at rest
// the whole program stays far below one wake-up per 100 ms.
TEST_F(ResidentTest, AtRestItBarelyWakes) {
    SniWatcherLaunch watcher;
    ASSERT_TRUE(watcher.Ready()) << watcher.Error();
    ASSERT_TRUE(StartFirst());
    const qint64 pid = first_.processId();
    // Start-up's own work (the tray icon, the first connectivity check) is over well before.
    QDeadlineTimer settle(3000);
    PumpEventsUntil([&] { return settle.hasExpired(); }, 5000);

    constexpr int kSeconds = 20;
    constexpr double kBound = 10.0;  // per second, all threads together
    const auto before = ThreadSwitches(pid);
    QDeadlineTimer window(kSeconds * 1000);
    PumpEventsUntil([&] { return window.hasExpired(); }, (kSeconds + 5) * 1000);
    const auto after = ThreadSwitches(pid);
    ASSERT_EQ(first_.state(), QProcess::Running);

    long long total = 0;
    std::string perThread;
    for (const auto& [thread, count] : after) {
        const auto was = before.find(thread);
        const long long added = count - (was != before.end() ? was->second : 0);
        total += added;
        perThread += "  " + thread.toStdString() + ": " + std::to_string(added) + "\n";
    }
    EXPECT_LE(static_cast<double>(total) / kSeconds, kBound) << "over " << kSeconds << " s:\n"
                                                             << perThread;
}

// Libraries loaded only on first use, by what their file names begin with: the audio stack
// (the sound server's client, the decoder and what they pull in) and the HTTP one (the update
// check at start sends its request from a child process).
const std::vector<std::string> kLoadedOnFirstUse = {"libpulse", "libmpg123", "libsndfile",
                                                    "libcurl"};

std::vector<std::string> MappedOf(const std::vector<std::string>& names, const QByteArray& text) {
    std::vector<std::string> found;
    for (const std::string& name : names) {
        if (text.contains(QByteArray::fromStdString("/" + name))) {
            found.push_back(name);
        }
    }
    return found;
}

// What only a window, a menu or a dialog reads: fonts and fontconfig's caches. (The font
// libraries themselves come with Qt's GUI library and are always mapped.)
std::vector<std::string> FontFilesIn(const QByteArray& maps) {
    std::vector<std::string> found;
    for (const QByteArray& line : maps.split('\n')) {
        const int path = line.indexOf('/');
        if (path < 0)
            continue;
        const QByteArray file = line.mid(path);
        if (file.contains("/fontconfig/") || file.endsWith(".ttf") || file.endsWith(".otf") ||
            file.endsWith(".pcf.gz")) {
            found.push_back(file.toStdString());
        }
    }
    return found;
}

// Neither the tray program waiting for the user nor the help text maps what only speaking,
// a request or a window needs.
TEST_F(ResidentTest, AtRestItMapsNoAudioHttpOrFontFile) {
    env_.insert("LD_DEBUG", "files");
    const Result help = Run({"--help"});
    EXPECT_EQ(help.exitCode, 0);
    ASSERT_TRUE(help.err.contains("file=libQt6Core.so.6")) << "the loader's trace is read";
    EXPECT_EQ(MappedOf(kLoadedOnFirstUse, help.err), std::vector<std::string>{})
        << help.err.toStdString();
    env_.remove("LD_DEBUG");

    SniWatcherLaunch watcher;
    ASSERT_TRUE(watcher.Ready()) << watcher.Error();
    ASSERT_TRUE(StartFirst());
    QDeadlineTimer settle(3000);
    PumpEventsUntil([&] { return settle.hasExpired(); }, 5000);
    QFile maps(QStringLiteral("/proc/%1/maps").arg(first_.processId()));
    ASSERT_TRUE(maps.open(QIODevice::ReadOnly));
    const QByteArray mapped = maps.readAll();
    ASSERT_TRUE(mapped.contains("/libQt6Core.so")) << "the map is read";
    EXPECT_EQ(MappedOf(kLoadedOnFirstUse, mapped), std::vector<std::string>{});
    EXPECT_EQ(FontFilesIn(mapped), std::vector<std::string>{});
}

}  // namespace
}  // namespace ostrel::test
