/*
 * Orders the offered catalogue entries for the language pickers by first letter, and maps a stored
 * code to the entry that stands for it. The order makes one pass over the catalogue for each
 * letter of the alphabet. A name whose first character lies outside that letter range therefore
 * never appears.
 */
#include "translate/LangPickerOrder.h"

#include "text/Utf8.h"
#include "translate/LangCatalogue.h"

namespace ostrel {

namespace {

char32_t FirstCharacter(const std::string& name) {
    std::size_t pos = 0;
    return name.empty() ? 0 : DecodeUtf8(name, pos);
}

bool Offered(int index) {
    return index > 0 && index < LangCount && LangList[index].support;
}

}  // namespace

std::vector<int> LangPickerOrder(bool english) {
    const char32_t first = english ? U'A' : U'\u0410';
    const char32_t last = english ? U'Z' : U'\u042F';
    std::vector<int> order;
    // The cost is letters times entries: 32 passes for Russian (U+0410 to U+042F) and 26 for
    // English.
    for (char32_t letter = first; letter <= last; ++letter) {
        for (int index = 1; index < LangCount; ++index) {
            if (LangList[index].support && FirstCharacter(LangList[index].lang) == letter)
                order.push_back(index);
        }
    }
    return order;
}

int PickerEntryFor(const std::string& code) {
    for (int index = 1; index < LangCount; ++index) {
        if (LangList[index].langcod == code && Offered(index))
            return index;
    }
    const int found = LangIndex(code);
    if (found == 0 || Offered(found))
        return found;
    for (int index = 1; index < LangCount; ++index) {
        if (Offered(index) && LangList[index].lang == LangList[found].lang)
            return index;
    }
    return found;
}

}  // namespace ostrel
