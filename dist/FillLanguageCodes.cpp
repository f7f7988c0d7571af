// Writes a shell completion script from its template with the language codes the pickers offer,
// so completion and program never disagree on the list.
//   ostrel_fill_codes TEMPLATE OUTPUT
// replaces every @LANGUAGE_CODES@ in TEMPLATE with the codes separated by spaces.

#include <cstdio>
#include <fstream>
#include <iterator>
#include <string>
#include <string_view>

#include "translate/LangCatalogue.h"

int main(int argc, char** argv) {
    if (argc != 3) {
        std::fprintf(stderr, "usage: %s TEMPLATE OUTPUT\n", argv[0]);
        return 2;
    }
    std::ifstream in(argv[1], std::ios::binary);
    std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    if (!in.eof() && !in) {
        std::fprintf(stderr, "%s: cannot read\n", argv[1]);
        return 1;
    }

    ostrel::BuildLangCatalogue(true);
    std::string codes;
    for (int i = 1; i < ostrel::LangCount; ++i) {
        if (ostrel::LangList[i].support) {
            codes += (codes.empty() ? "" : " ") + ostrel::LangList[i].langcod;
        }
    }
    constexpr std::string_view kMark = "@LANGUAGE_CODES@";
    for (std::size_t at = text.find(kMark); at != std::string::npos;
         at = text.find(kMark, at + codes.size())) {
        text.replace(at, kMark.size(), codes);
    }

    std::ofstream out(argv[2], std::ios::binary | std::ios::trunc);
    out << text;
    out.close();
    if (!out) {
        std::fprintf(stderr, "%s: cannot write\n", argv[2]);
        return 1;
    }
    return 0;
}
