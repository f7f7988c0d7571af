#pragma once

#include <gtest/gtest.h>

#include <QApplication>

#include <cstdlib>
#include <functional>
#include <memory>
#include <optional>
#include <vector>

#include "app/OstrelMainUnit.h"
#include "support/FakeService.h"
#include "support/QtWait.h"

namespace ostrel::test {

struct Balloon {
    QString title, text;
    int kind = 0;
    int seconds = 0;
};

// A main window with its settings in a private folder, its desktop watchers off and the
// translation service at `serviceUrl` (nothing listens on the default).
class MainFormTest : public ::testing::Test {
  protected:
    void SetUp() override {
        setenv("XDG_CONFIG_HOME", config_.Path().c_str(), 1);
        setenv("XDG_RUNTIME_DIR", config_.Path().c_str(), 1);
    }
    void TearDown() override { form_.reset(); }

    TOstrelMainForm& Form(const std::string& serviceUrl = "http://127.0.0.1:9") {
        if (!form_) {
            MainFormServices services;
            services.service.baseUrl = serviceUrl;
            // Whatever the environment says: no request shape keeps a host of its own.
            services.service.replacesHosts = true;
            services.startWatchers = false;
            // Its own request shapes: what answers one window is not remembered for the next.
            services.translationProfiles =
                std::make_shared<ProfileRoster>(BuiltInProfiles(ServiceEndpoint::Translation));
            services.settingKeys = settingKeys_;
            services.session = session_;
            services.desktopShortcut = desktopShortcut_;
            form_ = std::make_unique<TOstrelMainForm>(services);
            QObject::connect(
                form_.get(), &TOstrelMainForm::BalloonShown,
                [this](const QString& title, const QString& text, int kind, int seconds) {
                    balloons_.push_back({title, text, kind, seconds});
                });
        }
        return *form_;
    }
    TOstrelMainForm& Created(const std::string& serviceUrl = "http://127.0.0.1:9") {
        TOstrelMainForm& form = Form(serviceUrl);
        EXPECT_TRUE(form.FormCreate());
        form.CreateSettingForm();
        // The controls, as the window's first show or capture makes them.
        form.EnsureControls();
        return form;
    }

    TempDir config_;
    // The keyboard of the hotkey settings window; empty: the X server's, if any.
    std::function<std::unique_ptr<KeyState>()> settingKeys_;
    // The desktop session (X11 whatever desktop runs the tests) and GNOME's shortcut
    // settings (empty: gsettings).
    std::optional<capture::SessionInfo> session_ = capture::SessionInfo{};
    std::function<std::unique_ptr<DesktopShortcut>()> desktopShortcut_;
    std::unique_ptr<TOstrelMainForm> form_;
    std::vector<Balloon> balloons_;
};

}  // namespace ostrel::test
