// Starting a translation and presenting its result: the translate button, the hand-over to
// the worker, EndTrans with the window grown to fit, and the copy buttons.
#include <QApplication>
#include <QClipboard>
#include <QGuiApplication>
#include <QScreen>

#include "app/OstrelMainUnit.h"
#include "i18n/FailureReason.h"
#include "i18n/Messages.h"
#include "platform/linux/CurlHttpClient.h"
#include "text/TextCut.h"
#include "translate/LangCatalogue.h"
#include "translate/TranslateThread.h"
#include "ui/Balloon.h"
#include "ui/ConnectionWatch.h"
#include "ui/IconThread.h"
#include "ui/MainLayout.h"
#include "ui/MemoField.h"

namespace ostrel {

struct TranslationParts {
    TTranslateThread worker;
};

void TranslationPartsDeleter::operator()(TranslationParts* parts) const {
    delete parts;
}

void TOstrelMainForm::CreateTranslationWorker() {
    TranslationTransport transport;
    transport.service = services_.service;
    transport.makeClient =
        services_.http ? services_.http : MakeCurlHttpClientFactory(services_.service);
    transport.profiles = services_.translationProfiles;
    translation_.reset(new TranslationParts{{invoker_, transport}});
}

void TOstrelMainForm::AttachTranslationWorker() {
    translation_->worker.SetOnTransEnd(
        [this](TTranslateThread&, const std::string& inLang, const std::string& outLang,
               const std::string& outText,
               int errorCode) { EndTrans(inLang, outLang, outText, errorCode); });
}

void TOstrelMainForm::TransButtonClick() {
    StartTranslation();
}

void TOstrelMainForm::StartTranslation() {
    if (!Connected.load()) {
        // The watcher asks rarely while offline: a user who wants a translation makes it
        // look again, so the next attempt sees a network that came back.
        if (ConnectionWatch)
            ConnectionWatch->Recheck();
        ShowTrayBalloon(MessageText(static_cast<int>(Msg::BalloonTitle)),
                        MessageText(static_cast<int>(Msg::NoConnection)), kBalloonInformation, 10);
        return;
    }
    if (TransBusy.load())
        return;
    EnsureControls();
    // Typing is not bounded in the field; what is sent is.
    const QString source = TextStart(bsSkinMemo1->toPlainText(), kMaxWindowText);
    if (source.isEmpty()) {
        ShowTrayBalloon(MessageText(static_cast<int>(Msg::NoTextTitle)),
                        MessageText(static_cast<int>(Msg::NoTextBody)), kBalloonInformation, 10);
        return;
    }
    TransButton->setEnabled(false);
    TransBusy.store(true);
    IconThread->AnimateStart();
    bsSkinMemo2->clear();
    translation_->worker.Translate(CurFromLang, CurToLang, source.toStdString());
}

void TOstrelMainForm::EndTrans(const std::string& inLang, const std::string& /*outLang*/,
                               const std::string& outText, int errorCode) {
    EnsureControls();
    DetectedLang = inLang;
    TransBusy.store(false);
    // The service breaks lines with CR LF; the field's lines are LF. An answer of megabytes
    // would stall the field's layout as a huge selection would.
    bsSkinMemo2->setPlainText(
        TextStart(QString::fromStdString(outText).replace("\r\n", "\n"), kMaxResultText));
    IconThread->AnimateStop();
    TransButton->setEnabled(true);
    std::string name;
    LangGenitive(inLang, name);
    setWindowTitle(MessageText(static_cast<int>(Msg::TranslateFrom)) +
                   QString::fromStdString(name));
    // A failed request is a failure, not a result: say so, and don't pop up an empty window.
    if (errorCode == 1) {
        if (ConnectionWatch)
            ConnectionWatch->Recheck();  // the network may be gone since the last check
        // Why it failed: the service turning requests away calls for other steps than a
        // missing connection.
        const std::string reason = translation_ ? translation_->worker.LastFailure() : "";
        const std::string notice(Message(Msg::NoConnection, InterfaceLanguage()));
        ShowTrayBalloon(
            MessageText(static_cast<int>(Msg::BalloonTitle)),
            QString::fromStdString(FailureBalloonText(notice, reason, InterfaceLanguage())),
            kBalloonInformation, 10);
        if (!isVisible() && outText.empty())
            return;
    }
    if (isVisible())
        return;
    SetAdvancedMode(false);
    SetClientHeight(kMinClientHeight);
    SetClientWidth(kMinClientWidth);
    GrowToFit();
    CenterOnScreen();
    ZozeShow();
}

void TOstrelMainForm::GrowToFit() {
    // Grows until the text fits with a line to spare, but never past the screen's available
    // area, nor once the window stops growing (a size cap of its own or of the window
    // system): there the growth stops and the field scrolls. The text is measured in the
    // skin it will show in.
    ApplySkinIfStale();
    QScreen* screen = QGuiApplication::primaryScreen();
    const QSize limit =
        screen != nullptr ? screen->availableGeometry().size() : QSize(1 << 14, 1 << 14);
    auto textFits = [this] {
        const int visible = VisibleLineCount(*bsSkinMemo2);
        return bsSkinMemo2->DisplayLineCount(visible) < visible;
    };
    while (!textFits()) {
        const QSize before = size();
        if (width() + kGrowWidth <= limit.width())
            SetClientWidth(ClientWidth() + kGrowWidth);
        if (height() + kGrowHeight <= limit.height())
            SetClientHeight(ClientHeight() + kGrowHeight);
        if (size() == before)
            break;
    }
}

void TOstrelMainForm::CopyOriginalClick() {
    QGuiApplication::clipboard()->setText(bsSkinMemo1->toPlainText());
}

void TOstrelMainForm::CopyResultClick() {
    QGuiApplication::clipboard()->setText(bsSkinMemo2->toPlainText());
}

}  // namespace ostrel
