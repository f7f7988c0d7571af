// Takes the screenshots of the translation window, the menu with its submenus, the about
// box, the language pickers and the hotkey settings window in the test desktop: both skins,
// both layouts, a long translation grown to fit; the settings window also as Wayland sessions
// of GNOME and sway show it. The translations come from the fake web
// service through the real worker.
//
//   tests/harness/x-session -- build/tests/app/ostrel_screenshots docs/screenshots
#include <QApplication>
#include <QDeadlineTimer>
#include <QDir>
#include <QFile>
#include <QKeyEvent>
#include <QLabel>
#include <QMenu>
#include <QProcess>
#include <QThread>
#include <QTimer>

#include <cstdlib>
#include <iostream>
#include <string>

#include "app/OstrelMainUnit.h"
#include "settings/uRegUtil.h"
#include "skin/SkinMessageBox.h"
#include "skin/WindowFont.h"
#include "support/FakeService.h"
#include "ui/PopUpUnit.h"
#include "ui/SettingUnit.h"

namespace {

using ostrel::TOstrelMainForm;
using ostrel::test::FakeService;

void Settle(int ms) {
    QDeadlineTimer deadline(ms);
    while (!deadline.hasExpired()) {
        QApplication::processEvents(QEventLoop::AllEvents, 20);
        QThread::msleep(10);
    }
}

bool Grab(QWidget* window, const QString& file) {
    Settle(400);
    const int code =
        QProcess::execute("import", {"-window", QString::number(window->winId()), file});
    std::cout << (code == 0 ? "wrote " : "FAILED ") << file.toStdString() << "\n";
    return code == 0;
}

// A part of the screen, for windows that stand side by side (a menu and its submenus).
bool GrabArea(const QRect& area, const QString& file) {
    Settle(400);
    const QString crop =
        QString("%1x%2+%3+%4").arg(area.width()).arg(area.height()).arg(area.x()).arg(area.y());
    const int code = QProcess::execute("import", {"-window", "root", "-crop", crop, file});
    std::cout << (code == 0 ? "wrote " : "FAILED ") << file.toStdString() << "\n";
    return code == 0;
}

// Opens the submenu of an item of a shown menu, as the Right key does.
QMenu* OpenSubmenu(QMenu* parent, const char* name) {
    auto* sub = parent->findChild<QMenu*>(name, Qt::FindDirectChildrenOnly);
    if (sub == nullptr)
        return nullptr;
    parent->setActiveAction(sub->menuAction());
    QKeyEvent right(QEvent::KeyPress, Qt::Key_Right, Qt::NoModifier);
    QApplication::sendEvent(parent, &right);
    Settle(300);
    return sub->isVisible() ? sub : nullptr;
}

void Answer(FakeService& service, const std::string& translation, const std::string& from) {
    service.Reset();
    std::string escaped;
    for (char c : translation) {
        if (c == '\n') {
            escaped += "\\n";
        } else if (c == '"' || c == '\\') {
            escaped += '\\';
            escaped += c;
        } else {
            escaped += c;
        }
    }
    service.Script("/translate_a/single",
                   {{200, "application/json; charset=UTF-8",
                     "[[[\"" + escaped + "\",\"x\",null,null,1]],null,\"" + from + "\"]"}});
}

bool Translate(TOstrelMainForm& form, const QString& text) {
    form.bsSkinMemo1->setPlainText(text);
    form.StartTranslation();
    QDeadlineTimer deadline(15000);
    while (form.TransBusy && !deadline.hasExpired()) {
        QApplication::processEvents(QEventLoop::AllEvents, 50);
    }
    return !form.TransBusy;
}

}  // namespace

