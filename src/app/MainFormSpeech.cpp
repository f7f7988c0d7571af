// The listen and stop buttons of the main window and the speech engine's events. State of
// its own belongs in SpeechParts.
#include "app/OstrelMainUnit.h"

namespace ostrel {

struct SpeechParts {};

void SpeechPartsDeleter::operator()(SpeechParts* parts) const {
    delete parts;
}

// Process start, step 1 (every process, before the single-instance test).
void TOstrelMainForm::SpeechProgramStart() {}
// Program finalisation.
void TOstrelMainForm::SpeechProgramEnd() {}

// Creation step 17: the engine's error and stop events to TelkError and TelkStop.
void TOstrelMainForm::SpeechAttachEvents() {}

void TOstrelMainForm::PlayOriginalClick() {}
void TOstrelMainForm::PlayResultClick() {}
void TOstrelMainForm::StopOriginalClick() {}
void TOstrelMainForm::StopResultClick() {}
void TOstrelMainForm::TelkStop() {}
void TOstrelMainForm::TelkError(int) {}

}  // namespace ostrel
