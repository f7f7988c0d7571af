/*
 * Holds the translation data of the two windows as constexpr arrays and serves it through span
 * getters and a lookup with Russian fallback. Object rows (TableRow) pair a Qt object name and a
 * property with the two texts; string rows (StringRow) pair an identifier with them. TextIn and
 * LookUpString share one picking rule in Pick. The arrays have static storage, so a holder such as
 * LangTable can keep the spans for the whole run.
 */
#include "i18n/StringTables.h"

#include "i18n/Language.h"

namespace ostrel {

namespace {

using P = TableProperty;

// Each object name must equal a Qt object name under one of the table's roots, or the row changes
// nothing. The font-size rows and the two language items leave English empty, so the same caption
// shows in both languages. The last five rows are Hint rows and set tool tips rather than
// captions.
constexpr TableRow kMainForm[] = {
    {"ShowForm", P::Caption, "Показать окно перевода", "Show window"},
    {"about", P::Caption, "О программе", "About"},
    {"Setting", P::Caption, "Настройка клавиш для перевода", "Setup HotKeys"},
    {"ClearBuf", P::Caption, "Использовать буфер обмена", "Use ClipBoard"},
    {"FontSize", P::Caption, "Размер шрифта", "Font size"},
    {"fs9", P::Caption, "9", ""},
    {"fs10", P::Caption, "10", ""},
    {"fs11", P::Caption, "11", ""},
    {"fs12", P::Caption, "12", ""},
    {"fs13", P::Caption, "13", ""},
    {"fs15", P::Caption, "15", ""},
    {"fs17", P::Caption, "17", ""},
    // The Russian caption names the product site's host (see kSiteHost in i18n/Messages.h).
    {"Sait", P::Caption, "Перейти на сайт ostrel.example.org", "Web site"},
    {"Autorun", P::Caption, "Автозапуск", "Autostart"},
    {"Update", P::Caption, "Проверить обновление программы", "Check update"},
    {"_Exit", P::Caption, "Выход", "Exit"},
    {"Options1", P::Caption, "Настройки", "Options"},
    {"Language1", P::Caption, "Язык (Language)", "Interface language"},
    {"RU1", P::Caption, "RU (Русский)", ""},
    {"ENEnglish1", P::Caption, "EN (English)", ""},
    {"PlayOriginal", P::Hint, "Прослушать исходный текст", "Listen original text"},
    {"PlayResult", P::Hint, "Прослушать перевод", "Listen translation"},
    {"CopyOriginal", P::Hint, "Скопировать исходный текст", "Copy source text"},
    {"CangeLang", P::Hint, "Поменять языки местами", "Swap languages"},
    {"CopyResult", P::Hint, "Скопировать перевод", "Copy translation"},
};

// Message-box captions, the same in both languages; "&" marks the access key.
#define OSTREL_MESSAGE_BOX_STRINGS                                                                 \
    {"strMB_WARNING", "Warning", ""}, {"strMB_ERROR", "Error", ""},                                \
        {"strMB_INFORMATION", "Information", ""}, {"strMB_CONFIRM", "Confirm", ""},                \
        {"strMB_YES", "&Yes", ""}, {"strMB_NO", "&No", ""}, {"strMB_OK", "OK", ""},                \
        {"strMB_CANCEL", "Cancel", ""}, {"strMB_ABORT", "&Abort", ""},                             \
        {"strMB_RETRY", "&Retry", ""}, {"strMB_IGNORE", "&Ignore", ""}, {"strMB_ALL", "&All", ""}, \
        {"strMB_NOTOALL", "N&o to All", ""}, {"strMB_YESTOALL", "Yes to &All", ""}, {              \
        "strMB_HELP", "&Help", ""                                                                  \
    }

// Strings fetched by identifier through LangTable::GetString. The edit-menu identifiers are the
// six that kEditMenuIds lists. The shared macro appends the fifteen message-box captions, so both
// windows' string tables carry the same ones.
constexpr StringRow kMainFormStrings[] = {
    {"strBS_EDIT_UNDO", "Отмена", "Undo"},
    {"strBS_EDIT_COPY", "Копировать", "Copy"},
    {"strBS_EDIT_CUT", "Вырезать", "Cut"},
    {"strBS_EDIT_PASTE", "Вставить", "Paste"},
    {"strBS_EDIT_DELETE", "Удалить", "Delete"},
    {"strBS_EDIT_SELECTALL", "Выбрать всё", "Select All"},
    OSTREL_MESSAGE_BOX_STRINGS,
};

// The first row names the settings window object itself. It is set because Apply also compares the
// root's own object name, and SetCaption gives a top-level widget its window title. A row whose
// object doesn't exist under any root is skipped, since findChildren returns nothing for it.
constexpr TableRow kSettingForm[] = {
    {"TSettingForm", P::Caption, "Комбинация клавиш для перевода", "Translation HotKeys"},
    {"bsSkinStdLabel1", P::Caption,
     "Нажмите одновременно две любые клавиши, при помощи которых будет произведен перевод текста",
     "Press new HotKeys for translation"},
    {"bsSkinStdLabel2", P::Caption, "Текущая комбинация клавиш:", "Current HotKeys"},
    // The Cyrillic letters О and К, in both languages.
    {"bsSkinButton1", P::Caption, "\u041E\u041A", ""},
    {"bsSkinButton2", P::Caption, "По умолчанию", "By defaults"},
    // A Wayland session: a desktop shortcut for the command instead of the chord.
    {"wlIntroLabel", P::Caption,
     "В сеансе Wayland Ostrel не видит клавиш других программ. Чтобы переводить выделенный "
     "текст, назначьте этой команде сочетание клавиш рабочего стола:",
     "In a Wayland session Ostrel can't see the keys of other programs. To translate selected "
     "text, bind this command to a shortcut of your desktop:"},
    {"wlCopyButton", P::Caption, "Копировать", "Copy"},
    {"wlKeysCaption", P::Caption, "Сочетание клавиш (нажмите другое, чтобы сменить):",
     "Shortcut keys (press others to change them):"},
};

// Several texts hold %1 or %2 markers, and some end in a colon or a space because other text
// follows them. The lookup returns them with the markers untouched.
constexpr StringRow kSettingFormStrings[] = {
    // Shown in place of the pair when OK finds fewer than two keys; followed by the pair kept.
    {"strPairIncomplete", "Нужны две клавиши, оставлено: ", "Two keys needed, kept: "},
    // A balloon at start-up; followed by " " and the default pair.
    {"strStoredPairUnusable",
     "Сохранённая комбинация клавиш не работает на этой клавиатуре. Для перевода нажмите",
     "The stored hotkey can't work on this keyboard. For translation press"},
    // Wayland sessions. %1 is a key combination, a configuration line or the command.
    {"strWlKeysRefused", "Нужна клавиша вместе с Ctrl, Alt или Super",
     "Hold Ctrl, Alt or Super together with a key"},
    {"strWlCopyCommand", "Копирует команду", "Copies the command"},
    {"strWlCopyLine", "Копирует строку, которую нужно добавить", "Copies the line to add"},
    {"strWlShortcutName", "Ostrel: перевести выделенное", "Ostrel: translate selection"},
    {"strWlButtonAdd", "Добавить в GNOME", "Add to GNOME"},
    {"strWlButtonChange", "Сменить в GNOME", "Change in GNOME"},
    {"strWlButtonRemove", "Убрать из GNOME", "Remove from GNOME"},
    {"strWlGnomeNotAdded",
     "Сочетание ещё не добавлено. Кнопка «Добавить в GNOME» добавит его к своим сочетаниям "
     "клавиш GNOME (Настройки → Клавиатура); остальные сочетания не изменятся.",
     "Not added yet. \"Add to GNOME\" adds it to GNOME's custom shortcuts (Settings → "
     "Keyboard); your other shortcuts stay as they are."},
    {"strWlGnomeAdded",
     "Добавлено: %1 запускает команду. GNOME показывает это сочетание в Настройки → "
     "Клавиатура.",
     "Added: %1 runs the command. GNOME lists it under Settings → Keyboard → Custom "
     "Shortcuts."},
    {"strWlGnomeChange", "Сейчас в GNOME: %1. Кнопка «Сменить в GNOME» поставит %2.",
     "In GNOME now: %1. \"Change in GNOME\" puts %2 in its place."},
    {"strWlGnomeUnavailable",
     "Настройки клавиш GNOME недоступны (нет gsettings или схем gnome-settings-daemon). "
     "Добавьте сочетание сами: Настройки → Клавиатура.",
     "GNOME's shortcut settings can't be reached (gsettings or gnome-settings-daemon's "
     "schemas are missing). Add the shortcut yourself: Settings → Keyboard."},
    {"strWlGnomeUnreadable",
     "Список своих сочетаний GNOME записан в непонятном Ostrel виде, и ничего не изменено. "
     "Добавьте сочетание сами: Настройки → Клавиатура.",
     "GNOME's list of custom shortcuts is in a form Ostrel can't read, so nothing was changed. "
     "Add the shortcut yourself: Settings → Keyboard."},
    {"strWlGnomeNotWritten", "GNOME не принял изменение. ", "GNOME didn't take the change. "},
    {"strWlKde",
     "Параметры системы → Клавиатура → Комбинации клавиш → Добавить → Команда или сценарий: "
     "вставьте команду и назначьте ей %1.",
     "System Settings → Keyboard → Shortcuts → Add New → Command or Script: paste the command "
     "and give it %1."},
    {"strWlSway", "Добавьте строку в ~/.config/sway/config и выполните swaymsg reload:\n%1",
     "Add this line to ~/.config/sway/config and run swaymsg reload:\n%1"},
    {"strWlHyprland", "Добавьте строку в ~/.config/hypr/hyprland.conf:\n%1",
     "Add this line to ~/.config/hypr/hyprland.conf:\n%1"},
    {"strWlOther",
     "В настройках клавиатуры рабочего стола добавьте своё сочетание клавиш, например %1, "
     "которое запускает эту команду.",
     "In your desktop's keyboard settings add a custom shortcut, for example %1, that runs "
     "this command."},
    // The balloon of the first start in a Wayland session.
    {"strWlFirstStart",
     "Сеанс Wayland: чтобы переводить выделенный текст, назначьте команде %1 сочетание клавиш "
     "рабочего стола. Как это сделать, показывает пункт меню значка «Настройка клавиш для "
     "перевода».",
     "Wayland session: to translate selected text, bind %1 to a shortcut of your desktop. The "
     "icon's menu item \"Setup HotKeys\" shows how."},
    {"strWlFirstStartNoTray",
     "Сеанс Wayland: чтобы переводить выделенный текст, назначьте команде %1 сочетание клавиш "
     "рабочего стола. Как это сделать, покажет Ostrel, запущенный ещё раз из меню приложений.",
     "Wayland session: to translate selected text, bind %1 to a shortcut of your desktop. "
     "Start Ostrel again from the applications menu to see how."},
    OSTREL_MESSAGE_BOX_STRINGS,
};

#undef OSTREL_MESSAGE_BOX_STRINGS

// Works for both row types, which each have russian and english members. English is chosen only
// for language 2 with a non-empty cell; every other value, 0 or 3 included, gives Russian. The fs9
// row in language 2 has an empty English cell and gives "9".
template <typename Row>
std::string_view Pick(const Row& row, int language) {
    if (language == kLangEnglish && !row.english.empty()) {
        return row.english;
    }
    return row.russian;
}

}  // namespace

// Public wrappers over Pick, whose template stays inside the unnamed namespace.
std::string_view TextIn(const TableRow& row, int language) {
    return Pick(row, language);
}
std::string_view TextIn(const StringRow& row, int language) {
    return Pick(row, language);
}

// Each getter returns a span over a constexpr array with static storage, so the span stays valid
// for the whole run and can be stored, as LangTable does.
std::span<const TableRow> MainFormTable() {
    return kMainForm;
}
std::span<const StringRow> MainFormStrings() {
    return kMainFormStrings;
}
std::span<const TableRow> SettingFormTable() {
    return kSettingForm;
}
std::span<const StringRow> SettingFormStrings() {
    return kSettingFormStrings;
}

// Linear search in table order, in which the first row whose id matches wins. The text is copied
// into a std::string, so the result doesn't refer to the table. An unknown identifier gives an
// empty string. strMB_OK in language 2 has an empty English cell and gives "OK" from the Russian
// cell; strBS_EDIT_COPY in language 2 gives "Copy".
std::string LookUpString(std::span<const StringRow> strings, std::string_view id, int language) {
    for (const StringRow& row : strings) {
        if (row.id == id) {
            return std::string(TextIn(row, language));
        }
    }
    return {};
}

}  // namespace ostrel
