/*
 * Tests the once-a-day update check mark kept in a registry-style store file. CheckStamp turns a
 * time into a day stamp, WriteCheckMark stores either that stamp or a skipped version as text, and
 * ShouldCheckToday reads the mark back to decide whether a check is due. Files are written by hand
 * in the registry export text format, so each case controls exactly which bytes the store parses,
 * and each case uses a fresh temporary folder.
 */
#include <gtest/gtest.h>

#include <chrono>
#include <fstream>
#include <iterator>
#include <string>

#include "support/FakeService.h"
#include "update/CheckMark.h"

namespace ostrel::update {
namespace {

using namespace std::chrono;

// Builds a UTC time; the default of noon keeps cases clear of day boundaries.
sys_seconds At(int y, unsigned m, unsigned d, int hour = 12) {
    return sys_days{year{y} / month{m} / day{d}} + hours{hour};
}

std::string ReadFile(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), {});
}

void WriteFile(const std::string& path, const std::string& bytes) {
    std::ofstream(path, std::ios::binary | std::ios::trunc) << bytes;
}

// Wraps one value line in a registry export file with CRLF line ends, the layout the store is
// expected to parse.
std::string MarkFile(const std::string& valueLine) {
    return "Windows Registry Editor Version 5.00\r\n\r\n[HKEY_CURRENT_USER\\software\\Velm\\]\r\n" +
           valueLine + "\r\n";
}

TEST(CheckStamp, IsMonthTimes4096PlusTheUtcDay) {
    struct Case {
        sys_seconds when;
        int stamp;
    };
    // Month times 4096 plus day: 24 June gives 6 × 4096 + 24 = 24576 + 24 = 24600, and 1 January
    // gives 4096 + 1 = 4097; the year never enters it.
    const Case cases[] = {
        {At(2026, 6, 24), 6 * 4096 + 24},       {At(2026, 1, 1, 0), 4097},
        {At(2026, 12, 31, 23), 12 * 4096 + 31}, {At(2024, 2, 29), 2 * 4096 + 29},
        {At(1999, 6, 24), 6 * 4096 + 24},  // no year
    };
    for (const Case& c : cases) {
        EXPECT_EQ(CheckStamp(c.when), c.stamp);
    }
    // UTC, not the local day: one second before midnight UTC is still the old day.
    EXPECT_EQ(CheckStamp(At(2026, 6, 25, 0) - seconds{1}), 6 * 4096 + 24);
}

TEST(ShouldCheckToday, FollowsTheMark) {
    const Version running = MakeVersion(2, 3, 0, 1);
    const sys_seconds today = At(2026, 6, 24);
    struct Case {
        const char* what;
        std::string file;  // "" for no store file
        bool check;
    };
    // The mark counts only as a whole text equal to today's stamp or to the running version. A
    // partial match, a dword-typed value, a value over 32 bytes (the stamp plus 28 more bytes, 33
    // in all) or a damaged file all leave the check due.
    const Case cases[] = {
        {"no store", "", true},
        {"no mark", MarkFile("\"other\"=\"x\""), true},
        {"today's stamp", MarkFile("\"23\"=hex(2):32,34,36,30,30"), false},     // "24600"
        {"yesterday's stamp", MarkFile("\"23\"=hex(2):32,34,35,39,39"), true},  // "24599"
        {"the running version skipped", MarkFile("\"23\"=hex(2):32,2e,33,2e,30,2e,31"), false},
        {"another version skipped", MarkFile("\"23\"=hex(2):32,2e,33,2e,30,2e,30"), true},
        // whole text, not a part of it
        {"2.3.0.10 skipped", MarkFile("\"23\"=hex(2):32,2e,33,2e,30,2e,31,30"), true},
        {"stamp inside a longer number", MarkFile("\"23\"=hex(2):31,32,34,36,30,30"), true},
        {"typed in as a quoted string", MarkFile("\"23\"=\"24600\""), false},
        {"a number", MarkFile("\"23\"=dword:00006018"), true},
        {"longer than 32 bytes",
         MarkFile("\"23\"=hex(2):" +
                  [] {
                      std::string hex = "32,34,36,30,30";
                      for (int i = 0; i < 28; ++i)
                          hex += ",20";
                      return hex;
                  }()),
         true},
        {"damaged store file", "garbage\r\n", true},
    };
    for (const Case& c : cases) {
        test::TempDir dir;
        const std::string path = dir.File("registry.reg");
        // An empty file text means no store file is written at all.
        if (!c.file.empty()) {
            WriteFile(path, c.file);
        }
        EXPECT_EQ(ShouldCheckToday(RegistryStore(path), running, today), c.check) << c.what;
    }
}

// The mark is single-byte text without a terminating zero, typed as an expandable string, so
// another program reading the same store finds exactly what it expects.
TEST(WriteCheckMark, StoresRawTextAndReadsItBack) {
    test::TempDir dir;
    const std::string path = dir.File("registry.reg");
    RegistryStore store(path);
    const Version running = MakeVersion(3, 76, 0, 62);
    const sys_seconds today = At(2026, 6, 24);

    WriteCheckMark(store, false, running, today);
    std::optional<RegValue> mark = store.Read(kMarkKey, kMarkValue);
    ASSERT_TRUE(mark);
    EXPECT_EQ(mark->type, kRegExpandSz);
    EXPECT_EQ(std::string(mark->data.begin(), mark->data.end()), "24600");
    EXPECT_NE(ReadFile(path).find("\"23\"=hex(2):32,34,36,30,30\n"), std::string::npos)
        << ReadFile(path);
    EXPECT_FALSE(ShouldCheckToday(store, running, today));
    EXPECT_TRUE(ShouldCheckToday(store, running, today + days{1}));
    // Because the stamp holds no year, the same day four years later still counts as checked.
    EXPECT_FALSE(ShouldCheckToday(store, running, At(2030, 6, 24)));  // the stamp has no year

    // Passing true stores the running version instead of a stamp, which keeps the check off on
    // later days until a different version runs.
    WriteCheckMark(store, true, running, today);
    mark = store.Read(kMarkKey, kMarkValue);
    ASSERT_TRUE(mark);
    EXPECT_EQ(mark->type, kRegExpandSz);
    EXPECT_EQ(std::string(mark->data.begin(), mark->data.end()), "3.76.0.62");
    EXPECT_FALSE(ShouldCheckToday(store, running, today + days{100}));
    EXPECT_TRUE(ShouldCheckToday(store, MakeVersion(3, 77, 0, 0), today));  // updated since
}

TEST(WriteCheckMark, FailsQuietlyWhereTheStoreCantBeWritten) {
    test::TempDir dir;
    // A plain file sits where the store's folder should be, so writing the store cannot succeed;
    // WriteCheckMark must return without throwing, and the check stays due.
    WriteFile(dir.File("not-a-folder"), "x");
    RegistryStore store(dir.File("not-a-folder/registry.reg"));
    WriteCheckMark(store, true, MakeVersion(1, 0, 0, 0), At(2026, 6, 24));
    EXPECT_TRUE(ShouldCheckToday(store, MakeVersion(1, 0, 0, 0), At(2026, 6, 24)));
}

}  // namespace
}  // namespace ostrel::update
