/*
 * Serves the update check's requests to the user through the main-thread invoker, so every widget
 * is made and shown on the main thread. The dialog opens there without a modal loop, and the
 * calling worker then blocks on a shared Outcome until the dialog's finished or destroyed signal
 * records an answer. The first Set is kept and any later one is ignored. Called on the main thread
 * itself, the dialog instead runs its own modal loop. Messages are non-modal boxes that delete
 * themselves, and pages open through the injected opener.
 */
#include "ui/UpdatePresenter.h"

#include <QCoreApplication>
#include <QDesktopServices>
#include <QMessageBox>
#include <QThread>
#include <QUrl>

#include <condition_variable>
#include <mutex>

#include "settings/uRegUtil.h"
#include "skin/WindowFont.h"
#include "ui/UpdateDialog.h"

namespace ostrel {
namespace {

// The byte count is passed explicitly, so text holding zero bytes is converted whole instead of
// ending at the first zero.
QString FromUtf8(const std::string& text) {
    return QString::fromUtf8(text.data(), static_cast<qsizetype>(text.size()));
}

// Where the dialog's answer meets the waiting worker; it outlives whichever side ends first.
struct Outcome {
    std::mutex lock;
    std::condition_variable changed;
    // done makes the first answer final: whichever of finished or destroyed calls Set first
    // decides choice.
    bool done = false;
    std::optional<update::DialogChoice> choice;

    void Set(std::optional<update::DialogChoice> value) {
        {
            std::lock_guard<std::mutex> guard(lock);
            if (done) {
                return;
            }
            done = true;
            choice = value;
        }
        // Notifying after the guard is released means the woken worker does not at once block on
        // the mutex again.
        changed.notify_all();
    }
};

update::DialogChoice ChoiceOf(const UpdateDialog& dialog) {
    // The cast relies on DialogButton using the dialog's ids 1, 2 and 3 as its values.
    return {static_cast<update::DialogButton>(dialog.ClosedWith()), dialog.SkipChecked()};
}

bool OnMainThread() {
    const QCoreApplication* app = QCoreApplication::instance();
    // With no application object yet, this returns false and the invoker path is taken.
    return app != nullptr && QThread::currentThread() == app->thread();
}

}  // namespace

QtUpdatePresenter::QtUpdatePresenter(UrlOpener openUrl) : openUrl_(std::move(openUrl)) {
    if (!openUrl_) {
        // An empty opener, including the default argument, falls back to the desktop URL handler.
        openUrl_ = [](const QString& url) { QDesktopServices::openUrl(QUrl(url)); };
    }
}

std::optional<update::DialogChoice> QtUpdatePresenter::ShowUpdateDialog(
    const update::UpdateDescription& description) {
    const QString label = FromUtf8(description.VersionLabel());
    const QString list = FromUtf8(description.ChangeList());
    if (OnMainThread()) {  // no worker to wait for the user: the dialog waits itself
        UpdateDialog dialog(label, list);
        dialog.ShowCentred();
        // exec blocks here until the dialog closes; the stack dialog is still alive when ChoiceOf
        // reads it.
        dialog.exec();
        return ChoiceOf(dialog);
    }
    // Shared so the slots connected to the dialog keep the outcome alive even after this function
    // has returned.
    auto outcome = std::make_shared<Outcome>();
    bool shown = false;
    invoker_.RunAndWait([&] {
        auto* dialog = new UpdateDialog(label, list);
        dialog->setAttribute(Qt::WA_DeleteOnClose);
        // Giving the dialog as context means this slot runs only while the dialog exists.
        QObject::connect(dialog, &QDialog::finished, dialog,
                         [dialog, outcome](int) { outcome->Set(ChoiceOf(*dialog)); });
        // Torn down without an answer (the program is ending): nothing to record.
        QObject::connect(dialog, &QObject::destroyed, [outcome] { outcome->Set(std::nullopt); });
        dialog->ShowCentred();
        shown = true;
    });
    // shown stays false unless the lambda ran, and then no signal will ever answer, so waiting
    // would never end.
    if (!shown) {
        return std::nullopt;
    }
    std::unique_lock<std::mutex> guard(outcome->lock);
    // The predicate covers a Set that ran before the wait began, as well as spurious wakeups.
    outcome->changed.wait(guard, [&] { return outcome->done; });
    return outcome->choice;
}

void QtUpdatePresenter::ShowMessage(const QString& text, bool error) {
    invoker_.RunAndWait([&] {
        UseWindowFontForApplication();
        auto* box = new QMessageBox(error ? QMessageBox::Critical : QMessageBox::Information,
                                    QString(), text, QMessageBox::Ok);
        box->setObjectName(QStringLiteral("UpdateMessage"));
        box->setAttribute(Qt::WA_DeleteOnClose);
        // The worker returns once the box is shown; it does not wait for Ok.
        box->setWindowFlag(Qt::WindowStaysOnTopHint);
        box->show();
        box->raise();
        box->activateWindow();
    });
}

void QtUpdatePresenter::ShowCheckFailed() {
    // The failure text uses CR LF line ends, which are turned into LF for the message box.
    ShowMessage(
        FromUtf8(update::CheckFailedText()).replace(QStringLiteral("\r\n"), QStringLiteral("\n")),
        true);
}

void QtUpdatePresenter::ShowUpdatesFromPackages() {
    // 1 is used unless RegReadInteger stores another value; only 2 selects the English text.
    std::int32_t language = 1;
    RegReadInteger("InterfaceLang", language);
    ShowMessage(FromUtf8(update::UpdatesFromPackagesText(language)), false);
}

void QtUpdatePresenter::OpenPage(const std::string& url) {
    const QString page = FromUtf8(url);
    // page is captured by reference, so it must stay alive until RunAndWait returns.
    invoker_.RunAndWait([&] { openUrl_(page); });
}

}  // namespace ostrel
