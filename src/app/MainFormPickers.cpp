/*
 * Drives the two language pickers and the labels that open them. LabelClicks turns a press and
 * release on the same label into a click, which opens or toggles a picker. MakeLanguagePickers
 * makes the pickers lazily, always as a pair, and fills them from LangList in LangPickerOrder. A
 * choice updates the label, the current code and its stored setting, and starts a translation when
 * connected outside advanced mode; the swap button does the same for both sides.
 */
#include "app/OstrelMainUnit.h"

// The language labels, their pickers and the swap button: choosing a language stores it and,
// in the pop-up, translates again at once.

#include <QCursor>
#include <QEvent>
#include <QMouseEvent>

#include <functional>
#include <utility>

#include "i18n/Language.h"
#include "i18n/Messages.h"
#include "settings/uRegUtil.h"
#include "translate/LangCatalogue.h"
#include "translate/LangPickerOrder.h"
#include "ui/PopUpUnit.h"

namespace ostrel {

namespace {

constexpr int kPickerColumns = 6;

// index is a LangList position, as returned by PickerEntryFor.
QString EntryName(int index) {
    return QString::fromStdString(LangList[static_cast<std::size_t>(index)].lang);
}

// A label is clicked when the left button goes down and comes up on it. The press that
// closes an open picker stays with the picker, so that label's release is no click.
class LabelClicks : public QObject {
  public:
    LabelClicks(QObject* parent, std::function<void(QObject*)> clicked)
        : QObject(parent), clicked_(std::move(clicked)) {}

  protected:
    bool eventFilter(QObject* watched, QEvent* event) override {
        if (event->type() == QEvent::MouseButtonPress) {
            const auto* mouse = static_cast<QMouseEvent*>(event);
            // A press with another button clears the pending widget, so a right press between a
            // left press and its release cancels the click.
            pressed_ = mouse->button() == Qt::LeftButton ? watched : nullptr;
        } else if (event->type() == QEvent::MouseButtonRelease) {
            const auto* mouse = static_cast<QMouseEvent*>(event);
            const auto* widget = static_cast<QWidget*>(watched);
            // The release must also fall inside the widget: pressing on a label and dragging off
            // it before releasing is no click.
            const bool click = pressed_ == watched && mouse->button() == Qt::LeftButton &&
                               widget->rect().contains(mouse->position().toPoint());
            pressed_ = nullptr;
            if (click)
                clicked_(watched);
        }
        // Events are never consumed, so the labels still receive them.
        return false;
    }

