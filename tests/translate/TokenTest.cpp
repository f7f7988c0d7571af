#include <gtest/gtest.h>

#include <cstdint>
#include <string>

#include "translate/Token.h"

namespace ostrel {
namespace {

struct StepCase {
    const char* ops;
    std::int64_t in;
    std::int64_t out;
};

TEST(TokenStep, AppliesEachOperationIn32Bits) {
    const StepCase cases[] = {
        {"+-a^+6", 1, 1041},
        {"+-a^+6", 97, 98928},
        {"+-3^+b+-f", 1, 294921},
        // bit 31 set: returned as the negative 32-bit reading
        {"+-a^+6", 305419896, -536867167},
        // the high half is ignored, also when the value is negative
        {"+-a^+6", (std::int64_t{7} << 32) | 97, 98928},
        {"+-a^+6", -1, -67107824},
        {"+-a^+6", 0, 0},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(TokenStep(c.ops, c.in), c.out) << c.ops << " " << c.in;
    }
}

TEST(MakeToken, MatchesKnownTokens) {
    struct Case {
        const char* text;
        const char* token;
    };
    const Case cases[] = {
        {"", "539713.1038572"},
        {"a", "310340.219369"},
        {"Hello", "434653.83312"},
        {"Hello, world!", "807503.767714"},
        // two bytes per Cyrillic letter, four for a character beyond the BMP
        {"Привет", "667240.903877"},
        {"\xF0\x9F\x98\x80", "377072.140381"},
        {"Привет, мир!\r\nВторая строка", "950488.615541"},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(MakeToken(c.text), c.token) << c.text;
    }
}

TEST(MakeToken, FirstNumberBelowMillionWithOnePoint) {
    std::string text;
    for (int i = 0; i < 300; ++i) {
        text += static_cast<char>(i * 37 % 256);
        const std::string token = MakeToken(text);
        const auto point = token.find('.');
        ASSERT_NE(point, std::string::npos);
        EXPECT_EQ(token.find('.', point + 1), std::string::npos);
        EXPECT_LT(std::stoll(token.substr(0, point)), 1000000);
        EXPECT_EQ(token.find('-'), std::string::npos) << token;
    }
}

}  // namespace
}  // namespace ostrel
