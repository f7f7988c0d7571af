/*
 * Tests the language catalogue held in the globals LangList and LangCount. BuildLangCatalogue
 * fills them with an English or Russian list, and BuildLangCatalogueFrom fills them from given
 * text. LangIndex, LangDisplayName and LangGenitive read them, with NormLangCode rewriting some
 * codes first. Row 0 has an empty code, and LangIndex returns 0 when nothing matches. The
 * catalogue is shared state, so the tests rebuild it before reading it, and a build replaces
 * whatever an earlier one left. ShortenLangName, GenitiveOf and InCodeList are checked on their
 * own inputs.
 */
#include <gtest/gtest.h>

#include <set>
#include <string>

#include "translate/LangCatalogue.h"

namespace ostrel {
namespace {

// One expected row: its index in LangList and the code, display name and genitive name it must
// hold.
struct Entry {
    int index;
    const char* code;
    const char* lang;
    const char* langp;
};

// Builds the chosen language's catalogue, checks the total row count, then compares only the
// listed rows.
void ExpectEntries(bool english, int count, std::initializer_list<Entry> entries) {
    BuildLangCatalogue(english);
    EXPECT_EQ(LangCount, count);
    for (const auto& e : entries) {
        const TLangRec& rec = LangList[e.index];
        EXPECT_EQ(rec.langcod, e.code) << e.index;
        EXPECT_EQ(rec.lang, e.lang) << e.index;
        EXPECT_EQ(rec.langp, e.langp) << e.index;
    }
}

TEST(LangCatalogue, EnglishBuild) {
    // 126 rows in the English build against 127 in the Russian one.
    ExpectEntries(true, 126,
                  {
                      {0, "", "Undefined", "Undefined"},
                      {1, "az", "Azerbaijani", "Azerbaijani"},
                      {6, "af", "Afrikaans", "Afrikaans"},
                      {7, "eu", "Basque", "Basque"},  // the empty line leaves no gap
                      {18, "zh-Hans", "Chinese (Simplified, China)", "Chinese (Simplified, China)"},
                      {28, "en", "English", "English"},
                      {86, "pt-BR", "Portuguese (Brazil)", "Portuguese (Brazil)"},
                      {125, "zu", "Zulu", "Zulu"},
                  });
}

TEST(LangCatalogue, RussianBuildShortensAndDeclines) {
    // Russian names are shortened, with Трад., Упр., Браз. and Порт., and langp holds the
    // genitive; a name that does not decline, such as Иврит, has the same form in both. pt-br and
    // pt-BR, like pt-pt and pt-PT, are separate rows with equal names.
    ExpectEntries(false, 127,
                  {
                      {0, "", "Неизвестный", "Неизвестного"},
                      {1, "az", "Азербайджанский", "Азербайджанского"},
                      {4, "en", "Английский", "Английского"},
                      {28, "he", "Иврит", "Иврит"},
                      {42, "zh-Hant", "Китайский (традиционная китайская, Тайвань)",
                       "Китайского (традиционная китайская, Тайвань)"},
                      {43, "zh-TW", "Китайский Трад.", "Китайского Трад."},
                      {45, "zh-CN", "Китайский Упр.", "Китайского Упр."},
                      {69, "nn", "Норвежский нюнорск", "Норвежского нюнорск"},
                      {77, "pt-br", "Португальский Браз.", "Португальского Браз."},
                      {78, "pt-BR", "Португальский Браз.", "Португальского Браз."},
                      {79, "pt-pt", "Португальский Порт.", "Португальского Порт."},
                      {80, "pt-PT", "Португальский Порт.", "Португальского Порт."},
                      {93, "ckb", "Сорани курдский", "Сорани курдского"},
                      {124, "und", "All Languages", "All Languages"},
                      {126, "uzs", "Uzs", "Uzs"},
                  });
}

TEST(LangCatalogue, Flags) {
    // Flags must not depend on the language of the build, so both builds are checked against the
    // same sets.
    for (bool english : {true, false}) {
        BuildLangCatalogue(english);
        std::set<std::string> unoffered, marked;
        int basic = 0;
        for (int i = 0; i < LangCount; ++i) {
            if (!LangList[i].support)
                unoffered.insert(LangList[i].langcod);
            if (LangList[i].marked)
                marked.insert(LangList[i].langcod);
            basic += LangList[i].basic ? 1 : 0;
        }
        // The 22 codes whose support flag is off, the same in both builds.
        const std::set<std::string> expectedUnoffered = {
            "zh-yue", "ckb", "chr", "zh-Hans", "zh-Hant", "dz",  "fil", "iu",  "jv", "mul", "nv",
            "nn",     "nb",  "or",  "pt-BR",   "pt-PT",   "rom", "sa",  "see", "tt", "ti",  "ug"};
        EXPECT_EQ(unoffered, expectedUnoffered) << english;
        EXPECT_EQ(marked,
                  (std::set<std::string>{"ar", "zh-CN", "en", "fr", "de", "it", "ru", "es"}));
        // 44 rows carry the basic flag.
        EXPECT_EQ(basic, 44) << english;
        // Row 0 counts as supported yet is neither marked nor basic.
        EXPECT_TRUE(LangList[0].support);
        EXPECT_FALSE(LangList[0].marked || LangList[0].basic);

        struct Flag {
            const char* code;
            bool support;
            bool basic;
        };
        const Flag flags[] = {
            {"pt-br", true, false}, {"jw", true, false},  {"tl", true, false},
            {"no", true, true},     {"lis", true, false}, {"uzs", true, false},
            {"en", true, true},     {"he", true, false},  {"uk", true, false},
        };
        for (const auto& f : flags) {
            // Asserting the code first proves LangIndex kept each of these codes as it is, rather
            // than mapping it to a twin, before the flags are read.
            const TLangRec& rec = LangList[LangIndex(f.code)];
            ASSERT_EQ(rec.langcod, f.code);
            EXPECT_EQ(rec.support, f.support) << f.code;
            EXPECT_EQ(rec.basic, f.basic) << f.code;
        }
        // reachable only by index, because the lookups normalise them away
        for (int i = 0; i < LangCount; ++i) {
            if (LangList[i].langcod == "zh-CN" || LangList[i].langcod == "zh-TW") {
                EXPECT_TRUE(LangList[i].basic);
                EXPECT_TRUE(LangList[i].support);
            }
        }
    }
}

TEST(LangCatalogue, Lookups) {
    struct Case {
        bool english;
        const char* code;
        const char* name;  // "abc" stays when nothing matches
        const char* genitive;
    };
    const Case cases[] = {
        {false, "en", "Английский", "Английского"},
        {true, "en", "English", "English"},
        {false, "he", "Иврит", "Иврит"},
        {false, "iw", "Иврит", "Иврит"},
        {false, "ha", "abc", "abc"},  // Hausa is not Hebrew, and not in the catalogue
        {true, "iw", "Hebrew", "Hebrew"},
        {true, "zh-TW", "Chinese (Traditional, Taiwan)", "Chinese (Traditional, Taiwan)"},
        {false, "zh-TW", "Китайский (традиционная китайская, Тайвань)",
         "Китайского (традиционная китайская, Тайвань)"},
        {true, "zh-CN", "Chinese (Simplified, China)", "Chinese (Simplified, China)"},
        {false, "zh-CN", "Китайский (упрощенная китайская, Китай)",
         "Китайского (упрощенная китайская, Китай)"},
        {false, "", "Неизвестный", "Неизвестного"},
        {true, "", "Undefined", "Undefined"},
        {false, "und", "All Languages", "All Languages"},
        {true, "und", "abc", "abc"},
        {true, "xx", "abc", "abc"},
        {false, "EN", "abc", "abc"},
        {false, " en", "abc", "abc"},
    };
    for (const auto& c : cases) {
        BuildLangCatalogue(c.english);
        // Both outputs start as abc: a lookup that finds nothing leaves its output untouched.
        std::string name = "abc", genitive = "abc";
        LangDisplayName(c.code, name);
        LangGenitive(c.code, genitive);
        EXPECT_EQ(name, c.name) << c.code << " " << c.english;
        EXPECT_EQ(genitive, c.genitive) << c.code << " " << c.english;
        const bool found = std::string(c.name) != "abc";
        // A code counts as found exactly when LangIndex is non-zero, except the empty code, which
        // is found at row 0 itself.
        EXPECT_EQ(LangIndex(c.code) != 0 || std::string(c.code).empty(), found) << c.code;
    }
    BuildLangCatalogue(true);
    // One code sits at different rows in the two builds: 28 in English, 4 in Russian.
    EXPECT_EQ(LangIndex("en"), 28);
    // Matching is case-sensitive, so an upper-case code finds nothing.
    EXPECT_EQ(LangIndex("EN"), 0);
    EXPECT_EQ(LangIndex("xx"), 0);
    // zh-TW is normalised to zh-Hant before the search, so both reach one row.
    EXPECT_EQ(LangIndex("zh-TW"), LangIndex("zh-Hant"));
    BuildLangCatalogue(false);
    EXPECT_EQ(LangIndex("en"), 4);
}

TEST(LangCatalogue, NormLangCode) {
    // Only iw, zh-TW and zh-CN are rewritten. Matching is exact and case-sensitive, so zh-tw and
    // IW pass through, as do codes with no rule and the empty code.
    const std::pair<const char*, const char*> cases[] = {
        {"iw", "he"},       {"ha", "ha"}, {"zh-TW", "zh-Hant"}, {"zh-CN", "zh-Hans"},
        {"zh-tw", "zh-tw"}, {"IW", "IW"}, {"en", "en"},         {"", ""},
    };
    for (const auto& [in, out] : cases) {
        EXPECT_EQ(NormLangCode(in), out) << in;
    }
}

TEST(LangCatalogue, NothingFoundBeforeFirstBuild) {
    BuildLangCatalogue(false);
    // Zeroing the count while the rows stay in memory shows that lookups only scan the first
    // LangCount rows; later tests rebuild before reading.
    LangCount = 0;  // as at process start
    std::string name = "abc";
    LangDisplayName("", name);
    LangGenitive("en", name);
    EXPECT_EQ(name, "abc");
    EXPECT_EQ(LangIndex(""), 0);
    EXPECT_EQ(LangIndex("en"), 0);
}

TEST(LangCatalogue, RebuildMatchesFreshBuild) {
    // Flattens every row, flags included, to one string so whole catalogues compare at once.
    auto snapshot = [] {
        std::vector<std::string> rows;
        for (int i = 0; i < LangCount; ++i) {
            const TLangRec& r = LangList[i];
            rows.push_back(r.langcod + "|" + r.lang + "|" + r.langp + "|" +
                           std::to_string(r.support) + std::to_string(r.marked) +
                           std::to_string(r.basic));
        }
        return rows;
    };
    BuildLangCatalogue(true);
    const auto english = snapshot();
    BuildLangCatalogue(false);
    const auto russian = snapshot();
    // Rebuilding English after Russian must give back exactly 126 rows, so the 127th Russian row
    // and any changed field must not linger.
    BuildLangCatalogue(true);
    EXPECT_EQ(snapshot(), english);
    BuildLangCatalogue(false);
    EXPECT_EQ(snapshot(), russian);
}

TEST(LangCatalogue, ListLinesAreSplitAndTrimmed) {
    // Lines split on CR LF, with spaces and tabs trimmed around name and code. A line without =, a
    // blank line and Bar= with its empty code are all skipped, and (Бразилия) is shortened even in
    // an English build. Read lines start at row 1, so a count of 3 is row 0 plus two.
    BuildLangCatalogueFrom(
        " Foo (Бразилия) = xx \r\nno separator\r\n\r\nBar=\r\n\tBaz\t=\tyy\t\r\n", true);
    ASSERT_EQ(LangCount, 3);
    EXPECT_EQ(LangList[1].langcod, "xx");
    EXPECT_EQ(LangList[1].lang, "Foo Браз.");
    EXPECT_EQ(LangList[2].langcod, "yy");
    EXPECT_EQ(LangList[2].lang, "Baz");
}

TEST(LangCatalogue, ListBeyondCapacityIsCut) {
    std::string list;
    for (int i = 0; i < 300; ++i) {
        list += "L" + std::to_string(i) + "=c" + std::to_string(i) + "\r\n";
    }
    BuildLangCatalogueFrom(list, true);
    EXPECT_EQ(LangCount, static_cast<int>(kLangListCapacity));
    EXPECT_EQ(LangList[kLangListCapacity - 1].langcod, "c198");
}

TEST(LangCatalogue, NameRules) {
    // Each parenthesised region name becomes an abbreviation with a trailing dot and no
    // parentheses, every occurrence included. A bare leading word gets no dot, and English text is
    // left as is.
    const std::pair<const char*, const char*> shortened[] = {
        {"Китайский (традиционная китайская)", "Китайский Трад."},
        {"Традиционная китайская (Тайвань)", "Трад (Тайвань)"},
        {"Упрощенная китайская", "Упр"},
        {"Испанский (Латинская Америка)", "Испанский Лат.Ам."},
        {"Испанский (Испания)", "Испанский Исп."},
        {"(Бразилия)(Бразилия)", "Браз.Браз."},
        {"English (Brazil)", "English (Brazil)"},
    };
    for (const auto& [in, out] : shortened) {
        EXPECT_EQ(ShortenLangName(in), out) << in;
    }
    // Each word ending in -ий takes -ого; Хинди has no such ending and stays, and an all-caps word
    // is not matched.
    EXPECT_EQ(GenitiveOf("Английский"), "Английского");
    EXPECT_EQ(GenitiveOf("Норвежский нюнорский"), "Норвежского нюнорского");
    EXPECT_EQ(GenitiveOf("Хинди"), "Хинди");
    EXPECT_EQ(GenitiveOf("АНГЛИЙСКИЙ"), "АНГЛИЙСКИЙ");
}

TEST(LangCatalogue, CodeListMembership) {
    // Membership is by whole code: nm is found but z is not, though zh begins with it. Empty and
    // upper-case codes are not members, and a comma-joined query does not match part of the list.
    EXPECT_TRUE(InCodeList(SpeechCodes, "zh"));
    EXPECT_TRUE(InCodeList(SpeechCodes, "nm"));
    EXPECT_FALSE(InCodeList(SpeechCodes, "z"));
    EXPECT_FALSE(InCodeList(SpeechCodes, ""));
    EXPECT_FALSE(InCodeList(SpeechCodes, "EN"));
    EXPECT_FALSE(InCodeList(FrequentCodes, "zh-CN,en"));
    EXPECT_TRUE(InCodeList(FrequentCodes, "ar"));
    EXPECT_TRUE(InCodeList(UnofferedCodes, "chr"));
}

}  // namespace
}  // namespace ostrel