  private:
    std::function<void(QObject*)> clicked_;
    QObject* pressed_ = nullptr;
};

}  // namespace

void TOstrelMainForm::ConnectLanguageControls() {
    // One filter serves both labels and tells them apart by the watched object.
    auto* clicks = new LabelClicks(this, [this](QObject* label) {
        if (label == InLang)
            InLangClick();
        else if (label == OutLang)
            OutLangClick();
    });
    InLang->installEventFilter(clicks);
    OutLang->installEventFilter(clicks);
    connect(CangeLang, &QPushButton::clicked, this, [this] { CangeLangClick(); });
}

void TOstrelMainForm::BuildLanguagePickers() {
    // The catalogue is rebuilt for the interface language before the old pickers are deleted, so
    // pickers made afterwards are filled from it.
    BuildLangCatalogue(InterfaceLanguage() == kLangEnglish);
    delete SourcePicker;
    delete TargetPicker;
    LoadLanguageValues();
    ShowLanguagePair();
    FormResize();
}

void TOstrelMainForm::ShowLanguagePair() {
    if (!ControlsBuilt())
        return;
    InLang->setText(EntryName(PickerEntryFor(CurFromLang)));
    OutLang->setText(EntryName(PickerEntryFor(CurToLang)));
}

TPopUpForm* TOstrelMainForm::SourcePickerWindow() {
    MakeLanguagePickers();
    return SourcePicker;
}

TPopUpForm* TOstrelMainForm::TargetPickerWindow() {
    MakeLanguagePickers();
    return TargetPicker;
}

void TOstrelMainForm::MakeLanguagePickers() {
    // Both pickers are kept or remade together: if either is missing, both are deleted and rebuilt
    // so they carry the same entries.
    if (SourcePicker != nullptr && TargetPicker != nullptr)
        return;
    delete SourcePicker;
    delete TargetPicker;
    const bool english = InterfaceLanguage() == kLangEnglish;
    const int rows = (LangCount + 6) / 7;
    SourcePicker = new TPopUpForm(this, rows, kPickerColumns);
    TargetPicker = new TPopUpForm(this, rows, kPickerColumns);
    // The names also title the windows, which no taskbar shows; tests find them by it.
    for (auto [picker, name] : {std::pair{SourcePicker.data(), "SourcePicker"},
                                std::pair{TargetPicker.data(), "TargetPicker"}}) {
        picker->setObjectName(name);
        picker->setWindowTitle(name);
    }
    SourcePicker->OnGange = [this](TPopUpForm* sender, const std::string& code,
                                   const QString& caption) {
        SourceLanguageChosen(sender, code, caption);
    };
    TargetPicker->OnGange = [this](TPopUpForm* sender, const std::string& code,
                                   const QString& caption) {
        TargetLanguageChosen(sender, code, caption);
    };
    // Only the source list starts with the automatic entry, carrying index 0; the target has no
    // such choice.
    SourcePicker->AddItem(MessageText(static_cast<int>(Msg::Autodetect)), 0, true, true);
    for (int index : LangPickerOrder(english)) {
        const TLangRec& entry = LangList[static_cast<std::size_t>(index)];
        const QString name = QString::fromStdString(entry.lang);
        SourcePicker->AddItem(name, index, entry.marked, entry.basic);
        TargetPicker->AddItem(name, index, entry.marked, entry.basic);
    }
    SourcePicker->SetCurrentSel(PickerEntryFor(CurFromLang));
    TargetPicker->SetCurrentSel(PickerEntryFor(CurToLang));
}

void TOstrelMainForm::SourceLanguageChosen(TPopUpForm*, const std::string& LangId, const QString&) {
    ApplyChosenLanguage(InLang, CurFromLang, "fromLng", LangId);
}

void TOstrelMainForm::TargetLanguageChosen(TPopUpForm*, const std::string& LangId, const QString&) {
    ApplyChosenLanguage(OutLang, CurToLang, "toLng", LangId);
}

void TOstrelMainForm::ApplyChosenLanguage(QLabel* label, std::string& current,
                                          const char* settingName, const std::string& code) {
    // The label is set from the chosen code, which then becomes current and is written under
    // settingName.
    label->setText(EntryName(PickerEntryFor(code)));
    current = code;
    RegWriteString(settingName, code);
    FormResize();
    // A new pair is translated at once only when online and not in advanced mode.
    if (Connected.load() && !AdvancedMode())
        StartTranslation();
}

void TOstrelMainForm::InLangClick() {
    TPopUpForm* picker = SourcePickerWindow();
    const QPoint pointer = QCursor::pos();
    // Clicking the source label while its picker is open hides it; the target label always pops
    // its picker up at the pointer.
    if (picker->isVisible())
        picker->hide();
    else
        picker->PopUp(pointer.x(), pointer.y());
}

void TOstrelMainForm::OutLangClick() {
    const QPoint pointer = QCursor::pos();
    TargetPickerWindow()->PopUp(pointer.x(), pointer.y());
}

void TOstrelMainForm::CangeLangClick() {
    // Automatic detection has no language to become the target.
    if (CurFromLang.empty())
        return;
    std::swap(CurFromLang, CurToLang);
    // Entries are looked up after the swap, so each picker selects its new code.
    const int from = PickerEntryFor(CurFromLang);
    const int to = PickerEntryFor(CurToLang);
    ShowLanguagePair();
    // Pickers not yet made select the pair when they are.
    if (SourcePicker != nullptr)
        SourcePicker->SetCurrentSel(from);
    RegWriteString("fromLng", CurFromLang);
    if (TargetPicker != nullptr)
        TargetPicker->SetCurrentSel(to);
    RegWriteString("toLng", CurToLang);
    FormResize();
    if (Connected.load() && !AdvancedMode())
        StartTranslation();
}

// Either picker may not exist yet, hence the null checks.
void TOstrelMainForm::HideLanguagePickers() {
    for (TPopUpForm* picker : {SourcePicker.data(), TargetPicker.data()}) {
        if (picker != nullptr)
            picker->hide();
    }
}

}  // namespace ostrel
