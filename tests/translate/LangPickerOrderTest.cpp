#include <gtest/gtest.h>

#include <algorithm>
#include <set>
#include <string>
#include <vector>

#include "translate/LangCatalogue.h"
#include "translate/LangPickerOrder.h"

namespace ostrel {
namespace {

std::vector<std::string> Codes(const std::vector<int>& indices) {
    std::vector<std::string> codes;
    for (int index : indices)
        codes.push_back(LangList[index].langcod);
    return codes;
}

TEST(LangPickerOrder, ListsOfferedLanguagesLetterByLetter) {
    struct Case {
        bool english;
        std::size_t count;
        std::vector<std::string> first;
        std::string last;
        std::vector<std::string> absent;  // besides the unoffered codes
    };
    const Case cases[] = {
        // The letter A keeps the catalogue's order, not the alphabet's.
        {true, 103, {"az", "sq", "am", "ar", "hy", "af", "eu"}, "zu", {"und"}},
        // Offered, but their Russian names begin with a Latin letter.
        {false, 101, {"az", "sq", "am", "en", "ar", "hy", "af", "eu"}, "ja", {"und", "lis", "uzs"}},
    };
    for (const auto& c : cases) {
        BuildLangCatalogue(c.english);
        const std::vector<std::string> codes = Codes(LangPickerOrder(c.english));
        ASSERT_EQ(codes.size(), c.count) << c.english;
        EXPECT_EQ(std::vector<std::string>(codes.begin(), codes.begin() + c.first.size()), c.first)
            << c.english;
        EXPECT_EQ(codes.back(), c.last) << c.english;
        EXPECT_EQ(std::set<std::string>(codes.begin(), codes.end()).size(), codes.size());
        std::vector<std::string> absent = c.absent;
        absent.insert(absent.end(), {"jv", "zh-Hans", "nb", "pt-BR", ""});
        for (const std::string& code : absent) {
            EXPECT_EQ(std::count(codes.begin(), codes.end(), code), 0) << code << " " << c.english;
        }
        for (const char* offered : {"zh-CN", "zh-TW", "jw", "no", "pt-br", "tl", "en", "ru"}) {
            EXPECT_EQ(std::count(codes.begin(), codes.end(), offered), 1)
                << offered << " " << c.english;
        }
    }
}

TEST(LangPickerOrder, EntryForAStoredCode) {
    struct Case {
        const char* stored;
        const char* shown;  // code of the entry that names and selects it
    };
    const Case cases[] = {
        {"en", "en"},
        {"zh-CN", "zh-CN"},  // offered itself; the lookup alone would give
                             // "zh-Hans"
        {"zh-TW", "zh-TW"},
        {"jv", "jw"},  // unoffered twins: the offered entry of the same name
        {"nb", "no"},
        {"fil", "tl"},
        {"pt-BR", "pt-br"},
        {"pt-PT", "pt-pt"},
        {"iw", "he"},
        {"", ""},    // automatic detection: entry 0
        {"xx", ""},  // unknown: entry 0, as the lookup gives
        {"EN", ""},
        {"zh-Hans", "zh-Hans"},  // no offered twin: named, never selected
        {"nn", "nn"},
    };
    for (bool english : {true, false}) {
        BuildLangCatalogue(english);
        for (const auto& c : cases) {
            EXPECT_EQ(LangList[PickerEntryFor(c.stored)].langcod, c.shown)
                << c.stored << " " << english;
        }
    }
}

}  // namespace
}  // namespace ostrel
