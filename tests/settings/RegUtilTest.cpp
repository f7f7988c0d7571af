/*
 * Tests the typed setting helpers RegReadInteger, RegReadBool, RegReadString and their RegWrite
 * counterparts against the registry export file kept under a scratch config home. Each read case
 * writes a file in export format, or none, and places the caller's default in a variant. The
 * variant's alternative picks the reader, and the test checks both the returned flag and the value
 * left behind. The writer test checks the exact lines written and reads them back. The last test
 * turns the config folder into a plain file so that writes and reads both fail.
 */
#include "settings/uRegUtil.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <variant>

#include "settings/ConfigHome.h"
#include "settings/RegistryStore.h"

namespace ostrel {
namespace {

namespace fs = std::filesystem;

// The settings key as it stands in a file, followed by the values of one case.
std::string SettingsFile(const std::string& values) {
    // Uses CRLF line endings, as the registry editor writes them; the "key name in other case" row
    // uses bare LF instead, so both endings are read.
    return "Windows Registry Editor Version 5.00\r\n\r\n"
           "[HKEY_CURRENT_USER\\Software\\OstrelRu]\r\n" +
           values;
}

// One row of the reader table; the alternative held in preset decides whether the integer, bool or
// string reader runs.
struct ReadCase {
    const char* what;
    std::string file;  // "" for no file at all
    std::string name;
    std::variant<std::int32_t, bool, std::string> preset;  // the caller's default, and the reader
    // The flag the reader is expected to return: true whenever a value of that name exists, even
    // one of the wrong type.
    bool found;
    // The variant expected after the call; variant equality also compares the held alternative, so
    // it must be of the same type as preset.
    std::variant<std::int32_t, bool, std::string> after;
};

TEST(Settings, ReadersFollowTheStoreRules) {
    // Every row starts from its own empty config home, so a row sees only its own file.
    const ReadCase cases[] = {
        // A first start: no file, every reader false, every default kept.
        {"first start: InterfaceLang", "", "InterfaceLang", 1, false, 1},
        {"first start: FontSize1", "", "FontSize1", 11, false, 11},
        {"first start: ClearBuf1", "", "ClearBuf1", false, false, false},
        {"first start: Key1", "", "Key1", 162, false, 162},
        {"first start: Key2", "", "Key2", 164, false, 164},
        {"first start: fromLng", "", "fromLng", std::string("ru"), false, std::string("ru")},
        {"first start: toLng", "", "toLng", std::string("en"), false, std::string("en")},
        {"key without the value", SettingsFile("\"toLng\"=\"de\"\r\n"), "fromLng",
         std::string("ru"), false, std::string("ru")},
        // A value of the wrong type exists: true, and the caller's value stays.
        {"toLng stored as a number", SettingsFile("\"toLng\"=dword:00000005\r\n"), "toLng",
         std::string("en"), true, std::string("en")},
        {"FontSize1 stored as text", SettingsFile("\"FontSize1\"=\"12\"\r\n"), "FontSize1", 11,
         true, 11},
        {"ClearBuf1 stored as text", SettingsFile("\"ClearBuf1\"=\"1\"\r\n"), "ClearBuf1", false,
         true, false},
        {"DWORD of two bytes", SettingsFile("\"Key1\"=hex(4):a2,00\r\n"), "Key1", 162, true, 162},
        {"binary in place of text", SettingsFile("\"toLng\"=hex:72,00,75,00,00,00\r\n"), "toLng",
         std::string("en"), true, std::string("en")},
        // Any stored number is taken, with no range check.
        {"Key1 = 0x1A2 (the caller keeps the low byte, 0xA2)",
         SettingsFile("\"Key1\"=dword:000001a2\r\n"), "Key1", 162, true, 0x1A2},
        {"FontSize1 = 0", SettingsFile("\"FontSize1\"=dword:00000000\r\n"), "FontSize1", 11, true,
         0},
        {"DWORD over INT32_MAX reads negative", SettingsFile("\"Key2\"=dword:fffffffe\r\n"), "Key2",
         164, true, -2},
        {"bool: any non-zero number is true", SettingsFile("\"ClearBuf1\"=dword:00000100\r\n"),
         "ClearBuf1", false, true, true},
        {"bool: zero is false", SettingsFile("\"ClearBuf1\"=dword:00000000\r\n"), "ClearBuf1", true,
         true, false},
        // Strings: REG_SZ or REG_EXPAND_SZ, unexpanded, up to the first zero character.
        {"plain string", SettingsFile("\"toLng\"=\"zh-CN\"\r\n"), "toLng", std::string("en"), true,
         std::string("zh-CN")},
        {"empty string", SettingsFile("\"fromLng\"=\"\"\r\n"), "fromLng", std::string("ru"), true,
         std::string("")},
        {"expandable string stays unexpanded",
         SettingsFile("\"fromLng\"=hex(2):25,00,48,00,4f,00,4d,00,45,00,25,00,00,00\r\n"),
         "fromLng", std::string("ru"), true, std::string("%HOME%")},
        {"string cut at its first zero",
         SettingsFile("\"toLng\"=hex(1):64,00,00,00,65,00,00,00\r\n"), "toLng", std::string("en"),
         true, std::string("d")},
        {"string without its terminating zero", SettingsFile("\"toLng\"=hex(1):64,00,65,00\r\n"),
         "toLng", std::string("en"), true, std::string("de")},
        // Names match whatever their letter case, as in the registry.
        {"value name in other case", SettingsFile("\"TOLNG\"=\"uk\"\r\n"), "toLng",
         std::string("en"), true, std::string("uk")},
        {"key name in other case",
         "Windows Registry Editor Version 5.00\n[hkey_current_user\\SOFTWARE\\ostrelru\\]\n"
         "\"Key2\"=dword:000000a4\n",
         "key2", 0, true, 164},
        // An unreadable file is as good as none.
        {"damaged file", SettingsFile("\"toLng\"=\"u"), "toLng", std::string("en"), false,
         std::string("en")},
    };
    // A new ConfigHome per row keeps one row's file from reaching the next.
    for (const ReadCase& c : cases) {
        SCOPED_TRACE(c.what);
        test::ConfigHome home;
        // An empty file string stands for a first start: neither the folder nor the file is
        // created.
        if (!c.file.empty()) {
            // The store's file lives in the "ostrel" folder under the home, which is created here
            // before the file is written into it.
            fs::create_directories(home.Path() + "/ostrel");
            test::WriteWholeFile(home.RegistryFile(), c.file);
        }
        // The reader writes through a reference into this copy, so the row's preset stays
        // untouched for comparison.
        std::variant<std::int32_t, bool, std::string> value = c.preset;
        // std::visit hands over the alternative held in value, and if constexpr compiles only the
        // matching branch; all three readers return bool, so the lambda's return type agrees. For
        // example, preset 11 selects RegReadInteger.
        const bool found = std::visit(
            [&](auto& v) {
                using T = std::decay_t<decltype(v)>;
                if constexpr (std::is_same_v<T, std::int32_t>) {
                    return RegReadInteger(c.name, v);
                } else if constexpr (std::is_same_v<T, bool>) {
                    return RegReadBool(c.name, v);
                } else {
                    return RegReadString(c.name, v);
                }
            },
            value);
        // A wrong-typed value must give true while the value stays at its default; a missing one
        // gives false.
        EXPECT_EQ(found, c.found);
        EXPECT_EQ(value, c.after);
        // Rows without a file also prove that a read did not create the folder.
        if (c.file.empty()) {
            EXPECT_FALSE(fs::exists(home.Path() + "/ostrel")) << "reading writes nothing";
        }
    }
}

// Each writer's exact line is checked in the file, and then the readers must return the same
// values.
TEST(Settings, WritersStoreTypedValuesTheReadersGiveBack) {
    test::ConfigHome home;
    // 13 is stored as dword:0000000d, eight lowercase hex digits.
    ASSERT_TRUE(RegWriteInteger("FontSize1", 13));
    // A negative int32 is stored as its two's complement: -5 becomes fffffffb, and reading it back
    // gives -5 again.
    ASSERT_TRUE(RegWriteInteger("Key1", -5));
    // Bools are stored as dwords, true as 00000001 and false as 00000000.
    ASSERT_TRUE(RegWriteBool("ClearBuf1", true));
    ASSERT_TRUE(RegWriteBool("Other", false));
    ASSERT_TRUE(RegWriteString("toLng", "zh-TW"));
    ASSERT_TRUE(RegWriteString("fromLng", ""));
    // Quotes and backslashes are escaped with a backslash in the file, and non-ASCII letters pass
    // through unchanged.
    ASSERT_TRUE(RegWriteString("Odd", "Ünïcode \"quoted\" C:\\path"));

    // The written file uses bare LF line endings, unlike the CRLF of hand-made files.
    const std::string text = test::ReadWholeFile(home.RegistryFile());
    EXPECT_NE(text.find("[HKEY_CURRENT_USER\\Software\\OstrelRu]\n"), std::string::npos);
    EXPECT_NE(text.find("\"FontSize1\"=dword:0000000d\n"), std::string::npos);
    EXPECT_NE(text.find("\"Key1\"=dword:fffffffb\n"), std::string::npos);
    EXPECT_NE(text.find("\"ClearBuf1\"=dword:00000001\n"), std::string::npos);
    EXPECT_NE(text.find("\"Other\"=dword:00000000\n"), std::string::npos);
    EXPECT_NE(text.find("\"toLng\"=\"zh-TW\"\n"), std::string::npos);
    EXPECT_NE(text.find("\"Odd\"=\"Ünïcode \\\"quoted\\\" C:\\\\path\"\n"), std::string::npos);

    std::int32_t number = 0;
    EXPECT_TRUE(RegReadInteger("Key1", number));
    EXPECT_EQ(number, -5);
    bool flag = false;
    EXPECT_TRUE(RegReadBool("ClearBuf1", flag));
    EXPECT_TRUE(flag);
    // Starts as "x" so that reading the empty string visibly overwrites it.
    std::string text2 = "x";
    EXPECT_TRUE(RegReadString("fromLng", text2));
    EXPECT_EQ(text2, "");
    EXPECT_TRUE(RegReadString("Odd", text2));
    EXPECT_EQ(text2, "Ünïcode \"quoted\" C:\\path");

    // A later write of another type replaces the value and its type.
    ASSERT_TRUE(RegWriteString("FontSize1", "big"));
    // FontSize1 now holds text: the integer reader still returns true because the value exists,
    // but it leaves 11 in place.
    number = 11;
    EXPECT_TRUE(RegReadInteger("FontSize1", number));
    EXPECT_EQ(number, 11);
    // The update check's key lives in the same store, apart from the settings key.
    EXPECT_FALSE(RegistryStore().Read("software\\Velm\\", "FontSize1"));
}

// A plain file named "ostrel" stops the store's folder from being created, so every writer must
// return false.
TEST(Settings, WritersReturnFalseWhenTheConfigFolderCannotBeWritten) {
    test::ConfigHome home;
    test::WriteWholeFile(home.Path() + "/ostrel", "a file where the folder should be");
    EXPECT_FALSE(RegWriteInteger("FontSize1", 13));
    EXPECT_FALSE(RegWriteBool("ClearBuf1", true));
    EXPECT_FALSE(RegWriteString("toLng", "de"));
    std::int32_t size = 11;
    // The read also returns false, as for a missing file, and keeps the caller's 11.
    EXPECT_FALSE(RegReadInteger("FontSize1", size));
    EXPECT_EQ(size, 11);
}

}  // namespace
}  // namespace ostrel
