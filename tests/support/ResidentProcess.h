#pragma once

// A resident ostrel that an X11 test starts, with its settings and runtime folder in a
// private home; the test process itself then reads and writes the same settings.
//
//   TempDir home;
//   QProcessEnvironment env = PrivateResidentEnvironment(home, service.BaseUrl());
//   QProcess program;
//   ASSERT_TRUE(StartResident(program, env, home, OSTREL_BINARY));
//   ...
//   EndProcess(program);

#include <QFile>
#include <QProcess>
#include <QProcessEnvironment>
#include <QString>

#include <sys/stat.h>

#include <cstdlib>
#include <string>

#include "support/FakeService.h"
#include "support/QtWait.h"

namespace ostrel::test {

inline QProcessEnvironment PrivateResidentEnvironment(const TempDir& home,
                                                      const std::string& serviceUrl) {
    chmod(home.Path().c_str(), 0700);
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert("XDG_CONFIG_HOME", QString::fromStdString(home.File("config")));
    env.insert("XDG_RUNTIME_DIR", QString::fromStdString(home.Path()));
    env.insert("OSTREL_SERVICE_URL", QString::fromStdString(serviceUrl));
    setenv("XDG_CONFIG_HOME", home.File("config").c_str(), 1);
    return env;
}

// Starts the program and waits until it listens for a second start; false when it ended.
inline bool StartResident(QProcess& program, const QProcessEnvironment& env, const TempDir& home,
                          const QString& binary) {
    program.setProcessEnvironment(env);
    program.setProcessChannelMode(QProcess::ForwardedChannels);
    program.start(binary, {});
    const QString socket = QString::fromStdString(home.File("ostrel/TOstrelMainForm"));
    return PumpEventsUntil(
               [&] { return QFile::exists(socket) || program.state() == QProcess::NotRunning; }) &&
           program.state() == QProcess::Running;
}

inline void EndProcess(QProcess& program) {
    if (program.state() == QProcess::NotRunning)
        return;
    program.terminate();
    if (!program.waitForFinished(5000)) {
        program.kill();
        program.waitForFinished(5000);
    }
}

}  // namespace ostrel::test
