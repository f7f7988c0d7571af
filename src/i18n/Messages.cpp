/*
 * Holds the program's own messages as a constexpr table of Russian and English texts keyed by Msg.
 * Message looks one up by identifier. An empty English cell makes the Russian text serve in both
 * languages.
 */
#include "i18n/Messages.h"

#include "i18n/Language.h"

namespace ostrel {

namespace {

// One row per Msg value; the enum order and the row order happen to match, but lookup goes by id,
// not by position.
struct MessagePair {
    Msg id;
    std::string_view russian;
    std::string_view english;  // empty: the Russian text serves
};

// Both texts of MakerNotice take this block through literal concatenation, so the two languages
// end with the same addresses. The macro is undefined right after the table.
#define OSTREL_ADDRESSES "https://ostrel.example.org/\nhttps://example.org/ostrel-makers/"

// Several texts are fragments that callers complete. TranslateFrom and SpeechMismatch end in a
// space before a language name, AlreadyRunning is followed by a key pair, and TextCut carries a %1
// marker. Message returns them unfilled.
constexpr MessagePair kMessages[] = {
    {Msg::TranslateFrom, "Перевод с ", "Translate from "},
    {Msg::Autodetect, "Автоопределение", "Autodetect"},
    {Msg::BalloonTitle, "Ostrel", ""},
    {Msg::AlreadyRunning,
     "Переводчик Ostrel уже запущен, для перевода выделите текст и кликните на этот значок или "
     "нажмите",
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
    {Msg::MakerNotice,
     "\n\nOstrel - свободная программа, её авторы не дают на неё никаких "
     "гарантий.\n\n" OSTREL_ADDRESSES,
     "\n\nOstrel is free software, made by its authors without any warranty.\n\n" OSTREL_ADDRESSES},
    {Msg::Placeholder, "Введите текст и нажмите кнопку перевода",
     "Enter text and press translate button"},
    {Msg::SiteAddress, "https://ostrel.example.org/", ""},
    {Msg::TrayHintLine, "  Для перевода выделите мышкой текст\r\nи кликните по иконке или нажмите",
     "  For translation select text with mouse\r\nand click to tray icon or press"},
    {Msg::WindowTitlePrefix, "Ostrel v.", ""},
    {Msg::AutorunFailed, "Не удалось изменить автозапуск.", "Autostart could not be changed."},
    {Msg::SingleInstanceFailed, "Переводчик Ostrel не может запуститься.",
     "Ostrel translator can't start."},
    {Msg::SpeechNoOutput, "Невозможно прослушать текст - нет звукового выхода",
     "Playing error - no sound output"},
    {Msg::SpeechOutputLost, "Прослушивание прервано - звуковой выход больше недоступен",
     "Playing stopped - the sound output is gone"},
    {Msg::SpeechNotDetected, "Исходный язык ещё не определён - сначала переведите текст",
     "Source language not detected yet - translate the text first"},
    {Msg::TextCut, "Текст слишком длинный - переводятся только первые %1 символов",
     "Text too long - only its first %1 characters are translated"},
    {Msg::DesktopShortcutKeys, "сочетание клавиш, назначенное команде ostrel --translate-selection",
     "the shortcut bound to ostrel --translate-selection"},
};

#undef OSTREL_ADDRESSES

}  // namespace

// Linear search in which the first row with the id wins. English is used only for language 2 with
// a non-empty cell; any other language gives Russian, and an id without a row gives an empty view.
// The view points into string literals, so it stays valid for the whole run. BalloonTitle in
// language 2 has an empty English cell and returns the Russian cell.
std::string_view Message(Msg id, int language) {
    for (const MessagePair& pair : kMessages) {
        if (pair.id == id) {
            if (language == kLangEnglish && !pair.english.empty()) {
                return pair.english;
            }
            return pair.russian;
        }
    }
    return {};
}

}  // namespace ostrel
