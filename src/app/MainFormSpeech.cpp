// The listen and stop buttons of the main window and the speech engine's events. The engine
// is made once per process, before the window, and reaches the window's main thread
// through the speech event relay.
#include <QApplication>

#include <iostream>
#include <memory>
#include <string>

#include "app/OstrelMainUnit.h"
#include "audio/DeferredAudioEngine.h"
#include "audio/PulseAudioEngine.h"
#include "cli/ServiceProfiles.h"
#include "i18n/Messages.h"
#include "platform/linux/CurlHttpClient.h"
#include "speech/SpeechEventRelay.h"
#include "speech/VaderiRuzoer.h"
#include "translate/LangCatalogue.h"
#include "ui/Balloon.h"

namespace ostrel {

namespace {

// How long a speech failure, and a notice why nothing is spoken, stay up.
constexpr int kSpeechErrorSeconds = 30;
constexpr int kSpeechNoticeSeconds = 10;

// The engine of the process and the audio engine it plays on; gPulse is the one inside gAudio.
AudioEngine* gAudio = nullptr;
PulseAudioEngine* gPulse = nullptr;
TVaderiRuzo* gEngine = nullptr;

}  // namespace

struct SpeechParts {
    explicit SpeechParts(MainThreadInvoker* invoker) : invoker(invoker) {}
    ~SpeechParts() {
        if (TVaderiRuzo* engine = TVaderiRuzo::Instance()) {
            engine->SetOnStop(nullptr);
            engine->SetOnError(nullptr);
        }
        // The window's invoker is closed by now, so calls under way return at once.
        SpeechEventRelay().Detach(invoker);
    }
    MainThreadInvoker* invoker;
    std::string errorLang;  // Lang of the error event being shown
};

void SpeechPartsDeleter::operator()(SpeechParts* parts) const {
    delete parts;
}

// Process start, step 1 (every process, before the single-instance test).
void TOstrelMainForm::SpeechProgramStart() {
    if (gEngine != nullptr) {
        return;
    }
    const ServiceConfig service = ServiceConfig::FromEnvironment();
    // The engine's initialisation opens no output: a resident that never speaks loads no
    // audio library.
    auto pulse = std::make_unique<PulseAudioEngine>("Ostrel");
    gPulse = pulse.get();
    gAudio = new DeferredAudioEngine(std::move(pulse));
    gEngine = new TVaderiRuzo(SpeechServices{gAudio, MakeCurlHttpClientFactory(service), service,
                                             &SpeechEventRelay(),
                                             cli::ProcessServiceProfiles(std::cerr).speech});
    gEngine->GTInitialize();
}

// Program finalisation. Events already on their way to the window are delivered first, so
// the workers can be joined.
void TOstrelMainForm::SpeechProgramEnd() {
    SpeechEventRelay().Detach(nullptr, [] {
        if (QCoreApplication::instance() != nullptr) {
            QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
        }
    });
    delete gEngine;
    gEngine = nullptr;
    delete gAudio;
    gAudio = nullptr;
    gPulse = nullptr;
}

// Creation step 17: the engine's error and stop events to TelkError and TelkStop.
void TOstrelMainForm::SpeechAttachEvents() {
    speech_.reset(new SpeechParts(&invoker_));
    SpeechEventRelay().Attach(&invoker_);
    TVaderiRuzo* engine = TVaderiRuzo::Instance();
    if (engine == nullptr) {
        return;
    }
    engine->SetOnError([this](TVaderiRuzo*, std::int32_t code, const std::string& lang) {
        speech_->errorLang = lang;
        TelkError(code);
    });
    engine->SetOnStop([this](TVaderiRuzo*) { TelkStop(); });
}

void TOstrelMainForm::PlayOriginalClick() {
    TVaderiRuzo* engine = TVaderiRuzo::Instance();
    if (engine == nullptr || bsSkinMemo1->toPlainText().isEmpty()) {
        return;
    }
    const std::string lang = !CurFromLang.empty() ? CurFromLang : DetectedLang;
    if (lang.empty()) {
        // Automatic source and nothing translated yet: a silent button would look broken.
        ShowTrayBalloon("Ostrel", MessageText(static_cast<int>(Msg::SpeechNotDetected)),
                        kBalloonInformation, kSpeechNoticeSeconds);
        return;
    }
    if (!InCodeList(SpeechCodes, lang)) {
        return;
    }
    if (engine->GTAddText(bsSkinMemo1->toPlainText().toStdU16String(), lang)) {
        StopOriginal->show();
        PlayOriginal->hide();
        StopResult->hide();
        PlayResult->show();
    }
}

void TOstrelMainForm::PlayResultClick() {
    TVaderiRuzo* engine = TVaderiRuzo::Instance();
    if (engine == nullptr || bsSkinMemo2->toPlainText().isEmpty()) {
        return;
    }
    const std::string lang = CurToLang;
    if (lang.empty() || !InCodeList(SpeechCodes, lang)) {
        return;
    }
    if (engine->GTAddText(bsSkinMemo2->toPlainText().toStdU16String(), lang)) {
        StopResult->show();
        PlayResult->hide();
        StopOriginal->hide();
        PlayOriginal->show();
    }
}

void TOstrelMainForm::StopOriginalClick() {
    if (TVaderiRuzo* engine = TVaderiRuzo::Instance()) {
        engine->GTStopPlayText();
    }
}

void TOstrelMainForm::StopResultClick() {
    if (TVaderiRuzo* engine = TVaderiRuzo::Instance()) {
        engine->GTStopPlayText();
    }
}

// The stop buttons give way to the listen buttons only here, never on a stop click itself.
void TOstrelMainForm::TelkStop() {
    if (!ControlsBuilt())
        return;
    StopOriginal->hide();
    PlayOriginal->show();
    StopResult->hide();
    PlayResult->show();
}

// Codes 2, 3 and 5 are followed by the stop event, which resets the buttons; 1 and 4 come
// from a listen that changed nothing.
void TOstrelMainForm::TelkError(int code) {
    QString text;
    if (code == 1) {
        text = MessageText(static_cast<int>(Msg::SpeechNoSource));
    } else if (code == 2) {
        text = MessageText(static_cast<int>(Msg::SpeechUnavailable));
    } else if (code == 4) {
        text = MessageText(static_cast<int>(Msg::SpeechNoOutput));
        // A missing library is the one cause the user can mend; the balloon can't name it.
        if (const std::string failure = gPulse != nullptr ? gPulse->LoadFailure() : "";
            !failure.empty()) {
            std::cerr << "ostrel: " << failure << "\n";
        }
    } else if (code == 5) {
        text = MessageText(static_cast<int>(Msg::SpeechOutputLost));
    } else if (code == 3) {
        std::string name;
        LangDisplayName(speech_ ? speech_->errorLang : std::string(), name);
        text = MessageText(static_cast<int>(Msg::SpeechMismatch)) + QString::fromStdString(name);
    } else {
        return;
    }
    ShowTrayBalloon("Ostrel", text, kBalloonError, kSpeechErrorSeconds);
}

}  // namespace ostrel
