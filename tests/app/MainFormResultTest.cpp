/*
 * Checks how the main form handles the end of a translation and the steps around it. Most tests
 * call EndTrans directly with the detected source, the target, the text and a result code, then
 * check the window title, mode, size, text cutting and error balloons. The others press the
 * translate button against a scripted FakeService and wait for TransBusy to clear. balloons_ and
 * the clipboard show what the user is told and what is copied, and the last tests cover the paste
 * bound and the scroll bars.
 */
#include <QClipboard>
#include <QGuiApplication>
#include <QScreen>

#include "app/MainFormFixture.h"
#include "i18n/LangDispatcher.h"
#include "text/TextCut.h"

namespace ostrel::test {
namespace {

// One title expectation: the interface language, the detected source code and the title it must
// produce.
struct TitleCase {
    int language;
    const char* inLang;
    const char* title;
};

// The title names the detected source in the current interface language. Codes without a catalogue
// name leave only the prefix, while the empty code names the undefined language.
TEST_F(MainFormTest, EndTransTitlesTheSourceLanguage) {
    TOstrelMainForm& form = Created();
    const TitleCase cases[] = {
        {1, "en", "Перевод с Английского"},
        {2, "en", "Translate from English"},
        {1, "iw", "Перевод с Иврит"},
        {2, "iw", "Translate from Hebrew"},
        {1, "zh-CN", "Перевод с Китайского (упрощенная китайская, Китай)"},
        {1, "xx", "Перевод с "},
        {1, "ha", "Перевод с "},  // Hausa, which the catalogue lacks, is no longer Hebrew
        {1, "", "Перевод с Неизвестного"},
        {2, "", "Translate from Undefined"},
    };
    for (const TitleCase& c : cases) {
        form.siLangDispatcher1->SetActiveLanguage(c.language);
        form.EndTrans(c.inLang, "ru", "x", 0);
        EXPECT_EQ(form.windowTitle(), QString::fromUtf8(c.title)) << c.language << c.inLang;
        // The detected code is kept as given, even when it has no name.
        EXPECT_EQ(form.DetectedLang, c.inLang);
    }
}

// A window already shown keeps its mode, size and place even for a long result, yet the busy flag
// and the button are still restored.
TEST_F(MainFormTest, AVisibleWindowKeepsModeSizeAndPlace) {
    TOstrelMainForm& form = Created();
    form.SetAdvancedMode(true);
    form.SetClientWidth(520);
    form.move(13, 17);
    form.ZozeShow();
    const QRect before = form.geometry();
    // Marks a translation as running so the test can see EndTrans clear it.
    form.TransBusy = true;
    form.TransButton->setEnabled(false);
    form.EndTrans("en", "ru", std::string(3000, 'w') + " end", 0);
    EXPECT_TRUE(form.AdvancedMode());
    EXPECT_EQ(form.geometry(), before);
    EXPECT_TRUE(form.bsSkinMemo2->toPlainText().endsWith(" end"));
    EXPECT_FALSE(form.TransBusy);
    EXPECT_TRUE(form.TransButton->isEnabled());
}

// A hidden window that gets a short or empty result switches to the compact mode at 400 by 210. It
// is centred on the primary screen within two pixels, at opacity 250.
TEST_F(MainFormTest, AShortResultOpensAtTheMinimumSizeCentred) {
    TOstrelMainForm& form = Created();
    form.SetAdvancedMode(true);
    form.SetClientWidth(600);
    for (const char* text : {"Hello", ""}) {
        form.hide();
        form.EndTrans("en", "ru", text, 0);
        EXPECT_TRUE(form.isVisible()) << text;
        EXPECT_FALSE(form.AdvancedMode());
        EXPECT_EQ(form.ClientWidth(), 400);
        EXPECT_EQ(form.ClientHeight(), 210);
        const QRect screen = QGuiApplication::primaryScreen()->geometry();
        EXPECT_LE((form.geometry().center() - screen.center()).manhattanLength(), 2);
        EXPECT_EQ(form.SkinOpacity(), 250);
    }
}

// The text wraps to more lines than the minimum window holds, so the window grows in steps of 40
// wide and 20 high from 400 by 210. Three steps, for example, give 520 by 270, a growth of 120 and
// 60.
TEST_F(MainFormTest, ALongResultGrowsUntilItFitsWithALineToSpare) {
    TOstrelMainForm& form = Created();
    QString text;
    for (int i = 0; i < 40; ++i)
        text += "a sentence of several words that wraps ";
    form.EndTrans("en", "ru", text.toStdString(), 0);
    ASSERT_TRUE(form.isVisible());
    const int grownWidth = form.ClientWidth() - 400;
    const int grownHeight = form.ClientHeight() - 210;
    EXPECT_GT(grownWidth, 0);
    EXPECT_EQ(grownWidth % 40, 0);
    EXPECT_EQ(grownWidth, 2 * grownHeight) << "40 x 20 per step";
    // Growth stops with fewer lines shown than fit, which leaves a spare line.
    EXPECT_LT(form.bsSkinMemo2->DisplayLineCount(), VisibleLineCount(*form.bsSkinMemo2));

    // One step less would not have fitted.
    form.hide();
    // One step back from the final size must leave at least as many lines as fit.
    form.SetClientHeight(form.ClientHeight() - 20);
    form.SetClientWidth(form.ClientWidth() - 40);
    EXPECT_GE(form.bsSkinMemo2->DisplayLineCount(), VisibleLineCount(*form.bsSkinMemo2));
}

// Three thousand lines cannot fit, so the window stops within one step of the available area in
// each direction and the result field scrolls instead.
TEST_F(MainFormTest, GrowthStopsAtTheScreenAndTheFieldScrolls) {
    TOstrelMainForm& form = Created();
    QString text;
    for (int i = 0; i < 3000; ++i)
        text += QString("line %1\n").arg(i);
    form.EndTrans("en", "ru", text.toStdString(), 0);
    ASSERT_TRUE(form.isVisible());
    const QRect area = QGuiApplication::primaryScreen()->availableGeometry();
    EXPECT_LE(form.width(), area.width());
    EXPECT_LE(form.height(), area.height());
    // Within one step: another 40 wide or 20 high would pass the available area.
    EXPECT_GT(form.width() + 40, area.width());
    EXPECT_GT(form.height() + 20, area.height());
    EXPECT_GE(form.bsSkinMemo2->DisplayLineCount(), VisibleLineCount(*form.bsSkinMemo2));
    EXPECT_GT(form.bsSkinScrollBar2->maximum(), 0) << "the field scrolls";
    EXPECT_TRUE(PumpEventsUntil([&] { return form.bsSkinScrollBar2->isVisibleTo(&form); }));
}

TEST_F(MainFormTest, GrowthStopsWhereTheWindowCannotGrow) {
    TOstrelMainForm& form = Created();
    // The maximum size caps growth below the screen, so the text is left overflowing the field.
    form.setMaximumSize(520, 300);  // as a window system's cap would hold it
    QString text;
    for (int i = 0; i < 300; ++i)
        text += QString("line %1\n").arg(i);
    form.EndTrans("en", "ru", text.toStdString(), 0);
    ASSERT_TRUE(form.isVisible());
    EXPECT_LE(form.width(), 520);
    EXPECT_LE(form.height(), 300);
    EXPECT_GT(form.bsSkinMemo2->DisplayLineCount(), VisibleLineCount(*form.bsSkinMemo2));
}

TEST_F(MainFormTest, AnAnswerOfMegabytesIsCutBeforeItIsShown) {
    TOstrelMainForm& form = Created();
    std::string answer;
    // Fills 4 << 20 bytes, 16 at a time, with ASCII only, so bytes and characters count the same
    // for the substr comparison.
    while (answer.size() < (std::size_t{4} << 20))
        answer += "0123456789abcdef";  // one line with nowhere to wrap
    form.EndTrans("en", "ru", answer, 0);
    ASSERT_TRUE(form.isVisible());
    EXPECT_EQ(form.bsSkinMemo2->toPlainText().toStdString(), answer.substr(0, kMaxResultText));
}

// Code 1 with no text is a failure: the window stays hidden, the busy state is undone and one
// balloon reports it for 10 seconds.
TEST_F(MainFormTest, AFailedRequestIsReportedNotShownEmpty) {
    TOstrelMainForm& form = Created();
    form.siLangDispatcher1->SetActiveLanguage(2);
    form.TransBusy = true;
    form.TransButton->setEnabled(false);
    form.EndTrans("", "ru", "", 1);
    EXPECT_FALSE(form.isVisible());
    EXPECT_FALSE(form.TransBusy);
    EXPECT_TRUE(form.TransButton->isEnabled());
    ASSERT_EQ(balloons_.size(), 1u);
    EXPECT_EQ(balloons_[0].title, "Ostrel");
    EXPECT_EQ(balloons_[0].text, "Translation error - service unavailable");
    EXPECT_EQ(balloons_[0].kind, 1);
    EXPECT_EQ(balloons_[0].seconds, 10);

    // Something was read before the failure: it is shown, with the notice.
    form.EndTrans("en", "ru", "partial", 1);
    EXPECT_TRUE(form.isVisible());
    EXPECT_EQ(form.bsSkinMemo2->toPlainText(), "partial");
    EXPECT_EQ(balloons_.size(), 2u);

    // Codes 0 and -1 are results.
    form.hide();
    form.EndTrans("en", "ru", "", -1);
    EXPECT_TRUE(form.isVisible());
    EXPECT_EQ(balloons_.size(), 2u);
}

TEST_F(MainFormTest, ServiceLineBreaksShowAsLines) {
    TOstrelMainForm& form = Created();
    // Each CR LF pair from the service becomes a single line break, so the field holds two lines.
    form.EndTrans("en", "ru", "one\r\ntwo", 0);
    EXPECT_EQ(form.bsSkinMemo2->toPlainText(), "one\ntwo");
    EXPECT_EQ(form.bsSkinMemo2->DisplayLineCount(), 2);
}

// Three refusals before any request: no connection gives the unavailable balloon, an empty source
// gives the no-text balloon, and a translation already running makes the click do nothing.
TEST_F(MainFormTest, StartTranslationRefusesWithoutConnectionOrText) {
    TOstrelMainForm& form = Created();
    form.siLangDispatcher1->SetActiveLanguage(2);
    form.bsSkinMemo1->setPlainText("Hello");
    form.Connected = false;
    form.TransButton->click();
    ASSERT_EQ(balloons_.size(), 1u);
    EXPECT_EQ(balloons_[0].title, "Ostrel");
    EXPECT_EQ(balloons_[0].text, "Translation error - service unavailable");
    EXPECT_FALSE(form.TransBusy);

    form.Connected = true;
    form.bsSkinMemo1->clear();
    form.TransButton->click();
    ASSERT_EQ(balloons_.size(), 2u);
    EXPECT_EQ(balloons_[1].title, "Error...");
    EXPECT_EQ(balloons_[1].text, "No text for translation");
    EXPECT_EQ(balloons_[1].kind, 1);
    EXPECT_EQ(balloons_[1].seconds, 10);
    EXPECT_FALSE(form.TransBusy);
    EXPECT_TRUE(form.TransButton->isEnabled());

    form.bsSkinMemo1->setPlainText("Hello");
    form.TransBusy = true;
    form.TransButton->click();
    EXPECT_EQ(balloons_.size(), 2u) << "busy: silently nothing";
}

TEST_F(MainFormTest, TheTranslateButtonTranslatesThroughTheService) {
    // A click clears the result field and marks the form busy at once. The answer arrives later
    // through the event loop, fills the field and titles the window from the detected language.
    FakeService service;
    service.Script("/translate_a/single",
                   {{200, "application/json; charset=UTF-8",
                     R"([[["Привет, мир","Hello, world",null,null,1]],null,"en"])", 150}});
    TOstrelMainForm& form = Created(service.BaseUrl());
    form.siLangDispatcher1->SetActiveLanguage(2);
    form.CurFromLang = "";
    form.CurToLang = "ru";
    form.SetAdvancedMode(true);
    form.ZozeShow();
    form.bsSkinMemo1->setPlainText("Hello, world");
    form.bsSkinMemo2->setPlainText("old");
    form.Connected = true;
    form.TransButton->click();
    EXPECT_TRUE(form.TransBusy);
    EXPECT_FALSE(form.TransButton->isEnabled());
    EXPECT_EQ(form.bsSkinMemo2->toPlainText(), "");

    ASSERT_TRUE(PumpEventsUntil([&] { return !form.TransBusy; }));
    EXPECT_EQ(form.bsSkinMemo2->toPlainText(), "Привет, мир");
    EXPECT_EQ(form.windowTitle(), "Translate from English");
    EXPECT_TRUE(form.TransButton->isEnabled());
    EXPECT_TRUE(form.AdvancedMode()) << "the open translator stays as it is";
    const auto requests = service.Requests();
    ASSERT_EQ(requests.size(), 1u);
    EXPECT_NE(requests[0].query.find("tl=ru"), std::string::npos) << requests[0].query;
}

TEST_F(MainFormTest, TheServiceOf2026IsReachedThroughAnotherShape) {
    FakeService service;
    // The plain request is refused with 403, and a second script, keyed on a client parameter,
    // answers. The form must try again in that shape without a balloon, for two requests in all.
    service.Script("/translate_a/single", {{403, "text/html", "<html>Forbidden</html>"}});
    service.Script("/translate_a/single",
                   {{200, "application/json", R"([[["Ahoj","Hello",null,null,10]],null,"en"])"}},
                   {{"client", "at"}});
    TOstrelMainForm& form = Created(service.BaseUrl());
    form.CurFromLang = "";
    form.CurToLang = "cs";
    form.bsSkinMemo1->setPlainText("Hello");
    form.Connected = true;
    form.TransButton->click();
    ASSERT_TRUE(PumpEventsUntil([&] { return !form.TransBusy; }));
    EXPECT_EQ(form.bsSkinMemo2->toPlainText(), "Ahoj");
    EXPECT_TRUE(balloons_.empty());
    EXPECT_EQ(service.Requests().size(), 2u);
}

TEST_F(MainFormTest, ARefusalIsNamedInTheBalloonInBothLanguages) {
    FakeService service;
    // A 429 answer gives a balloon that adds the reason, worded in the interface language, under
    // the usual unavailability line, and the window stays hidden.
    service.Script("/translate_a/single", {{429, "text/html", "<html>Sorry...</html>"}});
    TOstrelMainForm& form = Created(service.BaseUrl());
    const std::pair<int, const char*> cases[] = {
        {2,
         "Translation error - service unavailable\nthe service limits requests from this network "
         "(HTTP 429); try again later"},
        {1,
         "Нет подключения к серверу, перевод невозможен\nсервис ограничивает запросы из этой "
         "сети (HTTP 429); попробуйте позже"},
    };
    for (const auto& [language, text] : cases) {
        form.siLangDispatcher1->SetActiveLanguage(language);
        balloons_.clear();
        form.bsSkinMemo1->setPlainText("Hello");
        form.Connected = true;
        form.TransButton->click();
        ASSERT_TRUE(PumpEventsUntil([&] { return !form.TransBusy; }));
        ASSERT_EQ(balloons_.size(), 1u) << language;
        EXPECT_EQ(balloons_[0].text, QString::fromUtf8(text));
        EXPECT_FALSE(form.isVisible());
    }
}

TEST_F(MainFormTest, APasteIntoTheSourceFieldStopsAtTheWindowBound) {
    TOstrelMainForm& form = Created();
    // A line of 1 << 20 characters with no break, far past kMaxWindowText.
    const QString line(1 << 20, QChar('x'));  // nowhere to wrap
    QGuiApplication::clipboard()->setText(line);
    form.bsSkinMemo1->setPlainText("ab");
    form.bsSkinMemo1->moveCursor(QTextCursor::End);
    form.bsSkinMemo1->paste();
    const QString kept = form.bsSkinMemo1->toPlainText();
    // The two existing characters keep their place and the paste fills the rest, so the field ends
    // exactly at the bound.
    EXPECT_EQ(kept.size(), static_cast<qsizetype>(kMaxWindowText));
    EXPECT_TRUE(kept.startsWith("abxxx"));

    // A selection the paste replaces leaves its room to the pasted text.
    form.bsSkinMemo1->selectAll();
    form.bsSkinMemo1->paste();
    EXPECT_EQ(form.bsSkinMemo1->toPlainText(), line.left(kMaxWindowText));

    // A full field takes nothing more; a short paste is whole.
    form.bsSkinMemo1->paste();
    EXPECT_EQ(form.bsSkinMemo1->toPlainText().size(), static_cast<qsizetype>(kMaxWindowText));
    QGuiApplication::clipboard()->setText("short");
    form.bsSkinMemo1->clear();
    form.bsSkinMemo1->paste();
    EXPECT_EQ(form.bsSkinMemo1->toPlainText(), "short");
}

// Each copy button puts its field's whole text on the clipboard, and an empty field empties it.
TEST_F(MainFormTest, CopyButtonsCopyTheWholeField) {
    TOstrelMainForm& form = Created();
    form.bsSkinMemo1->setPlainText("source text");
    form.bsSkinMemo2->setPlainText("");
    QGuiApplication::clipboard()->setText("before");
    form.CopyOriginal->click();
    EXPECT_EQ(QGuiApplication::clipboard()->text(), "source text");
    form.CopyResult->click();
    EXPECT_EQ(QGuiApplication::clipboard()->text(), "") << "an empty field empties it";
}

// A bar with nothing to scroll used to stand beside every field as a full-height thumb.
TEST_F(MainFormTest, ScrollBarsShowOnlyWhileTheTextOverflows) {
    // In advanced mode both fields are shown with their bars, so each bar's visibility follows its
    // own text.
    TOstrelMainForm& form = Created();
    form.SetAdvancedMode(true);
    form.ZozeShow();
    QString lines;
    for (int i = 0; i < 60; ++i)
        lines += QString("line %1\n").arg(i);
    struct Field {
        MemoField* memo;
        QScrollBar* bar;
    };
    // For each field the bar hides for one line, shows for sixty and hides again once the field is
    // cleared. Each check waits on events, so an update that lands later still counts.
    for (const Field& f : {Field{form.bsSkinMemo1, form.bsSkinScrollBar1},
                           Field{form.bsSkinMemo2, form.bsSkinScrollBar2}}) {
        f.memo->setPlainText("one line");
        EXPECT_TRUE(PumpEventsUntil([&] { return !f.bar->isVisibleTo(&form); }))
            << f.bar->objectName().toStdString() << " shows for one line";
        f.memo->setPlainText(lines);
        EXPECT_TRUE(PumpEventsUntil([&] { return f.bar->isVisibleTo(&form); }))
            << f.bar->objectName().toStdString() << " hides although the text overflows";
        f.memo->clear();
        EXPECT_TRUE(PumpEventsUntil([&] { return !f.bar->isVisibleTo(&form); }));
    }
    // The source field's bar goes with its field in the compact pop-up.
    form.bsSkinMemo1->setPlainText(lines);
    // In the compact mode the source bar stays hidden even with overflowing text, and it comes
    // back with advanced mode.
    form.SetAdvancedMode(false);
    EXPECT_FALSE(form.bsSkinScrollBar1->isVisibleTo(&form));
    form.SetAdvancedMode(true);
    EXPECT_TRUE(PumpEventsUntil([&] { return form.bsSkinScrollBar1->isVisibleTo(&form); }));
}

}  // namespace
}  // namespace ostrel::test
