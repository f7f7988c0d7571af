// The language pickers of the resident program as a user meets them in the test desktop:
// a click on the source label opens the grid, a second click or Esc closes it, a click on a
// language stores it, and the next translation asks the service for it.
#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QProcess>
#include <QProcessEnvironment>
#include <QRect>

#include "settings/uRegUtil.h"
#include "skin/SkinFrame.h"
#include "support/FakeService.h"
#include "support/QtWait.h"
#include "support/ResidentProcess.h"
#include "translate/LangCatalogue.h"
#include "translate/LangPickerOrder.h"
#include "ui/MainLayout.h"

namespace ostrel::test {

// PointerGrab.cpp: waits until some client holds the pointer and keyboard grabs (or none
// holds either).
bool WaitForPointerGrab(bool grabbed, int deadlineMs);

namespace {

QString Xdotool(const QStringList& args) {
    QProcess xdotool;
    xdotool.start("xdotool", args);
    xdotool.waitForFinished(5000);
    return xdotool.exitCode() == 0 ? QString::fromUtf8(xdotool.readAllStandardOutput()).trimmed()
                                   : QString();
}

// The geometry of the visible window of `pid` whose name matches `name`; empty when none.
QRect VisibleWindow(qint64 pid, const QString& name) {
    const QString found = Xdotool(
        {"search", "--all", "--onlyvisible", "--pid", QString::number(pid), "--name", name});
    if (found.isEmpty())
        return {};
    QRect geometry;
    const QString shell = Xdotool({"getwindowgeometry", "--shell", found.split('\n').first()});
    for (const QString& line : shell.split('\n')) {
        const QStringList pair = line.split('=');
        if (pair.size() != 2)
            continue;
        const int value = pair[1].toInt();
        if (pair[0] == "X")
            geometry.moveLeft(value);
        else if (pair[0] == "Y")
            geometry.moveTop(value);
        else if (pair[0] == "WIDTH")
            geometry.setWidth(value);
        else if (pair[0] == "HEIGHT")
            geometry.setHeight(value);
    }
    return geometry;
}

void ClickAt(QPoint point) {
    Xdotool({"mousemove", QString::number(point.x()), QString::number(point.y()), "click", "1"});
}

class PickerX11Test : public ::testing::Test {
  protected:
    void SetUp() override {
        service_.Script("/translate_a/single",
                        {{200, "application/json; charset=UTF-8",
                          R"([[["Privet","Hello",null,null,1]],null,"ar"])"}});
        env_ = PrivateResidentEnvironment(home_, service_.BaseUrl());
        ASSERT_TRUE(RegWriteInteger("InterfaceLang", 2));
    }
    void TearDown() override { EndProcess(program_); }
    // The program, and its translation window opened empty, as a translator to type into.
    QRect OpenTranslator() {
        if (!StartResident(program_, env_, home_, OSTREL_BINARY))
            return {};
        QProcess send;
        send.setProcessEnvironment(env_);
        send.start(OSTREL_BINARY, {"--translate-selection"});
        send.waitForFinished(10000);
        QRect window;
        PumpEventsUntil([&] {
            window = VisibleWindow(program_.processId(), "^Ostrel v\\.");
            return !window.isEmpty() || program_.state() == QProcess::NotRunning;
        });
        return window;
    }
    QRect Picker() { return VisibleWindow(program_.processId(), "^SourcePicker$"); }
    // An open picker holds the pointer and keyboard grab. Input that X delivers in the
    // milliseconds between the window's mapping and the grab, or between the unmapping and
    // the release, misses it - a race no hand is fast enough for. A picker is open when it
    // holds the grab, gone when the grab is gone too.
    bool PickerOpen() {
        return PumpEventsUntil([&] { return !Picker().isEmpty(); }) &&
               WaitForPointerGrab(true, 5000);
    }
    bool PickerGone() {
        return PumpEventsUntil([&] { return Picker().isEmpty(); }) &&
               WaitForPointerGrab(false, 5000);
    }

    FakeService service_;
    TempDir home_;
    QProcessEnvironment env_;
    QProcess program_;
};

TEST_F(PickerX11Test, ALanguageChosenInTheGridIsStoredAndTranslatedFrom) {
    const QRect window = OpenTranslator();
    ASSERT_FALSE(window.isEmpty()) << "the translation window did not open";
    // The advanced layout of the smallest window, in client coordinates.
    const QPoint client = window.topLeft() + QPoint(SkinFrame::kBorder,
                                                    SkinFrame::kBorder + SkinFrame::kCaptionHeight);
    const int half = HalfFieldHeight(kMinClientHeight);
    const QPoint inLang = client + QPoint(4 + 10, half + 35 + 12);
    const QPoint sourceField = client + QPoint(40, 30 + 20);
    const QPoint translateButton = client + QPoint(kMinClientWidth - 155 + 40, half + 35 + 12);

    ClickAt(inLang);
    ASSERT_TRUE(PickerOpen()) << "no picker opened";
    ClickAt(inLang);
    EXPECT_TRUE(PickerGone()) << "a second click on the label closes the picker";
    ClickAt(inLang);
    QRect picker;
    ASSERT_TRUE(PickerOpen());
    picker = Picker();
    // The first column, row 4: "Autodetect" is row 0, so the fourth language of the order.
    BuildLangCatalogue(true);
    const int rows = (LangCount + 6) / 7;
    const std::string chosen = LangList[static_cast<std::size_t>(LangPickerOrder(true)[3])].langcod;
    const int pitch = (picker.height() - 2) / rows;
    ClickAt(picker.topLeft() + QPoint(1 + 8, 1 + 4 * pitch + pitch / 2));
    std::string stored;
    EXPECT_TRUE(PumpEventsUntil([&] {
        stored.clear();
        RegReadString("fromLng", stored);
        return stored == chosen;
    })) << stored
        << " stored, not " << chosen;
    EXPECT_TRUE(PickerGone()) << "it closes after a choice";

    // The translator does not translate by itself; the translate button sends the new pair.
    ClickAt(sourceField);
    Xdotool({"type", "--delay", "20", "Hello"});
    ClickAt(translateButton);
    std::vector<RecordedRequest> requests;
    ASSERT_TRUE(PumpEventsUntil([&] {
        requests = service_.Requests();
        return !requests.empty();
    })) << "no translation was asked for";
    EXPECT_NE(requests.back().query.find("sl=" + chosen + "&"), std::string::npos)
        << requests.back().query;

    ClickAt(inLang);
    ASSERT_TRUE(PickerOpen());
    Xdotool({"key", "Escape"});
    EXPECT_TRUE(PickerGone()) << "Esc closes it";
    // The window is titled after the translation's source language by now.
    EXPECT_FALSE(VisibleWindow(program_.processId(), "^Translate from ").isEmpty())
        << "and only it";
}

}  // namespace
}  // namespace ostrel::test
