/*
 * Builds the global language table from a "name=code" list and answers lookups on it.
 * BuildLangCatalogueFrom overwrites entries from index 1 onwards. It shortens each name, derives a
 * genitive form from it, and flags the entry from the three code lists. LangCount then bounds
 * every lookup. FindEntry normalises the query with NormLangCode before a linear scan, so
 * LangIndex and both name getters agree on which entry a code names.
 */
#include "translate/LangCatalogue.h"

#include <utility>

namespace ostrel {

std::array<TLangRec, kLangListCapacity> LangList;
int LangCount = 0;

namespace {

void ReplaceAll(std::string& text, std::string_view pattern, std::string_view replacement) {
    std::size_t at = 0;
    while ((at = text.find(pattern, at)) != std::string::npos) {
        text.replace(at, pattern.size(), replacement);
        // Scanning resumes after the inserted text, so the replacement itself is never searched
        // again.
        at += replacement.size();
    }
}

// Spaces and control characters go from both ends.
std::string_view Trim(std::string_view text) {
    // Bytes up to 0x20 count as blank. UTF-8 bytes of non-ASCII letters are 0x80 or more, so they
    // are never trimmed.
    while (!text.empty() && static_cast<unsigned char>(text.front()) <= ' ') {
        text.remove_prefix(1);
    }
    while (!text.empty() && static_cast<unsigned char>(text.back()) <= ' ') {
        text.remove_suffix(1);
    }
    return text;
}

const TLangRec* FindEntry(const std::string& code) {
    const std::string wanted = NormLangCode(code);
    for (int i = 0; i < LangCount; ++i) {
        if (LangList[i].langcod == wanted) {
            return &LangList[i];
        }
    }
    return nullptr;
}

}  // namespace

bool InCodeList(std::string_view list, std::string_view code) {
    std::string needle;
    needle.reserve(code.size() + 2);
    // The commas on both sides make "zh" match only ",zh," and not ",zh-CN,". The lists start and
    // end with a comma so that their first and last codes match too.
    needle += ',';
    needle += code;
    needle += ',';
    return list.find(needle) != std::string_view::npos;
}

std::string ShortenLangName(std::string name) {
    static const std::pair<std::string_view, std::string_view> kRules[] = {
        {"Традиционная китайская", "Трад"},
        {"(традиционная китайская)", "Трад."},
        {"(упрощенная китайская)", "Упр."},
        {"Упрощенная китайская", "Упр"},
        {"(Латинская Америка)", "Лат.Ам."},
        {"(Испания)", "Исп."},
        {"(Бразилия)", "Браз."},
        {"(Португалия)", "Порт."},
    };
    for (const auto& [pattern, replacement] : kRules) {
        ReplaceAll(name, pattern, replacement);
    }
    return name;
}

std::string GenitiveOf(const std::string& name) {
    std::string genitive = name;
    ReplaceAll(genitive, "ский", "ского");
    return genitive;
}

void BuildLangCatalogueFrom(std::string_view listText, bool english) {
    // Entry 0 is rewritten on every build. Its empty code cannot come from a list line, because
    // empty codes are skipped, so only a query for "" finds it.
    TLangRec& undefined = LangList[0];
    undefined.langcod.clear();
    undefined.lang = english ? "Undefined" : "Неизвестный";
    undefined.langp = english ? "Undefined" : "Неизвестного";
    undefined.support = true;

    std::size_t n = 1;
    std::size_t start = 0;
    // After a final CR LF, start equals the size and yields one empty line, which is skipped.
    // Stopping at n == kLangListCapacity keeps at most 199 listed languages.
    while (start <= listText.size() && n < kLangListCapacity) {
        std::size_t end = listText.find("\r\n", start);
        if (end == std::string_view::npos) {
            end = listText.size();
        }
        const std::string_view line = listText.substr(start, end - start);
        start = end + 2;

        const std::size_t eq = line.find('=');
        // A line without '=' or with nothing after it is skipped and takes no slot.
        const std::string_view code = eq == std::string_view::npos ? "" : Trim(line.substr(eq + 1));
        if (code.empty()) {
            continue;
        }
        std::string name(Trim(line.substr(0, eq)));
        if (name.find('(') != std::string::npos) {
            name = ShortenLangName(std::move(name));
        }
        TLangRec& entry = LangList[n];
        entry.langcod = std::string(code);
        // langp must be derived before name is moved into lang.
        entry.langp = GenitiveOf(name);
        entry.lang = std::move(name);
        // The flags test the code as written in the list, not its normalised form.
        entry.support = !InCodeList(UnofferedCodes, code);
        entry.marked = InCodeList(FrequentCodes, code);
        entry.basic = InCodeList(SpeechCodes, code);
        ++n;
    }
    // Entries past n keep their old contents; only LangCount marks them out of use.
    LangCount = static_cast<int>(n);
}

void BuildLangCatalogue(bool english) {
    BuildLangCatalogueFrom(english ? kEnglishLangList : kRussianLangList, english);
}

std::string NormLangCode(const std::string& code) {
    // "iw" is the old code of Hebrew. "ha" is Hausa, which the catalogue lacks: it finds
    // nothing rather than passing Hausa text off as Hebrew.
    if (code == "iw") {
        return "he";
    }
    if (code == "zh-TW") {
        return "zh-Hant";
    }
    if (code == "zh-CN") {
        return "zh-Hans";
    }
    return code;
}

int LangIndex(const std::string& code) {
    const TLangRec* entry = FindEntry(code);
    // The pointer difference gives the index. No match falls back to 0, the undefined entry, the
    // same as a query for the empty code.
    return entry ? static_cast<int>(entry - LangList.data()) : 0;
}

void LangDisplayName(const std::string& code, std::string& name) {
    if (const TLangRec* entry = FindEntry(code)) {
        name = entry->lang;
    }
}

void LangGenitive(const std::string& code, std::string& name) {
    if (const TLangRec* entry = FindEntry(code)) {
        name = entry->langp;
    }
}

}  // namespace ostrel
