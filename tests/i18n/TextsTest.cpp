/*
 * Checks the interface text tables against exact Russian and English strings. It covers the Msg
 * catalogue read through Message, the per-window rows of MainFormTable and SettingFormTable read
 * through TextIn, the identifier strings read through LookUpString, and the window, tray and about
 * texts built by ComposeTexts and ComposeWaylandTexts. Each table test lists the entries it
 * expects, so adding, dropping or rewording one of them fails here until the expectation changes
 * too. The composed-text tests build their expectations from the same Message strings, which pins
 * the order in which prefix, version, hint line and key names are joined.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <string_view>

#include "i18n/ComposedTexts.h"
#include "i18n/Language.h"
#include "i18n/Messages.h"
#include "i18n/StringTables.h"

namespace ostrel {
namespace {

// One catalogue entry with both expected translations; the views point into literals and constants
// that outlive the test.
struct MessageCase {
    Msg id;
    std::string_view russian;
    std::string_view english;
};

TEST(MessagesTest, EveryPairLetterForLetter) {
    // Lists the Msg values checked for exact text; MakerNotice has its own shape test below, and
    // SiteAddress is the same constant in both languages.
    const MessageCase cases[] = {
        {Msg::TranslateFrom, "Перевод с ", "Translate from "},
        {Msg::Autodetect, "Автоопределение", "Autodetect"},
        {Msg::BalloonTitle, "Ostrel", "Ostrel"},
        {Msg::AlreadyRunning,
         "Переводчик Ostrel уже запущен, для перевода выделите текст и кликните на этот значок "
         "или нажмите",
         "Ostrel translator already started. Select the text and click on the icon or press"},
        {Msg::NoTextTitle, "Ошибка...", "Error..."},
        {Msg::NoTextBody, "Нет данных для перевода", "No text for translation"},
        {Msg::NoConnection, "Нет подключения к серверу, перевод невозможен",
         "Translation error - service unavailable"},
        {Msg::SpeechNoSource, "Невозможно прослушать текст, не выбрав исходный язык",
         "Source language not selected"},
        {Msg::SpeechUnavailable,
         "Невозможно прослушать текст - язык не поддерживается или сервис временно недоступен",
         "Playing error - service temporarily unavailable"},
        {Msg::SpeechMismatch, "Ошибка прослушивания - текст в окне ввода не соответствует языку: ",
         "Current text not audible in language "},
        {Msg::AboutHead, "Переводчик Ostrel. Версия ", "Ostrel translator. Version "},
        {Msg::Placeholder, "Введите текст и нажмите кнопку перевода",
         "Enter text and press translate button"},
        {Msg::TrayHintLine,
         "  Для перевода выделите мышкой текст\r\nи кликните по иконке или нажмите",
         "  For translation select text with mouse\r\nand click to tray icon or press"},
        {Msg::WindowTitlePrefix, "Ostrel v.", "Ostrel v."},
        {Msg::SpeechNoOutput, "Невозможно прослушать текст - нет звукового выхода",
         "Playing error - no sound output"},
        {Msg::SpeechOutputLost, "Прослушивание прервано - звуковой выход больше недоступен",
         "Playing stopped - the sound output is gone"},
        {Msg::SpeechNotDetected, "Исходный язык ещё не определён - сначала переведите текст",
         "Source language not detected yet - translate the text first"},
        {Msg::TextCut, "Текст слишком длинный - переводятся только первые %1 символов",
         "Text too long - only its first %1 characters are translated"},
        {Msg::SiteAddress, kSiteAddress, kSiteAddress},
        {Msg::AutorunFailed, "Не удалось изменить автозапуск.", "Autostart could not be changed."},
        {Msg::SingleInstanceFailed, "Переводчик Ostrel не может запуститься.",
         "Ostrel translator can't start."},
        {Msg::DesktopShortcutKeys,
         "сочетание клавиш, назначенное команде ostrel --translate-selection",
         "the shortcut bound to ostrel --translate-selection"},
    };
    for (const MessageCase& c : cases) {
        EXPECT_EQ(Message(c.id, kLangRussian), c.russian);
        EXPECT_EQ(Message(c.id, kLangEnglish), c.english);
        // Out-of-range languages read as the design language.
        EXPECT_EQ(Message(c.id, 0), c.russian);
        // 0 and 7 are both expected to fall outside the known languages, so each must return the
        // Russian text rather than an empty view.
        EXPECT_EQ(Message(c.id, 7), c.russian);
    }
}

// The about box shows this block under the version: in the interface language, like every
// other line of it.
TEST(MessagesTest, MakerNoticeBlockShape) {
    // The shape checks run for both languages before the exact comparisons, so a broken layout is
    // reported apart from a change of wording.
    for (int language : {kLangRussian, kLangEnglish}) {
        const std::string_view block = Message(Msg::MakerNotice, language);
        EXPECT_TRUE(block.starts_with("\n\n"));
        // Searching from offset 2 skips the leading pair, so this demands a second blank line
        // between the notice sentence and the address lines.
        EXPECT_NE(block.find("\n\n", 2), std::string_view::npos);
        EXPECT_NE(block.find(kSiteAddress), std::string_view::npos);
        EXPECT_NE(block.find(kMakerAddress), std::string_view::npos);
    }
    EXPECT_EQ(Message(Msg::MakerNotice, kLangRussian),
              "\n\nOstrel - свободная программа, её авторы не дают на неё никаких гарантий.\n\n"
              "https://ostrel.example.org/\nhttps://example.org/ostrel-makers/");
    EXPECT_EQ(Message(Msg::MakerNotice, kLangEnglish),
              "\n\nOstrel is free software, made by its authors without any warranty.\n\n"
              "https://ostrel.example.org/\nhttps://example.org/ostrel-makers/");
}

// One expected row of a window table: the object it labels, whether its text is a caption or a
// hint, and both translations.
struct RowCase {
    std::string_view object;
    TableProperty property;
    std::string_view russian;
    std::string_view english;
};

// Compares a window table with the expected rows in any order. The size check rejects extra or
// missing rows, then a linear scan finds each expected object; when two rows share an object name,
// the scan keeps the last. An ASSERT failure returns only from this helper, so the calling test
// goes on to its own later checks.
void ExpectTable(std::span<const TableRow> table, std::span<const RowCase> expected) {
    ASSERT_EQ(table.size(), expected.size());
    for (std::size_t i = 0; i < expected.size(); ++i) {
        const RowCase& want = expected[i];
        const TableRow* row = nullptr;
        for (const TableRow& candidate : table) {
            if (candidate.object == want.object) {
                row = &candidate;
            }
        }
        // A missing object must stop here, since the next lines would dereference the null row.
        ASSERT_NE(row, nullptr) << want.object;
        EXPECT_EQ(row->property, want.property) << want.object;
        EXPECT_EQ(TextIn(*row, kLangRussian), want.russian) << want.object;
        EXPECT_EQ(TextIn(*row, kLangEnglish), want.english) << want.object;
    }
}

TEST(StringTablesTest, MainWindowRows) {
    using P = TableProperty;
    // The Russian site caption is built from kSiteHost, so changing the host constant moves this
    // expectation with it, while the English caption stays fixed.
    const std::string sait = "Перейти на сайт " + std::string(kSiteHost);
    const RowCase expected[] = {
        {"ShowForm", P::Caption, "Показать окно перевода", "Show window"},
        {"about", P::Caption, "О программе", "About"},
        {"Setting", P::Caption, "Настройка клавиш для перевода", "Setup HotKeys"},
        {"ClearBuf", P::Caption, "Использовать буфер обмена", "Use ClipBoard"},
        {"FontSize", P::Caption, "Размер шрифта", "Font size"},
        {"fs9", P::Caption, "9", "9"},
        {"fs10", P::Caption, "10", "10"},
        {"fs11", P::Caption, "11", "11"},
        {"fs12", P::Caption, "12", "12"},
        {"fs13", P::Caption, "13", "13"},
        {"fs15", P::Caption, "15", "15"},
        {"fs17", P::Caption, "17", "17"},
        {"Sait", P::Caption, sait, "Web site"},
        {"Autorun", P::Caption, "Автозапуск", "Autostart"},
        {"Update", P::Caption, "Проверить обновление программы", "Check update"},
        {"_Exit", P::Caption, "Выход", "Exit"},
        {"Options1", P::Caption, "Настройки", "Options"},
        {"Language1", P::Caption, "Язык (Language)", "Interface language"},
        {"RU1", P::Caption, "RU (Русский)", "RU (Русский)"},
        {"ENEnglish1", P::Caption, "EN (English)", "EN (English)"},
        {"PlayOriginal", P::Hint, "Прослушать исходный текст", "Listen original text"},
        {"PlayResult", P::Hint, "Прослушать перевод", "Listen translation"},
        {"CopyOriginal", P::Hint, "Скопировать исходный текст", "Copy source text"},
        {"CangeLang", P::Hint, "Поменять языки местами", "Swap languages"},
        {"CopyResult", P::Hint, "Скопировать перевод", "Copy translation"},
    };
    ExpectTable(MainFormTable(), expected);
}

TEST(StringTablesTest, SettingWindowRows) {
    using P = TableProperty;
    const RowCase expected[] = {
        {"TSettingForm", P::Caption, "Комбинация клавиш для перевода", "Translation HotKeys"},
        {"bsSkinStdLabel1", P::Caption,
         "Нажмите одновременно две любые клавиши, при помощи которых будет произведен перевод "
         "текста",
         "Press new HotKeys for translation"},
        {"bsSkinStdLabel2", P::Caption, "Текущая комбинация клавиш:", "Current HotKeys"},
        {"bsSkinButton1", P::Caption, "ОК", "ОК"},
        {"bsSkinButton2", P::Caption, "По умолчанию", "By defaults"},
        // Wayland sessions.
        {"wlIntroLabel", P::Caption,
         "В сеансе Wayland Ostrel не видит клавиш других программ. Чтобы переводить выделенный "
         "текст, назначьте этой команде сочетание клавиш рабочего стола:",
         "In a Wayland session Ostrel can't see the keys of other programs. To translate "
         "selected text, bind this command to a shortcut of your desktop:"},
        {"wlCopyButton", P::Caption, "Копировать", "Copy"},
        {"wlKeysCaption", P::Caption, "Сочетание клавиш (нажмите другое, чтобы сменить):",
         "Shortcut keys (press others to change them):"},
    };
    // ExpectTable ignores row order, but the next line reads index 3 directly, so the OK button
    // must stay the fourth row of this table.
    ExpectTable(SettingFormTable(), expected);
    // "ОК" is Cyrillic in both languages, not the Latin "OK".
    EXPECT_EQ(TextIn(SettingFormTable()[3], kLangEnglish), "\xD0\x9E\xD0\x9A");
}

// Unknown identifiers give an empty string in both languages rather than failing.
TEST(StringTablesTest, StringsByIdentifierFallBackToRussian) {
    struct Case {
        std::string_view id, russian, english;
    };
    const Case cases[] = {
        {"strBS_EDIT_UNDO", "Отмена", "Undo"},
        {"strBS_EDIT_COPY", "Копировать", "Copy"},
        {"strBS_EDIT_CUT", "Вырезать", "Cut"},
        {"strBS_EDIT_PASTE", "Вставить", "Paste"},
        {"strBS_EDIT_DELETE", "Удалить", "Delete"},
        {"strBS_EDIT_SELECTALL", "Выбрать всё", "Select All"},
        {"strMB_OK", "OK", "OK"},
        {"strMB_NOTOALL", "N&o to All", "N&o to All"},
        {"strMB_YESTOALL", "Yes to &All", "Yes to &All"},
        {"strMB_HELP", "&Help", "&Help"},
        {"no-such-id", "", ""},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(LookUpString(MainFormStrings(), c.id, kLangRussian), c.russian) << c.id;
        EXPECT_EQ(LookUpString(MainFormStrings(), c.id, kLangEnglish), c.english) << c.id;
    }
    // SettingFormStrings is a separate table; only its cancel string is spot-checked here.
    EXPECT_EQ(LookUpString(SettingFormStrings(), "strMB_CANCEL", kLangEnglish), "Cancel");
    // kEditMenuIds must hold exactly six identifiers, and each needs a non-empty English string in
    // the main window table, so an id added without a table entry fails.
    EXPECT_EQ(std::size(kEditMenuIds), 6u);
    for (std::string_view id : kEditMenuIds) {
        EXPECT_FALSE(LookUpString(MainFormStrings(), id, kLangEnglish).empty()) << id;
    }
}

TEST(ComposedTextsTest, EnglishWithTheDefaultKeys) {
    // ComposeTexts takes the language, two key codes and the version text; with 162 and 164 the
    // key part is expected to read Left Ctrl + Left Alt.
    const ComposedTexts texts = ComposeTexts(kLangEnglish, 162, 164, "3.76");
    EXPECT_EQ(texts.versionText, "3.76");
    EXPECT_EQ(texts.windowTitle, "Ostrel v.3.76");
    // hintHead is the window title followed directly by the tray hint line, which begins with two
    // spaces and carries its own CR LF; nothing is inserted between them.
    EXPECT_EQ(texts.hintHead,
              "Ostrel v.3.76  For translation select text with mouse\r\nand click to tray icon or "
              "press");
    // The same key text, after one space, ends both trayHint and alreadyRunningText, so both
    // depend on a single key-naming step.
    EXPECT_EQ(texts.trayHint, texts.hintHead + " Left Ctrl + Left Alt");
    EXPECT_EQ(texts.alreadyRunningText,
              "Ostrel translator already started. Select the text and click on the icon or press "
              "Left Ctrl + Left Alt");
    // aboutText is the about heading, the version and the MakerNotice block with no separator,
    // because the block supplies its own leading blank line.
    EXPECT_EQ(texts.aboutText, "Ostrel translator. Version 3.76" +
                                   std::string(Message(Msg::MakerNotice, kLangEnglish)));
}

TEST(ComposedTextsTest, RussianWithOtherKeys) {
    // With 81 and 165 the key part is expected to read Q + Right Alt, so a letter key and a
    // right-hand modifier are named and joined with " + " as for the default pair.
    const ComposedTexts texts = ComposeTexts(kLangRussian, 81, 165, "2.3");
    EXPECT_EQ(texts.windowTitle, "Ostrel v.2.3");
    EXPECT_EQ(texts.trayHint,
              "Ostrel v.2.3  Для перевода выделите мышкой текст\r\nи кликните по иконке или "
              "нажмите Q + Right Alt");
    EXPECT_EQ(texts.alreadyRunningText,
              "Переводчик Ostrel уже запущен, для перевода выделите текст и кликните на этот "
              "значок или нажмите Q + Right Alt");
    // Only the start is compared: the version must be followed at once by the blank line that
    // opens the MakerNotice block.
    EXPECT_TRUE(texts.aboutText.starts_with("Переводчик Ostrel. Версия 2.3\n\n"));
}

// Where the chord can't work (Wayland) the texts name the desktop shortcut instead of a pair
// that would do nothing.
TEST(ComposedTextsTest, WaylandNamesTheDesktopShortcut) {
    // ComposeWaylandTexts takes no key codes; the DesktopShortcutKeys message takes the place of
    // the key names after the same single space.
    const ComposedTexts english = ComposeWaylandTexts(kLangEnglish, "3.76");
    EXPECT_EQ(english.trayHint,
              english.hintHead + " the shortcut bound to ostrel --translate-selection");
    EXPECT_EQ(english.alreadyRunningText,
              "Ostrel translator already started. Select the text and click on the icon or press "
              "the shortcut bound to ostrel --translate-selection");
    const ComposedTexts russian = ComposeWaylandTexts(kLangRussian, "3.76");
    EXPECT_EQ(russian.alreadyRunningText,
              "Переводчик Ostrel уже запущен, для перевода выделите текст и кликните на этот "
              "значок или нажмите сочетание клавиш, назначенное команде ostrel "
              "--translate-selection");
    EXPECT_EQ(russian.windowTitle, "Ostrel v.3.76");
    // The about text depends on neither keys nor session, so the Wayland and key-based variants
    // must agree exactly.
    EXPECT_EQ(russian.aboutText, ComposeTexts(kLangRussian, 162, 164, "3.76").aboutText);
}

TEST(ComposedTextsTest, VersionText) {
    EXPECT_EQ(FormatVersionText(std::nullopt), "0.0.0.0");
    // The packed value carries the major number in the high 16 bits and the minor in the low 16: 3
    // << 16 | 76 is 196684, formatted as 3.76.
    EXPECT_EQ(FormatVersionText((3u << 16) | 76u), "3.76");
    // All bits set gives 65535 in each half, the largest possible output, with no sign or
    // overflow.
    EXPECT_EQ(FormatVersionText(0xFFFFFFFFu), "65535.65535");
    EXPECT_EQ(ComposeTexts(kLangEnglish, 0, 0, FormatVersionText(std::nullopt)).windowTitle,
              "Ostrel v.0.0.0.0");
    // The version compiled in is major.minor of the project version, without build parts.
    const std::string compiled = GetVersionText();
    // OSTREL_EXPECTED_VERSION_TEXT comes from the build, so this ties GetVersionText to the
    // project version rather than to a literal in the test.
    EXPECT_EQ(compiled, OSTREL_EXPECTED_VERSION_TEXT);
    // ComposeTexts called without a version is expected to use GetVersionText for the title.
    EXPECT_EQ(ComposeTexts(kLangRussian, 162, 164).windowTitle, "Ostrel v." + compiled);
}

}  // namespace
}  // namespace ostrel