int main(int argc, char** argv) {
    QApplication app(argc, argv);
    QApplication::setFont(ostrel::WindowFont(11));
    if (argc < 2) {
        std::cerr << "usage: ostrel_screenshots OUTPUT-FOLDER\n";
        return 2;
    }
    const QString out = QDir(QString::fromLocal8Bit(argv[1])).absolutePath();
    QDir().mkpath(out);
    ostrel::test::TempDir home;
    setenv("XDG_CONFIG_HOME", home.Path().c_str(), 1);
    setenv("GSETTINGS_BACKEND", "keyfile", 1);  // GNOME's shortcut, kept in `home` too
    // Found in PATH as "ostrel", the tool is named so in the shortcut's command, as the
    // installed program is.
    const QString bin = QString::fromStdString(home.File("bin"));
    QDir().mkpath(bin);
    QFile::link(QCoreApplication::applicationFilePath(), bin + "/ostrel");
    setenv("PATH", (bin + ":" + qEnvironmentVariable("PATH")).toLocal8Bit().constData(), 1);
    FakeService service;

    const std::string longText =
        "Переводчик показывает перевод в небольшом окне поверх всех остальных окон. Окно "
        "растёт шаг за шагом, пока весь текст не поместится, а затем встаёт в центр экрана. "
        "Если текст длиннее, чем помещается на экране, окно перестаёт расти и в поле "
        "перевода появляется полоса прокрутки. Нажмите Esc, чтобы окно плавно исчезло, или "
        "переключитесь в расширенный режим, чтобы ввести свой текст, выбрать языки и "
        "прослушать исходный текст или перевод.\n\nТекст можно выделить в любой программе: "
        "выделите его мышью и нажмите левые Ctrl и Alt вместе или щёлкните по значку в "
        "области уведомлений. Перевод появится здесь же, а исходный текст останется в "
        "расширенном режиме, где его можно поправить и перевести снова.";

    bool ok = true;
    for (int language : {1, 2}) {
        ostrel::RegWriteInteger("InterfaceLang", language);
        const QString tag = language == 1 ? "ru" : "en";
        ostrel::MainFormServices services;
        services.service.baseUrl = service.BaseUrl();
        services.startWatchers = false;
        TOstrelMainForm form(services);
        if (!form.FormCreate())
            return 1;
        form.CreateSettingForm();
        form.Connected = true;

        // The small translator, after a translation typed in.
        Answer(service, "Сегодня прекрасная погода, не правда ли?", "en");
        form.ShowEmptyTranslationWindow();
        ok &= Translate(form, "The weather is lovely today, isn't it?");
        ok &= Grab(&form, out + "/window-advanced-" + tag + ".png");

        // The pop-up of a short translation.
        form.hide();
        Answer(service, "Привет, мир!", "en");
        ok &= Translate(form, "Hello, world!");
        ok &= Grab(&form, out + "/window-standard-" + tag + ".png");

        // A long translation, grown to fit.
        form.hide();
        Answer(service, longText, "en");
        ok &= Translate(form, "A long text");
        ok &= Grab(&form, out + "/window-long-" + tag + ".png");

        // The menu, opened from the caption's preferences object.
        form.bsBusinessSkinForm1MouseUpEvent("preferences_button",
                                             form.geometry().topLeft() + QPoint(10, 10));
        Settle(300);
        ok &= Grab(form.PopupMenu(), out + "/menu-" + tag + ".png");
        // With its submenus open, each beside its parent.
        QMenu* options = OpenSubmenu(form.PopupMenu(), "Options1");
        QMenu* languages = options != nullptr ? OpenSubmenu(options, "Language1") : nullptr;
        ok &= languages != nullptr;
        if (languages != nullptr) {
            const QRect area = form.PopupMenu()
                                   ->geometry()
                                   .united(options->geometry())
                                   .united(languages->geometry());
            ok &= GrabArea(area.adjusted(-4, -4, 4, 4), out + "/submenus-" + tag + ".png");
        }
        form.PopupMenu()->hide();

        // Both language pickers, opened from their labels in the small translator.
        form.ShowEmptyTranslationWindow();
        Settle(300);
        for (ostrel::TPopUpForm* picker : {form.SourcePickerWindow(), form.TargetPickerWindow()}) {
            QLabel* label = picker == form.SourcePickerWindow() ? form.InLang : form.OutLang;
            const QPoint at = label->mapToGlobal(QPoint(10, label->height() / 2));
            picker->PopUp(at.x(), at.y());
            ok &= Grab(picker, out + "/picker-" +
                                   (picker == form.SourcePickerWindow() ? "source-" : "target-") +
                                   tag + ".png");
            picker->hide();
        }
        form.hide();

        // The about box, over the desktop.
        QTimer::singleShot(0, &form, [&] {
            auto* box = qobject_cast<ostrel::SkinMessageBox*>(QApplication::activeModalWidget());
            ok &= box != nullptr;
            if (box != nullptr) {
                ok &= Grab(box, out + "/about-" + tag + ".png");
                box->accept();
            }
        });
        form.ShowAboutBox(form.AboutText());

        // The hotkey settings window, as the menu opens it.
        form.SettingClick();
        ok &= Grab(form.SettingWindow(), out + "/settings-" + tag + ".png");
        form.SettingWindow()->hide();

        // The same window in Wayland sessions of GNOME (its shortcut written by gsettings into
        // the private settings) and of sway.
        for (const char* desktop : {"GNOME", "sway"}) {
            ostrel::MainFormServices wayland = services;
            wayland.session = ostrel::capture::SessionInfo{};
            wayland.session->type = ostrel::capture::SessionType::Wayland;
            wayland.session->desktop = desktop;
            TOstrelMainForm waylandForm(wayland);
            if (!waylandForm.FormCreate())
                return 1;
            waylandForm.CreateSettingForm();
            waylandForm.SettingClick();
            ok &=
                Grab(waylandForm.SettingWindow(),
                     out + "/settings-wayland-" + QString(desktop).toLower() + "-" + tag + ".png");
        }
    }
    return ok ? 0 : 1;
}
