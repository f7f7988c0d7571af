// The automatic update check of the resident program as a user meets it: a start finds a newer
// version at the fake update server, the dialog opens, and how the user closes it becomes the
// reminder mark.
#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QFile>
#include <QProcess>
#include <QProcessEnvironment>

#include <sys/stat.h>

#include <chrono>
#include <string>

#include "settings/RegistryStore.h"
#include "support/FakeService.h"
#include "support/QtWait.h"
#include "update/CheckMark.h"

namespace ostrel::test {
namespace {

// The update dialog of that process (titled "Ostrel"), once it is mapped.
QString DialogWindow(qint64 pid) {
    QProcess search;
    search.start("xdotool",
                 {"search", "--onlyvisible", "--pid", QString::number(pid), "--name", "^Ostrel$"});
    search.waitForFinished(5000);
    return QString::fromUtf8(search.readAllStandardOutput()).split('\n').first().trimmed();
}

bool MapsLibcurl(qint64 pid) {
    QFile maps(QStringLiteral("/proc/%1/maps").arg(pid));
    return maps.open(QIODevice::ReadOnly) && maps.readAll().contains("libcurl");
}

void Xdotool(const QStringList& args) {
    QProcess::execute("xdotool", args);
}

class UpdateAtStart : public ::testing::Test {
  protected:
    void SetUp() override {
        chmod(home_.Path().c_str(), 0700);
        service_.Script("/23.txt", {{200, "text/plain", "99.0.0.0\r\n\r\nFaster start\r\n\r\n"}});
        env_ = QProcessEnvironment::systemEnvironment();
        env_.insert("XDG_CONFIG_HOME", QString::fromStdString(home_.File("config")));
        env_.insert("XDG_RUNTIME_DIR", QString::fromStdString(home_.Path()));
        env_.insert("OSTREL_UPDATE_URL", QString::fromStdString(service_.BaseUrl()));
    }
    void TearDown() override { Stop(); }

    // Starts the program and waits for its update dialog.
    QString StartAndFindDialog() {
        Stop();
        program_.setProcessEnvironment(env_);
        program_.setProcessChannelMode(QProcess::ForwardedChannels);
        program_.start(OSTREL_BINARY, {});
        QString window;
        PumpEventsUntil([&] {
            window = DialogWindow(program_.processId());
            return !window.isEmpty() || program_.state() == QProcess::NotRunning;
        });
        return window;
    }
    void Stop() {
        if (program_.state() != QProcess::NotRunning) {
            program_.terminate();
            if (!program_.waitForFinished(5000)) {
                program_.kill();
                program_.waitForFinished(5000);
            }
        }
    }
    std::string StorePath() const { return home_.File("config") + "/ostrel/registry.reg"; }
    // The mark as text, or "" while there is none.
    std::string Mark() const {
        const auto mark = RegistryStore(StorePath()).Read(update::kMarkKey, update::kMarkValue);
        return mark ? std::string(mark->data.begin(), mark->data.end()) : std::string();
    }

    TempDir home_;
    FakeService service_;
    QProcessEnvironment env_;
    QProcess program_;
};

TEST_F(UpdateAtStart, TheDialogsAnswerBecomesTheMark) {
    // Esc: reminded today.
    QString window = StartAndFindDialog();
    ASSERT_FALSE(window.isEmpty());
    // The check's request went out from a child: the resident, which may never translate,
    // keeps no HTTP stack mapped for it.
    EXPECT_FALSE(MapsLibcurl(program_.processId()));
    Xdotool({"windowactivate", "--sync", window});
    // To the focused dialog, not `--window`: xdotool aims a key at a named window that has
    // focus through XTest and looks the window up again between press and release; the
    // dialog is gone by then, xdotool dies of the X error, and Esc stays held down for
    // every later test in this desktop.
    Xdotool({"key", "Escape"});
    const std::string stamp = std::to_string(update::CheckStamp(std::chrono::system_clock::now()));
    EXPECT_TRUE(PumpEventsUntil([&] { return !Mark().empty(); }));
    EXPECT_EQ(Mark(), stamp);
    EXPECT_TRUE(PumpEventsUntil([&] { return DialogWindow(program_.processId()).isEmpty(); }));

    // A new day; the skip box ticked and the close button: this version is skipped.
    std::remove(StorePath().c_str());
    window = StartAndFindDialog();
    ASSERT_FALSE(window.isEmpty());
    Xdotool({"windowactivate", "--sync", window});
    Xdotool({"mousemove", "--window", window, "122", "295", "click", "1"});  // the skip box
    Xdotool({"mousemove", "--window", window, "379", "19", "click", "1"});   // the close button
    EXPECT_TRUE(PumpEventsUntil([&] { return !Mark().empty(); }));
    EXPECT_EQ(Mark(), OSTREL_EXPECTED_VERSION);
}

}  // namespace
}  // namespace ostrel::test
