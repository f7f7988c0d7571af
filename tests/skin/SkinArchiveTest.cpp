/*
 * Tests ReadSkinArchive, which parses a skin bundle's bytes into a list of SkinArchiveEntry
 * records, or returns no value and, when given a string pointer, a reason. Each test reads a built
 * bundle whole with ReadBundle, then damages a copy by overwriting big-endian words with PutU32,
 * by cutting it short or by flipping bytes. It then checks that parsing fails with a message,
 * without reading past the end. The header words patched here sit at fixed offsets: version at 4,
 * then the tree, data and names offsets at 8, 12 and 16.
 */
#include "skin/SkinArchive.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

namespace ostrel {
namespace {

// Reads the file in binary mode. A file that cannot be opened gives an empty vector, which callers
// catch with their non-empty assertions.
std::vector<std::uint8_t> ReadBundle(const std::string& name) {
    std::ifstream in(std::string(OSTREL_SKIN_BUNDLE_DIR) + "/" + name, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

// Writes value most significant byte first, the same order the loop test uses to read the tree
// offset; 0x01020304 becomes bytes 01 02 03 04. It has no bounds check, so at+3 must lie inside
// the vector.
void PutU32(std::vector<std::uint8_t>& bytes, std::size_t at, std::uint32_t value) {
    bytes[at] = std::uint8_t(value >> 24);
    bytes[at + 1] = std::uint8_t(value >> 16);
    bytes[at + 2] = std::uint8_t(value >> 8);
    bytes[at + 3] = std::uint8_t(value);
}

TEST(SkinArchiveTest, ListsTheFilesOfEveryBuiltBundle) {
    // Each bundle must parse and hold both skin.qss and images/frame.svg; a failure message
    // carries the bundle name and the parser's reason.
    for (const char* name : {"ostrel2ru.skn", "ostrel2.skn", "PopUpskin.skn"}) {
        const auto bytes = ReadBundle(name);
        ASSERT_FALSE(bytes.empty()) << name;
        std::string why;
        const auto entries = ReadSkinArchive(bytes, &why);
        ASSERT_TRUE(entries.has_value()) << name << ": " << why;
        auto has = [&](const std::string& path) {
            return std::any_of(entries->begin(), entries->end(),
                               [&](const SkinArchiveEntry& e) { return e.path == path; });
        };
        EXPECT_TRUE(has("skin.qss")) << name;
        EXPECT_TRUE(has("images/frame.svg")) << name;
        // The bundles are compressed.
        EXPECT_TRUE(std::all_of(entries->begin(), entries->end(), [](const SkinArchiveEntry& e) {
            return e.compressed;
        })) << name;
    }
}

TEST(SkinArchiveTest, RejectsDamagedHeaders) {
    const auto good = ReadBundle("PopUpskin.skn");
    // Every patched word lies in the first 24 bytes, so the copy must be at least that long for
    // PutU32 to stay in bounds.
    ASSERT_GE(good.size(), 24u);
    struct Case {
        const char* what;
        std::size_t at;
        std::uint32_t value;
    };
    // Each case overwrites one header word with a value the parser must refuse: the magic with its
    // low bit flipped, versions 0 and 4, and offsets near the top of the 32-bit range.
    const Case cases[] = {
        {"magic", 0, 0x71726573 ^ 1},
        {"version 0", 4, 0},
        {"version 4", 4, 4},
        {"tree offset", 8, 0xFFFFFF00},
        {"data offset", 12, 0x7FFFFFFF},
        {"names offset", 16, 0x80000000},
    };
    for (const Case& c : cases) {
        auto bytes = good;
        PutU32(bytes, c.at, c.value);
        std::string why;
        EXPECT_FALSE(ReadSkinArchive(bytes, &why).has_value()) << c.what;
        EXPECT_FALSE(why.empty()) << c.what;
    }
    // These calls omit the reason pointer, so it is optional; both empty input and five bytes of
    // text fail.
    EXPECT_FALSE(ReadSkinArchive({}).has_value());
    const std::vector<std::uint8_t> text = {'h', 'e', 'l', 'l', 'o'};
    EXPECT_FALSE(ReadSkinArchive(text).has_value());
}

TEST(SkinArchiveTest, EveryTruncationIsRejectedWithoutReadingPastTheEnd) {
    const auto good = ReadBundle("PopUpskin.skn");
    ASSERT_FALSE(good.empty());
    // Every prefix, from 0 bytes up to one byte short of the whole file, must fail, so no
    // truncated bundle is accepted.
    for (std::size_t length = 0; length < good.size(); ++length) {
        // A copy of exactly `length` bytes, so the sanitizer build sees any read past it.
        const std::vector<std::uint8_t> cut(good.begin(), good.begin() + std::ptrdiff_t(length));
        EXPECT_FALSE(ReadSkinArchive(cut).has_value()) << "length " << length;
    }
}

TEST(SkinArchiveTest, SurvivesEveryByteFlipped) {
    const auto good = ReadBundle("PopUpskin.skn");
    ASSERT_FALSE(good.empty());
    // A flipped byte may still leave a bundle that parses, so only failures are checked: each must
    // give a reason, and no flip may crash.
    for (std::size_t at = 0; at < good.size(); ++at) {
        auto bytes = good;
        bytes[at] ^= 0xA5;
        std::string why;
        const auto entries = ReadSkinArchive(bytes, &why);
        if (!entries) {
            EXPECT_FALSE(why.empty()) << "byte " << at;
        }
    }
}

// Qt allocates what a compressed entry says it unpacks to; a damaged size must be caught here.
TEST(SkinArchiveTest, RejectsEntriesThatClaimHugeSizes) {
    const auto good = ReadBundle("PopUpskin.skn");
    const auto entries = ReadSkinArchive(good);
    ASSERT_TRUE(entries.has_value());
    // The test treats the word at storedAt as the entry's claimed unpacked size; the bounds
    // confirm it starts from a real, modest size.
    const SkinArchiveEntry& first = entries->front();
    ASSERT_TRUE(first.compressed);
    EXPECT_GT(first.unpackedSize, 0u);
    EXPECT_LT(first.unpackedSize, 100000u);
    // The claims are one past kMaxSkinEntryBytes and the largest signed and unsigned 32-bit
    // values. Each must fail with the entry's path in the reason.
    for (const std::uint32_t claimed : {kMaxSkinEntryBytes + 1, 0x7FFFFFFFu, 0xFFFFFFFFu}) {
        auto bytes = good;
        PutU32(bytes, first.storedAt, claimed);
        std::string why;
        EXPECT_FALSE(ReadSkinArchive(bytes, &why).has_value()) << claimed;
        EXPECT_NE(why.find(first.path), std::string::npos) << why;
    }
}

TEST(SkinArchiveTest, RejectsAFolderThatContainsItself) {
    auto bytes = ReadBundle("PopUpskin.skn");
    ASSERT_FALSE(bytes.empty());
    // The tree offset is the big-endian word in bytes 8 to 11, and the root node's record starts
    // at that offset.
    const std::uint32_t tree = (std::uint32_t(bytes[8]) << 24) | (std::uint32_t(bytes[9]) << 16) |
                               (std::uint32_t(bytes[10]) << 8) | bytes[11];
    // The root folder (node 0) lists one child: node 0 again.
    PutU32(bytes, tree + 6, 1);
    PutU32(bytes, tree + 10, 0);
    std::string why;
    EXPECT_FALSE(ReadSkinArchive(bytes, &why).has_value());
    // The reason must contain the word loop, so a self-referencing tree is reported rather than
    // walked without end.
    EXPECT_NE(why.find("loop"), std::string::npos) << why;
}

}  // namespace
}  // namespace ostrel
