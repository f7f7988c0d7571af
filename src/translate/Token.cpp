#include "translate/Token.h"

namespace ostrel {
namespace {

constexpr std::int64_t kTokenKey1 = 517293;
constexpr std::int64_t kTokenKey2 = 642018357;
constexpr char kByteOps[] = "+-a^+6";
constexpr char kFinalOps[] = "+-3^+b+-f";

unsigned ShiftCount(char c) {
    const int code = static_cast<unsigned char>(c);
    return static_cast<unsigned>(code >= 'a' ? code - 87 : code - 48) & 31u;
}

}  // namespace

std::int64_t TokenStep(std::string_view ops, std::int64_t x) {
    std::uint32_t v = static_cast<std::uint32_t>(x);
    // Each operation is three characters; a short tail still counts as one operation, with
    // missing characters read as neither "+" nor a digit.
    const std::size_t count = ops.empty() ? 0 : (ops.size() - 1) / 3 + 1;
    for (std::size_t i = 0; i < count; ++i) {
        auto at = [&](std::size_t k) { return 3 * i + k < ops.size() ? ops[3 * i + k] : '\0'; };
        const unsigned d = ShiftCount(at(2));
        const std::uint32_t t = at(1) == '+' ? v >> d : v << d;
        v = at(0) == '+' ? v + t : v ^ t;
    }
    return static_cast<std::int32_t>(v);
}

std::string MakeToken(std::string_view utf8) {
    std::int64_t a = kTokenKey1;
    for (unsigned char byte : utf8) {
        // Formed in 64 bits on purpose: the step keeps only the low 32 bits of the sum.
        a = TokenStep(kByteOps, static_cast<std::int64_t>(static_cast<std::uint64_t>(a) + byte));
    }
    a = TokenStep(kFinalOps, a);
    a ^= kTokenKey2;
    if (a < 0) {
        a = (a & 0x7FFFFFFF) + 0x80000000LL;
    }
    a %= 1000000;
    const std::int64_t b = a ^ kTokenKey1;
    return std::to_string(a) + "." + std::to_string(b);
}

}  // namespace ostrel
