#include <gtest/gtest.h>

#include <string>

#include "translate/Token.h"
#include "translate/TranslateRequest.h"

namespace ostrel {
namespace {

TEST(UrlEncodeText, EncodesLikeTheService) {
    const std::pair<std::string, std::string> cases[] = {
        {"Hello, world!", "Hello%2C+world!"},
        {"a~b", "a%7Eb"},
        {"50% & more?", "50%25+%26+more%3F"},
        {"line\r\nnext", "line%0D%0Anext"},
        {"Привет", "%D0%9F%D1%80%D0%B8%D0%B2%D0%B5%D1%82"},
        {"AZaz09!$'()*-.@_", "AZaz09!$'()*-.@_"},
        {"+=&/\t\"#", "%2B%3D%26%2F%09%22%23"},
        {std::string("\0\x7f\xff", 3), "%00%7F%FF"},
        {"", ""},
    };
    for (const auto& [in, out] : cases) {
        EXPECT_EQ(UrlEncodeText(in), out) << in;
    }
}

TEST(TranslationUrl, CarriesTheLanguagesAndToken) {
    ServiceConfig service;
    service.baseUrl = "https://host:8443";
    const std::string tail =
        "&hl=ru&dt=bd&dt=ex&dt=ld&dt=md&dt=qca&dt=rw&dt=rm&dt=ss&dt=t&dt=at&ie=UTF-8&oe=UTF-8"
        "&otf=2&srcrom=1&ssel=0&tsel=0&kc=1&tk=" +
        MakeToken("Hello");
    const std::string start = "https://host:8443/translate_a/single?client=t";
    struct Case {
        std::string from, to, languages;
    };
    const Case cases[] = {
        {"", "ru", "&sl=auto&tl=ru"},
        {"de", "zh-CN", "&sl=de&tl=zh-CN"},
        // a damaged stored setting must not add query keys
        {"en&tl=x", "r u\r\n", "&sl=en%26tl%3Dx&tl=r%20u%0D%0A"},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(TranslationUrl(service, "Hello", c.from, c.to), start + c.languages + tail);
    }
}

struct AnswerCase {
    const char* name;
    std::string body;
    int code;
    std::string result;
    std::string fromLang;  // the caller's value was "de"
};

TEST(ReadTranslationAnswer, FollowsTheReadingRules) {
    const AnswerCase cases[] = {
        // sentence list
        {"omitted elements", R"([[["Привет","Hello",,,1]],,"en"])", 0, "Привет", "en"},
        {"two sentences joined as written",
         R"([[["Hello. ","Привет. "],["World","Мир"]],null,"ru"])", 0, "Hello. World", "ru"},
        {"line breaks kept", R"([[["a\r\nb ","x"]],null,"en"])", 0, "a\r\nb ", "en"},
        {"omitted first element adds nothing", R"([[[,"x"],["b"]],null,"en"])", 0, "b", "en"},
        // a first element that is not a string is not text of the translation
        {"null first element", R"([[[null,"x"]],null,"en"])", 0, "", "en"},
        {"empty entry", R"([[[]],null,"en"])", 0, "", "en"},
        {"number piece", R"([[[12]],null,"en"])", 0, "", "en"},
        {"null segment", R"([null,null,"en",null,[["a",0,0],[null,0,1],["b",0,1]]])", 0, "a b",
         "en"},
        {"element 2 missing", R"([[["x"]]])", 0, "x", "null"},
        {"element 2 omitted", R"([[["x"]],,,])", 0, "x", ""},
        {"element 2 a number", R"([[["x"]],null,5])", 0, "x", "5"},
        {"text after the answer", R"([[["x"]],null,"en"]garbage)", 0, "x", "en"},
        {"invalid UTF-8", "[[[\"a\xFF\"]],null,\"en\"]", 0, "a\xEF\xBF\xBD", "en"},
        // segment list
        {"segments, second joined", R"([null,null,"en",null,[["Hello",0,0],["world",0,1]]])", 0,
         "Hello world", "en"},
        {"leading joiner trimmed", R"([null,null,"en",null,[["Hello",0,1],["world",0,1]]])", 0,
         "Hello world", "en"},
        {"no joiners", R"([null,null,"en",null,[["a",0,0],["b",0,0]]])", 0, "ab", "en"},
        {"joiner spellings",
         R"([[],0,"en",0,[["a"],["b",0,"1"],["c",0,true],["d",0,1.4],["e",0,2]]])", 0, "a b c de",
         "en"},
        {"segments trimmed", "[[],0,\"en\",0,[[\"\\t a \\n\"],[\"\\r\\n\"]]]", 0, "a", "en"},
        {"segments win over sentences", R"([[["ignored"]],0,"fr",0,[["used"]]])", 0, "used", "fr"},
        {"segment list an object", R"([[["x"]],0,"en",0,{"a":1}])", 0, "x", "en"},
        {"empty segment list", R"([[],0,"en",0,[]])", 0, "", "en"},
        {"segments without sentence list", R"(["x",0,"en",0,[["y"]]])", 0, "y", "en"},
        // the failure table
        {"not JSON", "<html><body>503</body></html>", 1, "", "de"},
        {"empty body", "", 1, "", "de"},
        {"root an object", R"({"0":[["x"]]})", 1, "", "de"},
        {"root a string", R"("x")", 1, "", "de"},
        {"neither list", R"(["x",null,"en"])", 1, "", "en"},
        {"sentence not an array", R"([[["a"],"b",["c"]],null,"en"])", 1, "a", "en"},
        {"segment not an array", R"([[],0,"en",0,[[" a",0,0],[" b",0,1],"c",["d"]]])", 1, " a  b",
         "en"},
        {"too deep", std::string(600, '[') + std::string(600, ']'), 1, "", "de"},
        {"no translation", R"([[],null,"en"])", -1, "", "en"},
        {"no translation, element 4 not an array", R"([[],null,"en",null,"x"])", -1, "", "en"},
    };
    for (const auto& c : cases) {
        std::string fromLang = "de";
        int code = 42;
        std::string failure;
        const std::string result = ReadTranslationAnswer(c.body, fromLang, code, &failure);
        EXPECT_EQ(code, c.code) << c.name;
        EXPECT_EQ(result, c.result) << c.name;
        EXPECT_EQ(fromLang, c.fromLang) << c.name;
        EXPECT_EQ(failure.empty(), c.code == 0) << c.name << ": " << failure;
        EXPECT_EQ(failure.find('\n'), std::string::npos) << c.name;
    }
}

// Answers as the service has written them in recent years, one row per shape, read by both
// readers where the shape is the service's own array.
TEST(AnswerShapes, RecordedAnswersReadAsTheirTranslation) {
    struct Case {
        const char* name;
        std::string body;
        bool arrayReaderToo;
        std::string result;
        std::string fromLang;
    };
    const Case cases[] = {
        {"transliteration row after the sentence",
         R"([[["Привет, мир","Hello, world",null,null,10],[null,null,"Privet, mir"]],null,"en",)"
         R"(null,null,null,1,[],[["en"],null,[1],["en"]]])",
         true, "Привет, мир", "en"},
        {"two sentences and a transliteration row",
         R"([[["Ahoj. ","Hello. ",null,null,3,null,null,[[]],[[["a","b"]]]],)"
         R"(["Jak se máš?","How are you?",null,null,3],[null,null,null,"həˈlō"]],null,"en"])",
         true, "Ahoj. Jak se máš?", "en"},
        {"Japanese with both romanisations",
         R"([[["こんにちは","Hello",null,null,1],[null,null,"Kon'nichiwa","həˈlō"]],null,"en"])",
         true, "こんにちは", "en"},
        {"dictionary and alternatives after",
         R"([[["ahoj","hello",null,null,1]],[["citoslovce",["ahoj","nazdar"]]],"en",null,)"
         R"(null,[["hello",null,[["ahoj",1000,true,false]]]],1,[],[["en"],null,[1],["en"]]])",
         true, "ahoj", "en"},
        {"object form",
         R"({"sentences":[{"trans":"Привет, ","orig":"Hello, "},)"
         R"({"trans":"мир","orig":"world"},{"translit":"Privet, mir"}],)"
         R"("src":"en","confidence":1,"ld_result":{"srclangs":["en"]}})",
         false, "Привет, мир", "en"},
        {"object form without source", R"({"sentences":[{"trans":"Hola"}]})", false, "Hola", "de"},
        {"plain text and source", R"(["Bonjour","en"])", false, "Bonjour", "en"},
        {"text and source in a list", R"([["Bonjour","en"]])", false, "Bonjour", "en"},
    };
    for (const Case& c : cases) {
        for (const bool lenient : {true, false}) {
            if (!lenient && !c.arrayReaderToo) {
                continue;
            }
            std::string fromLang = "de";
            int code = 42;
            std::string failure;
            const std::string result =
                lenient ? ReadLenientAnswer(c.body, fromLang, code, &failure)
                        : ReadTranslationAnswer(c.body, fromLang, code, &failure);
            EXPECT_EQ(code, 0) << c.name << " lenient=" << lenient << ": " << failure;
            EXPECT_EQ(result, c.result) << c.name << " lenient=" << lenient;
            EXPECT_EQ(fromLang, c.fromLang) << c.name << " lenient=" << lenient;
        }
    }
}

TEST(ReadLenientAnswer, OtherShapesFailOrHoldNothing) {
    struct Case {
        const char* name;
        std::string body;
        int code;
    };
    const Case cases[] = {
        {"object without sentences", R"({"error":"quota"})", 1},
        {"sentences not a list", R"({"sentences":"x","src":"en"})", 1},
        {"only a transliteration", R"({"sentences":[{"translit":"x"}],"src":"en"})", -1},
        {"a number", "42", 1},
        {"not JSON", "Sorry", 1},
        {"empty sentence list", R"([[],null,"en"])", -1},
    };
    for (const Case& c : cases) {
        std::string fromLang = "de";
        int code = 42;
        std::string failure;
        ReadLenientAnswer(c.body, fromLang, code, &failure);
        EXPECT_EQ(code, c.code) << c.name;
        EXPECT_FALSE(failure.empty()) << c.name;
    }
}

}  // namespace
}  // namespace ostrel
