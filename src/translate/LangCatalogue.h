#pragma once

#include <array>
#include <cstddef>
#include <string>
#include <string_view>

// The catalogue of the translation service's languages, in the current interface language.
// It is built and read on the main thread only.
namespace ostrel {

struct TLangRec {
    std::string langcod;   // the service's code ("en", "zh-CN"); empty only in entry 0
    std::string lang;      // display name, shortened
    std::string langp;     // the name as it follows "Перевод с " (Russian genitive)
    bool support = false;  // offered by the language pickers
    bool marked = false;   // a frequently used language
    bool basic = false;    // speech is available
};

inline constexpr std::size_t kLangListCapacity = 200;

// Entry 0 is the undefined language (empty code); entries at or above LangCount are stale.
extern std::array<TLangRec, kLangListCapacity> LangList;
extern int LangCount;  // 0 until the first build

// The two fixed source lists: "name=code" lines separated by CR LF.
extern const char kEnglishLangList[];
extern const char kRussianLangList[];

// Code lists: a code belongs to one when ",code," occurs in it.
inline constexpr char UnofferedCodes[] =
    ",jv,zh-Hans,zh-Hant,nb,fil,nn,mul,nv,see,ckb,rom,iu,pt-BR,pt-PT,dz,zh-yue,or,sa,tt,ti,ug,chr,";
inline constexpr char FrequentCodes[] = ",ar,en,fr,de,it,ru,es,zh-CN,";
inline constexpr char SpeechCodes[] =
    ",sq,en,ar,hy,af,bn,bs,cy,hu,hi,hr,vi,ht,nl,el,da,id,is,es,it,ca,zh,ko,la,lv,mk,de,nm,no,pl,pt,"
    "ro,ru,sr,sk,sw,th,ta,tr,fr,fi,cs,sv,eo,ja,zh-CN,zh-CN,zh-TW,";

// Case-sensitive substring test of "," + code + ",".
bool InCodeList(std::string_view list, std::string_view code);

// Rebuilds LangList and LangCount from the English list (true) or the Russian one (false).
void BuildLangCatalogue(bool english);
// The same from any list text; entries beyond the capacity are dropped.
void BuildLangCatalogueFrom(std::string_view listText, bool english);

// Maps codes the service may report onto codes the catalogue holds ("iw" -> "he").
std::string NormLangCode(const std::string& code);
// Index of the first entry whose code equals the normalised query; 0 when none does.
int LangIndex(const std::string& code);
// Set name to lang (or langp) of the first matching entry; leave it untouched otherwise.
void LangDisplayName(const std::string& code, std::string& name);
void LangGenitive(const std::string& code, std::string& name);

// The name rules of the builder, exposed for the pickers' tests and their own use.
std::string ShortenLangName(std::string name);
std::string GenitiveOf(const std::string& name);

}  // namespace ostrel
