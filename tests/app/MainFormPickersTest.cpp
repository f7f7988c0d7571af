#include <QLabel>
#include <QTest>

#include "app/MainFormFixture.h"
#include "i18n/LangDispatcher.h"
#include "settings/uRegUtil.h"
#include "skin/SkinElements.h"
#include "translate/LangCatalogue.h"
#include "ui/PopUpUnit.h"

namespace ostrel::test {
namespace {

// Uses the item's tag as an index into LangList to get its language code. The autodetect item
// carries tag 0, so callers that want a real language skip it.
std::string CodeOf(const QLabel* item) {
    return LangList[static_cast<std::size_t>(TPopUpForm::ItemTag(item))].langcod;
}

// Returns the first non-autodetect item whose code matches, or nullptr when the picker offers no
// such code. Callers assert on nullptr before they click.
QLabel* ItemFor(TPopUpForm* picker, const std::string& code) {
    for (QLabel* item : picker->Items()) {
        if (TPopUpForm::ItemTag(item) != 0 && CodeOf(item) == code)
            return item;
    }
    return nullptr;
}

// The autodetect entry is the first item of the source picker, as
// PickersListTheOfferedLanguagesInColumns checks. An empty picker yields nullptr.
QLabel* AutodetectItem(TPopUpForm* picker) {
    return picker->Items().empty() ? nullptr : picker->Items().front();
}

// Collects, in item order, the captions of items drawn in the selected colour. A test can then
// check that exactly one item is marked, or none.
std::vector<QString> Highlighted(TPopUpForm* picker) {
    std::vector<QString> captions;
    for (QLabel* item : picker->Items()) {
        if (TPopUpForm::ItemColour(item) == TPopUpForm::kSelectedColour)
            captions.push_back(item->text());
    }
    return captions;
}

std::string Stored(const char* name) {
    std::string value = "<none>";
    RegReadString(name, value);
    return value;
}

// A scripted translation service and a window in the pop-up (standard) mode with text in it.
class PickerChoiceTest : public MainFormTest {
  protected:
    // Scripts the answer before the form is created, so the form is built against this service's
    // URL. It then sets the mode, the source text and Connected, which decide whether a choice
    // sends a request.
    TOstrelMainForm& Ready(bool advanced, bool connected) {
        service_.Script("/translate_a/single",
                        {{200, "application/json; charset=UTF-8",
                          R"([[["Hallo","Hello",null,null,1]],null,"en"])"}});
        TOstrelMainForm& form = Created(service_.BaseUrl());
        form.SetAdvancedMode(advanced);
        form.bsSkinMemo1->setPlainText("Hello");
        form.Connected = connected;
        return form;
    }
    // Pops the picker up so the item is shown and can take the click at (4, 4) inside it. The
    // ASSERT_NE returns from this helper only, so a missing item fails the test while the caller
    // carries on.
    void Choose(TPopUpForm* picker, QLabel* item) {
        ASSERT_NE(item, nullptr);
        picker->PopUp(100, 100);
        QTest::mouseClick(item, Qt::LeftButton, {}, QPoint(4, 4));
    }
    // The query of the one request sent since the start, or "" when none was.
    std::string SentQuery() {
        // Waits for any translation in flight to finish, so a request started by a choice is in
        // the log before it is read.
        PumpEventsUntil([&] { return !form_->TransBusy; });
        const auto requests = service_.Requests();
        // A second request would mean one choice translated twice.
        EXPECT_LE(requests.size(), 1u);
        return requests.empty() ? "" : requests.back().query;
    }
    FakeService service_;
};

// Each interface language fixes its own item count, row count and captions. The geometry checks
// then derive every item's place and the picker's size from the item sizes.
TEST_F(MainFormTest, PickersListTheOfferedLanguagesInColumns) {
    struct Case {
        int language;
        std::size_t sourceItems;
        int rows;
        const char* first;
        const char* second;
        const char* last;
    };
    // Interface 2 gives English captions and interface 1 gives Russian ones. The counts differ by
    // two items and the row counts differ too, with six columns in both.
    const Case cases[] = {
        {2, 104, 18, "Autodetect", "Azerbaijani", "Zulu"},
        {1, 102, 19, "Автоопределение", "Азербайджанский", "Японский"},
    };
    for (const Case& c : cases) {
        ASSERT_TRUE(RegWriteInteger("InterfaceLang", c.language));
        // Dropping the form makes Created build a new one that reads the InterfaceLang just
        // written.
        form_.reset();
        TOstrelMainForm& form = Created();
        TPopUpForm* source = form.SourcePickerWindow();
        TPopUpForm* target = form.TargetPickerWindow();
        ASSERT_NE(source, nullptr);
        ASSERT_NE(target, nullptr);
        EXPECT_EQ(source->RowsCount, c.rows) << c.language;
        EXPECT_EQ(source->ColumsCount, 6);
        ASSERT_EQ(source->Items().size(), c.sourceItems) << c.language;
        ASSERT_EQ(target->Items().size(), c.sourceItems - 1) << c.language;
        EXPECT_EQ(source->Items()[0]->text(), QString::fromUtf8(c.first));
        EXPECT_EQ(TPopUpForm::ItemTag(source->Items()[0]), 0);
        EXPECT_EQ(source->Items()[1]->text(), QString::fromUtf8(c.second));
        EXPECT_EQ(source->Items().back()->text(), QString::fromUtf8(c.last));
        // The target picker is the source picker without its first item.
        for (std::size_t k = 1; k < source->Items().size(); ++k) {
            EXPECT_EQ(TPopUpForm::ItemTag(target->Items()[k - 1]),
                      TPopUpForm::ItemTag(source->Items()[k]));
        }
        for (TPopUpForm* picker : {source, target}) {
            const auto& items = picker->Items();
            // Items are stacked with a one-pixel gap, so the row pitch is an item's height plus
            // one, taking the first item's height for all.
            const int pitch = items[0]->height() + 1;
            int columnLeft = 0;
            for (std::size_t k = 0; k < items.size(); ++k) {
                // Items fill each column top to bottom. With 18 rows, item 20 sits in row 2 of the
                // second column.
                const int row = static_cast<int>(k) % picker->RowsCount;
                if (row == 0 && k > 0)
                    columnLeft += items[k - 1]->width() + 1;
                EXPECT_EQ(items[k]->pos(), QPoint(columnLeft, row * pitch)) << k;
                // items[k - row] is the top item of k's column, so every item must share its
                // column's width. For k = 0 the row is 0 and the item compares with itself.
                EXPECT_EQ(items[k]->width(), items[k - row]->width()) << "one width per column";
                EXPECT_GE(items[k]->width(), items[k]->sizeHint().width()) << k;
            }
            // The right edge of the last column plus the one-pixel gap after it.
            const int lastWidth = items.back()->x() + items.back()->width() + 1;
            EXPECT_EQ(picker->width(), lastWidth + 2) << "a one-pixel border each side";
            EXPECT_EQ(picker->height(), pitch * picker->RowsCount + 2);
        }
    }
}

// English captions with German stored as the target; each case pairs a code with the skin element
// and the colour its item must carry.
TEST_F(MainFormTest, ItemsShowFrequentAndSpokenLanguagesAndTheSelection) {
    ASSERT_TRUE(RegWriteInteger("InterfaceLang", 2));
    ASSERT_TRUE(RegWriteString("toLng", "de"));
    TOstrelMainForm& form = Created();
    TPopUpForm* target = form.TargetPickerWindow();
    struct Case {
        const char* code;
        const char* element;
        QColor colour;
    };
    // Element and colour are set independently: "sq" has a basic colour on a plain element, and
    // "de", the stored target, takes the selected colour on a marked element.
    const Case cases[] = {
        {"en", "label_marked", TPopUpForm::kBasicItemColour},  // frequent, spoken
        {"pt-br", "label", TPopUpForm::kItemColour},
        {"uk", "label", TPopUpForm::kItemColour},
        {"zh-CN", "label_marked", TPopUpForm::kBasicItemColour},
        {"sq", "label", TPopUpForm::kBasicItemColour},
        {"de", "label_marked", TPopUpForm::kSelectedColour},
    };
    for (const Case& c : cases) {
        QLabel* item = ItemFor(target, c.code);
        ASSERT_NE(item, nullptr) << c.code;
        EXPECT_EQ(SkinElementOf(item), c.element) << c.code;
        EXPECT_EQ(TPopUpForm::ItemColour(item), c.colour) << c.code;
        // Hovering swaps the element to its selected variant and leaving restores the original, so
        // the hover must not overwrite the remembered element.
        target->bsSkinLabelMouseEnter(item);
        EXPECT_EQ(SkinElementOf(item),
                  QString(c.element) == "label" ? "label_sel" : "label_marksel");
        target->bsSkinLabelMouseLeave(item);
        EXPECT_EQ(SkinElementOf(item), c.element) << c.code;
    }
    // Only the stored target is marked; with no source stored, the source picker marks its
    // autodetect item.
    EXPECT_EQ(Highlighted(target), std::vector<QString>{"German"});
    EXPECT_EQ(Highlighted(form.SourcePickerWindow()), std::vector<QString>{"Autodetect"});
}

// The target shown at start is Russian, whose item is already marked, and the test picks German.
TEST_F(PickerChoiceTest, ChoosingATargetStoresItAndTranslatesAgain) {
    TOstrelMainForm& form = Ready(/*advanced=*/false, /*connected=*/true);
    TPopUpForm* target = form.TargetPickerWindow();
    QLabel* russian = ItemFor(target, "ru");
    QLabel* german = ItemFor(target, "de");
    ASSERT_EQ(TPopUpForm::ItemColour(russian), TPopUpForm::kSelectedColour);
    Choose(target, german);
    EXPECT_EQ(form.CurToLang, "de");
    EXPECT_EQ(Stored("toLng"), "de");
    // No interface language is written here, and the form gives the label its Russian caption.
    EXPECT_EQ(form.OutLang->text(), "Немецкий");
    EXPECT_EQ(TPopUpForm::ItemColour(german), TPopUpForm::kSelectedColour);
    EXPECT_EQ(TPopUpForm::ItemColour(russian), TPopUpForm::kDeselectedColour)
        << "white, though it was pale blue";
    EXPECT_EQ(target->CurrentSel(), LangIndex("de"));
    // The picker stays up for a moment after the choice and then hides within two seconds; the
    // query is read only after that.
    EXPECT_TRUE(target->isVisible()) << "the new selection shows a moment";
    EXPECT_TRUE(PumpEventsUntil([&] { return !target->isVisible(); }, 2000));
    const std::string query = SentQuery();
    // No source is stored, so the request asks the service to detect it.
    EXPECT_NE(query.find("sl=auto"), std::string::npos) << query;
    EXPECT_NE(query.find("tl=de"), std::string::npos) << query;
}

// A source choice is stored and relabelled in every case, but a request goes out only in pop-up
// mode with a connection.
TEST_F(PickerChoiceTest, ChoosingASourceStoresItAndTranslatesOnlyInThePopUpWithAConnection) {
    struct Case {
        bool advanced;
        bool connected;
        bool translates;
    };
    const Case cases[] = {{false, true, true}, {true, true, false}, {false, false, false}};
    for (const Case& c : cases) {
        form_.reset();
        // Each case starts from a fresh form and a reset service, so the requests of an earlier
        // case are not counted.
        service_.Reset();
        service_.Script(
            "/translate_a/single",
            {{200, "application/json", R"([[["Hallo","Hello",null,null,1]],null,"en"])"}});
        // Stores an empty source so that English is not the item already selected and the click
        // counts as a change.
        RegWriteString("fromLng", "");
        TOstrelMainForm& form = Ready(c.advanced, c.connected);
        Choose(form.SourcePickerWindow(), ItemFor(form.SourcePickerWindow(), "en"));
        EXPECT_EQ(form.CurFromLang, "en");
        EXPECT_EQ(Stored("fromLng"), "en");
        EXPECT_EQ(form.InLang->text(), "Английский");
        // After the relabel, the swap button sits 8 pixels right of the source label's width and
        // the target label 25 pixels after the button.
        EXPECT_EQ(form.CangeLang->x(), form.InLang->width() + 8) << "labels re-placed";
        EXPECT_EQ(form.OutLang->x(), form.CangeLang->x() + 25);
        const std::string query = SentQuery();
        EXPECT_EQ(!query.empty(), c.translates) << c.advanced << c.connected;
        if (c.translates) {
            EXPECT_NE(query.find("sl=en"), std::string::npos) << query;
        }
        EXPECT_TRUE(balloons_.empty()) << "nothing is reported";
    }
}

// Choosing the first source item means detection: the code becomes empty, an empty string is
// stored rather than no value, and the label shows the undefined name.
TEST_F(PickerChoiceTest, AutodetectShowsTheUndefinedNameAndStoresAnEmptySource) {
    ASSERT_TRUE(RegWriteString("fromLng", "fr"));
    TOstrelMainForm& form = Ready(/*advanced=*/true, /*connected=*/true);
    EXPECT_EQ(form.InLang->text(), "Французский");
    Choose(form.SourcePickerWindow(), AutodetectItem(form.SourcePickerWindow()));
    EXPECT_EQ(form.CurFromLang, "");
    EXPECT_EQ(Stored("fromLng"), "");
    EXPECT_EQ(form.InLang->text(), "Неизвестный");
    EXPECT_EQ(Highlighted(form.SourcePickerWindow()), std::vector<QString>{"Автоопределение"});
}

TEST_F(PickerChoiceTest, ClickingTheSelectedItemOnlyClosesThePicker) {
    TOstrelMainForm& form = Ready(/*advanced=*/false, /*connected=*/true);
    TPopUpForm* target = form.TargetPickerWindow();
    int calls = 0;
    const auto handler = target->OnGange;
    // Wraps the handler to count its calls while still running the original. A click on the
    // already selected Russian item must close the picker without calling it, storing or
    // translating.
    target->OnGange = [&](TPopUpForm* s, const std::string& code, const QString& caption) {
        ++calls;
        handler(s, code, caption);
    };
    Choose(target, ItemFor(target, "ru"));
    EXPECT_TRUE(PumpEventsUntil([&] { return !target->isVisible(); }, 2000));
    EXPECT_EQ(calls, 0);
    // toLng was never written, so the read keeps its seed.
    EXPECT_EQ(Stored("toLng"), "<none>");
    EXPECT_EQ(Highlighted(target), std::vector<QString>{"Русский"});
    EXPECT_EQ(SentQuery(), "");
}

TEST_F(PickerChoiceTest, SwapExchangesAndStoresThePairUnlessTheSourceIsDetected) {
    // While the source is detected, a swap leaves the pair as it was, stores nothing and sends
    // nothing.
    TOstrelMainForm& form = Ready(/*advanced=*/false, /*connected=*/true);
    form.CangeLang->click();
    EXPECT_EQ(form.CurFromLang, "");
    EXPECT_EQ(form.CurToLang, "ru");
    EXPECT_EQ(Stored("fromLng"), "<none>") << "nothing stored";
    EXPECT_EQ(Stored("toLng"), "<none>");
    EXPECT_EQ(SentQuery(), "");

    // English is written straight to the settings, bypassing the pickers, and takes effect only
    // through the rebuild on the next line.
    ASSERT_TRUE(RegWriteString("fromLng", "en"));
    form.siLangDispatcher1->SetActiveLanguage(2);  // rebuilds; the stored pair comes back
    ASSERT_EQ(form.InLang->text(), "English");
    // Now both sides are real languages, so the swap exchanges them, stores both, relabels,
    // re-marks both pickers, re-places the button and translates with the new pair.
    form.CangeLang->click();
    EXPECT_EQ(form.CurFromLang, "ru");
    EXPECT_EQ(form.CurToLang, "en");
    EXPECT_EQ(Stored("fromLng"), "ru");
    EXPECT_EQ(Stored("toLng"), "en");
    EXPECT_EQ(form.InLang->text(), "Russian");
    EXPECT_EQ(form.OutLang->text(), "English");
    EXPECT_EQ(Highlighted(form.SourcePickerWindow()), std::vector<QString>{"Russian"});
    EXPECT_EQ(Highlighted(form.TargetPickerWindow()), std::vector<QString>{"English"});
    EXPECT_EQ(form.CangeLang->x(), form.InLang->width() + 8);
    const std::string query = SentQuery();
    EXPECT_NE(query.find("sl=ru"), std::string::npos) << query;
    EXPECT_NE(query.find("tl=en"), std::string::npos) << query;
}

TEST_F(PickerChoiceTest, AnInterfaceSwitchRebuildsThePickersAndKeepsTheChoice) {
    // Advanced mode offline, so the choices are stored without requests; the switch to interface 2
    // must replace both pickers and carry both choices over.
    TOstrelMainForm& form = Ready(/*advanced=*/true, /*connected=*/false);
    Choose(form.TargetPickerWindow(), ItemFor(form.TargetPickerWindow(), "de"));
    Choose(form.SourcePickerWindow(), ItemFor(form.SourcePickerWindow(), "zh-CN"));
    EXPECT_EQ(form.InLang->text(), "Китайский Упр.") << "the chosen item's own name";
    // QPointer becomes null once the old picker is destroyed, which shows the switch replaced it
    // rather than refilling it.
    QPointer<TPopUpForm> old = form.TargetPickerWindow();
    form.RU1Click(2);
    EXPECT_TRUE(old.isNull()) << "the old pickers are gone";
    // The English source list's 104 items less the autodetect item.
    EXPECT_EQ(form.TargetPickerWindow()->Items().size(), 103u);
    EXPECT_EQ(Highlighted(form.TargetPickerWindow()), std::vector<QString>{"German"});
    EXPECT_EQ(Highlighted(form.SourcePickerWindow()), std::vector<QString>{"Chinese (Simplified)"});
    EXPECT_EQ(form.OutLang->text(), "German");
    EXPECT_EQ(form.InLang->text(), "Chinese (Simplified)");
    EXPECT_EQ(form.TargetPickerWindow()->CurrentSel(), LangIndex("de"));
}

// Stored codes that no picker item carries must still give the labels a caption, and CurToLang
// must keep the stored code.
TEST_F(MainFormTest, StoredCodesThePickersDoNotOfferStillNameTheLabels) {
    struct Case {
        const char* fromLng;
        const char* toLng;
        const char* inLang;
        const char* outLang;
        std::vector<QString> sourceSelection;
        std::vector<QString> targetSelection;
    };
    const Case cases[] = {
        // Unknown: the undefined entry's name, a label that can still be clicked.
        {"xx", "xx", "Undefined", "Undefined", {"Autodetect"}, {}},
        // An unoffered twin: the offered entry of the same name.
        {"jv", "nb", "Javanese", "Norwegian", {"Javanese"}, {"Norwegian"}},
        {"zh-CN",
         "zh-TW",
         "Chinese (Simplified)",
         "Chinese (Traditional)",
         {"Chinese (Simplified)"},
         {"Chinese (Traditional)"}},
    };
    for (const Case& c : cases) {
        ASSERT_TRUE(RegWriteInteger("InterfaceLang", 2));
        ASSERT_TRUE(RegWriteString("fromLng", c.fromLng));
        ASSERT_TRUE(RegWriteString("toLng", c.toLng));
        form_.reset();
        TOstrelMainForm& form = Created();
        EXPECT_EQ(form.InLang->text(), c.inLang) << c.fromLng;
        EXPECT_EQ(form.OutLang->text(), c.outLang) << c.toLng;
        // The label keeps a usable width even when its caption comes from the fallback entry.
        EXPECT_GT(form.OutLang->width(), 30) << c.toLng;
        EXPECT_EQ(Highlighted(form.SourcePickerWindow()), c.sourceSelection) << c.fromLng;
        // An unknown target marks nothing, since the target picker has no autodetect item to fall
        // back on.
        EXPECT_EQ(Highlighted(form.TargetPickerWindow()), c.targetSelection) << c.toLng;
        EXPECT_EQ(form.CurToLang, c.toLng) << "the stored value stays until the user chooses";
        // Swapping keeps the labels named the same way.
        form.CangeLangClick();
        EXPECT_EQ(form.InLang->text(), c.outLang) << c.toLng;
        EXPECT_EQ(form.OutLang->text(), c.inLang) << c.fromLng;
    }
}

// The pickers are made when a label is first clicked: until then none exists, and the first
// click opens one that shows the pair as it is then, a swap made before included.
TEST_F(PickerChoiceTest, PickersMadeOnFirstClickShowTheCurrentPair) {
    // English is stored and the form is offline in advanced mode, so the swap below stores the
    // pair without a request.
    ASSERT_TRUE(RegWriteString("fromLng", "en"));
    TOstrelMainForm& form = Ready(/*advanced=*/true, /*connected=*/false);
    EXPECT_TRUE(form.findChildren<TPopUpForm*>().isEmpty()) << "no picker before first use";
    form.CangeLangClick();
    // The swap stores the new pair before any picker exists.
    EXPECT_EQ(Stored("fromLng"), "ru");
    form.ZozeShow();
    form.OutLangClick();
    // Found by object name as a child of the form, so the check does not depend on the accessor
    // that might create it.
    TPopUpForm* target = form.findChild<TPopUpForm*>("TargetPicker");
    ASSERT_NE(target, nullptr);
    EXPECT_TRUE(target->isVisible()) << "the first click opens it";
    EXPECT_EQ(Highlighted(target), std::vector<QString>{"Английский"});
    EXPECT_EQ(Highlighted(form.SourcePickerWindow()), std::vector<QString>{"Русский"});
    EXPECT_EQ(target, form.TargetPickerWindow()) << "made once";
    QTest::mouseClick(ItemFor(target, "de"), Qt::LeftButton, {}, QPoint(4, 4));
    EXPECT_EQ(form.CurToLang, "de");
    EXPECT_TRUE(PumpEventsUntil([&] { return !target->isVisible(); })) << "closes after a choice";
    form.hide();
}

// The same label toggles its picker, Esc closes only the picker, and both ZozeHide and a plain
// hide() close whichever picker is open.
TEST_F(MainFormTest, EscAndHidingTheWindowClosePickers) {
    TOstrelMainForm& form = Created();
    form.ZozeShow();
    form.InLangClick();
    ASSERT_TRUE(form.SourcePickerWindow()->isVisible());
    form.InLangClick();
    EXPECT_FALSE(form.SourcePickerWindow()->isVisible()) << "a second click on the label closes it";
    form.OutLangClick();
    ASSERT_TRUE(form.TargetPickerWindow()->isVisible());
    QTest::keyClick(form.TargetPickerWindow(), Qt::Key_Escape);
    EXPECT_FALSE(form.TargetPickerWindow()->isVisible());
    EXPECT_TRUE(form.isVisible()) << "Esc closes the picker only";
    form.OutLangClick();
    // The open target picker closes along with the window.
    form.ZozeHide();
    EXPECT_FALSE(form.TargetPickerWindow()->isVisible());
    form.ZozeShow();
    form.InLangClick();
    form.hide();  // as a new capture does
    EXPECT_FALSE(form.SourcePickerWindow()->isVisible());
}

}  // namespace
}  // namespace ostrel::test
