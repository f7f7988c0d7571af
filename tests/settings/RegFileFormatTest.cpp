/*
 * Tests the reader and writer of registry export files, the text form of the settings store, and
 * the UTF-8/UTF-16 conversions beneath them. ParseRegFile turns bytes into a RegDocument of keys
 * holding typed values, or returns nothing and fills its error text; FormatRegFile writes a
 * document back, and Find looks a value up by key path and name regardless of case. The tests read
 * one sample in four encodings, compare exact written text, round-trip odd values byte for byte,
 * check merging, deletion and ordering, bound load time, and list inputs that must be refused.
 */
#include "settings/RegFileFormat.h"

#include <gtest/gtest.h>
#include <iconv.h>

#include <string>
#include <vector>

#include "settings/TextCodec.h"

namespace ostrel {
namespace {

const char kSettingsPath[] = "HKEY_CURRENT_USER\\Software\\OstrelRu";

// Re-encodes UTF-8 text with glibc's iconv, independent of the code under test.
std::string Encode(const std::string& utf8, const char* charset) {
    // UTF-16 needs at most two output bytes per UTF-8 byte, so four per byte plus four leaves
    // ample room.
    iconv_t cd = iconv_open(charset, "UTF-8");
    std::string out(utf8.size() * 4 + 4, '\0');
    char* in = const_cast<char*>(utf8.data());
    size_t inLeft = utf8.size();
    char* outPtr = out.data();
    size_t outLeft = out.size();
    iconv(cd, &in, &inLeft, &outPtr, &outLeft);
    iconv_close(cd);
    // outLeft is the unused tail, so this keeps exactly the bytes written; the explicit LE and BE
    // charset names emit no byte-order mark, which callers prepend themselves.
    out.resize(out.size() - outLeft);
    return out;
}

// Every LF gains a CR before it, so input must be LF-only: a CR LF input would come out as CR CR
// LF.
std::string Crlf(const std::string& text) {
    std::string out;
    for (char c : text) {
        if (c == '\n') {
            out += '\r';
        }
        out += c;
    }
    return out;
}

std::vector<std::uint8_t> Bytes(std::initializer_list<int> list) {
    return std::vector<std::uint8_t>(list.begin(), list.end());
}

// A file as the registry editor exports it, with the shapes the store must read.
const std::string kSample =
    "Windows Registry Editor Version 5.00\n"
    "\n"
    "; settings of the translator\n"
    "[HKEY_CURRENT_USER\\Software\\OstrelRu]\n"
    "@=\"default\"\n"
    "\"toLng\"=\"ru\"\n"
    "\"FontSize1\"=dword:0000000b\n"
    "\"Escaped\"=\"C:\\\\Temp\\\\\\\"quoted\\\"\"\n"
    "\"Заголовок\"=\"Привет, мир 😀\"\n"
    "\"Path\"=hex(2):25,00,54,00,45,00,4d,00,50,00,25,00,5c,00,\\\n"
    "  78,00,00,00\n"
    "\n"
    "[HKEY_CURRENT_USER\\software\\Velm\\]\n"
    "\"23\"=\"2024-01-05\"\n";

// The value at key/name read as a string or a number; a missing value fails the test instead
// of crashing it.
std::optional<std::string> StringAt(const RegDocument& doc, std::string_view key,
                                    std::string_view name) {
    // Returns nullopt after a non-fatal failure, so the caller's EXPECT_EQ fails too instead of
    // dereferencing null.
    const RegValue* value = doc.Find(key, name);
    if (value == nullptr) {
        ADD_FAILURE() << "no value \"" << name << "\" in " << key;
        return std::nullopt;
    }
    return value->AsString();
}

std::optional<std::uint32_t> DwordAt(const RegDocument& doc, std::string_view key,
                                     std::string_view name) {
    const RegValue* value = doc.Find(key, name);
    if (value == nullptr) {
        ADD_FAILURE() << "no value \"" << name << "\" in " << key;
        return std::nullopt;
    }
    return value->AsDword();
}

// The Path value tests a hex(2) line continued by a trailing backslash onto an indented line; the
// last lookup spells the key in other case and without the section's trailing backslash.
void ExpectSample(const RegDocument& doc) {
    ASSERT_NE(doc.Find(kSettingsPath, ""), nullptr);
    EXPECT_EQ(StringAt(doc, kSettingsPath, ""), "default");
    EXPECT_EQ(StringAt(doc, kSettingsPath, "toLng"), "ru");
    EXPECT_EQ(DwordAt(doc, kSettingsPath, "FontSize1"), 11u);
    EXPECT_EQ(StringAt(doc, kSettingsPath, "Escaped"), "C:\\Temp\\\"quoted\"");
    EXPECT_EQ(StringAt(doc, kSettingsPath, "Заголовок"), "Привет, мир 😀");
    const RegValue* path = doc.Find(kSettingsPath, "Path");
    ASSERT_NE(path, nullptr);
    EXPECT_EQ(path->type, kRegExpandSz);
    EXPECT_EQ(path->AsString(), "%TEMP%\\x");
    EXPECT_EQ(StringAt(doc, "hkey_current_user\\SOFTWARE\\VELM", "23"), "2024-01-05");
}

// Each input must decode to the same sample: a UTF-8 BOM is skipped and FF FE or FE FF selects
// little- or big-endian UTF-16, with LF or CR LF; the two sections give two keys.
TEST(RegFileFormat, ReadsEveryEncodingAndLineEnd) {
    const struct {
        const char* name;
        std::string bytes;
    } cases[] = {
        {"UTF-8, LF", kSample},
        {"UTF-8 with BOM, CR LF", "\xEF\xBB\xBF" + Crlf(kSample)},
        {"UTF-16LE with BOM, CR LF", "\xFF\xFE" + Encode(Crlf(kSample), "UTF-16LE")},
        {"UTF-16BE with BOM, LF", "\xFE\xFF" + Encode(kSample, "UTF-16BE")},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        std::string error;
        const std::optional<RegDocument> doc = ParseRegFile(c.bytes, &error);
        ASSERT_TRUE(doc) << error;
        ExpectSample(*doc);
        EXPECT_EQ(doc->Keys().size(), 2u);
    }
}

// The written form is the header, a blank line, the section, values in insertion order and a
// closing blank line; dwords take eight lowercase hex digits, quotes and backslashes are escaped,
// the empty name is written as @, and an expandable string becomes hex(2) data.
TEST(RegFileFormat, WritesTheExportForm) {
    RegDocument doc;
    doc.Set(kSettingsPath, "toLng", RegValue::String("ru"));
    doc.Set(kSettingsPath, "FontSize1", RegValue::Dword(11));
    doc.Set(kSettingsPath, "Key1", RegValue::Dword(0xFFFFFFFF));
    doc.Set(kSettingsPath, "a\"b\\c", RegValue::String("x\\\"y"));
    doc.Set(kSettingsPath, "", RegValue::String(""));
    doc.Set(kSettingsPath, "Exp", RegValue::ExpandString("%A%"));
    EXPECT_EQ(FormatRegFile(doc),
              "Windows Registry Editor Version 5.00\n"
              "\n"
              "[HKEY_CURRENT_USER\\Software\\OstrelRu]\n"
              "\"toLng\"=\"ru\"\n"
              "\"FontSize1\"=dword:0000000b\n"
              "\"Key1\"=dword:ffffffff\n"
              "\"a\\\"b\\\\c\"=\"x\\\\\\\"y\"\n"
              "@=\"\"\n"
              "\"Exp\"=hex(2):25,00,41,00,25,00,00,00\n"
              "\n");
}

// 300 bytes of i*7 modulo 256 give a value long enough to force wrapped hex lines.
TEST(RegFileFormat, RoundTripsEveryValueByteForByte) {
    std::vector<std::uint8_t> longData;
    for (int i = 0; i < 300; ++i) {
        longData.push_back(static_cast<std::uint8_t>(i * 7));
    }
    // Besides values the helpers build, the rows hold raw data: missing or embedded zeros, odd
    // byte counts, short dwords, type 7, type none and a large type number; each must come back
    // equal, type included.
    const struct {
        const char* name;
        RegValue value;
    } cases[] = {
        {"plain string", RegValue::String("ru")},
        {"quotes and backslashes", RegValue::String("\"\\\\\"")},
        {"non-ASCII", RegValue::String("日本語 ÄÖÜ 😀")},
        {"line breaks", RegValue::String("one\r\ntwo\n")},
        {"no terminating zero", {kRegSz, Bytes({0x41, 0x00})}},
        {"embedded zero", {kRegSz, Bytes({0x41, 0, 0, 0, 0x42, 0, 0, 0})}},
        {"odd byte count", {kRegSz, Bytes({0x41, 0, 0})}},
        {"lone surrogate", {kRegSz, Bytes({0x00, 0xD8, 0, 0})}},
        {"empty string data", {kRegSz, {}}},
        {"expandable string", RegValue::ExpandString("%USERPROFILE%\\x")},
        {"dword", RegValue::Dword(0x1A2)},
        {"short dword", {kRegDword, Bytes({1, 2})}},
        {"empty binary", {kRegBinary, {}}},
        {"long binary", {kRegBinary, longData}},
        {"multi-string", {7, Bytes({0x61, 0, 0, 0, 0x62, 0, 0, 0, 0, 0})}},
        {"type none", {kRegNone, Bytes({9})}},
        {"large type number", {0xABCDEF12, Bytes({1})}},
    };
    RegDocument doc;
    for (const auto& c : cases) {
        doc.Set(kSettingsPath, c.name, c.value);
    }
    // A key with no values must still come back, making two keys with kSettingsPath.
    doc.AddKey("HKEY_CURRENT_USER\\Software\\Empty");
    const std::string text = FormatRegFile(doc);
    std::string error;
    const std::optional<RegDocument> back = ParseRegFile(text, &error);
    ASSERT_TRUE(back) << error << "\n" << text;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const RegValue* value = back->Find(kSettingsPath, c.name);
        ASSERT_NE(value, nullptr);
        EXPECT_EQ(*value, c.value);
    }
    EXPECT_EQ(back->Keys().size(), 2u);
    // Formatting the parsed document again must reproduce the text exactly.
    EXPECT_EQ(FormatRegFile(*back), text);
    // The formatted text ends in a newline, so each find in the loop succeeds and every line,
    // wrapped hex included, must be at most 80 characters.
    for (size_t start = 0, end; start < text.size(); start = end + 1) {
        end = text.find('\n', start);
        EXPECT_LE(end - start, 80u) << "hex data is wrapped like the registry editor's";
    }
}

// Sections differing only in case or a trailing backslash merge into one key, later values
// overwriting earlier ones; names also match without case, so "GONE"=- deletes Gone. [-key]
// removes the key and those below it, but not Velmx, which merely starts alike, leaving two keys.
TEST(RegFileFormat, MergesKeysThatDifferOnlyInCaseAndAppliesDeletions) {
    const std::string text =
        "Windows Registry Editor Version 5.00\r\n"
        "[HKEY_CURRENT_USER\\software\\Velm\\]\r\n"
        "\"23\"=\"old\"\r\n"
        "  \"Kept\" = dword:1\r\n"
        "[HKEY_CURRENT_USER\\Software\\VELM]\r\n"
        "\"23\"=\"new\"\r\n"
        "\"Gone\"=\"x\"\r\n"
        "\"GONE\"=-\r\n"
        "[HKEY_CURRENT_USER\\Software\\Velm\\Sub]\r\n"
        "\"v\"=\"1\"\r\n"
        "[HKEY_CURRENT_USER\\Software\\Velmx]\r\n"
        "\"v\"=\"2\"\r\n"
        "[-HKEY_CURRENT_USER\\SOFTWARE\\velm\\sub]\r\n";
    std::string error;
    const std::optional<RegDocument> doc = ParseRegFile(text, &error);
    ASSERT_TRUE(doc) << error;
    EXPECT_EQ(StringAt(*doc, "HKEY_CURRENT_USER\\Software\\Velm", "23"), "new");
    EXPECT_EQ(DwordAt(*doc, "HKEY_CURRENT_USER\\Software\\Velm", "kept"), 1u);
    EXPECT_EQ(doc->Find("HKEY_CURRENT_USER\\Software\\Velm", "Gone"), nullptr);
    EXPECT_EQ(doc->Find("HKEY_CURRENT_USER\\Software\\Velm\\Sub", "v"), nullptr);
    ASSERT_NE(doc->Find("HKEY_CURRENT_USER\\Software\\Velmx", "v"), nullptr);
    EXPECT_EQ(doc->Keys().size(), 2u);
}

// Deleting A also deletes A\Sub but not A! or AB. A key recreated after deletion goes last with
// its new spelling, written without the trailing backslash; in B, Z deleted and re-added moves
// after w, q keeps its place and spelling with Q's value, and deleting the absent name is no
// error.
TEST(RegFileFormat, RecreatedKeysAndValuesComeLastWithTheirNewSpelling) {
    const std::string text =
        "Windows Registry Editor Version 5.00\n"
        "[HKCU\\A]\n\"x\"=\"1\"\n\"y\"=\"2\"\n"
        "[HKCU\\A!]\n\"k\"=\"sorts between A and A\\\\\"\n"
        "[HKCU\\A\\Sub]\n\"s\"=\"3\"\n"
        "[HKCU\\AB]\n\"k\"=\"sibling, not below A\"\n"
        "[HKCU\\B]\n\"z\"=\"4\"\n\"q\"=\"5\"\n"
        "[-hkcu\\a]\n"
        "[HKCU\\a\\]\n\"Y\"=\"6\"\n"
        "[HKCU\\b]\n\"Z\"=-\n\"w\"=\"7\"\n\"nothing\"=-\n\"Z\"=\"8\"\n\"Q\"=\"9\"\n";
    std::string error;
    const std::optional<RegDocument> doc = ParseRegFile(text, &error);
    ASSERT_TRUE(doc) << error;
    EXPECT_EQ(FormatRegFile(*doc),
              "Windows Registry Editor Version 5.00\n\n"
              "[HKCU\\A!]\n\"k\"=\"sorts between A and A\\\\\"\n\n"
              "[HKCU\\AB]\n\"k\"=\"sibling, not below A\"\n\n"
              "[HKCU\\B]\n\"q\"=\"9\"\n\"w\"=\"7\"\n\"Z\"=\"8\"\n\n"
              "[HKCU\\a]\n\"Y\"=\"6\"\n\n");
}

// Every deletion used to shift and re-index the whole document: a file of a few thousand
// deletions took minutes to load (and the store accepts 4 MiB). Loading must stay linear.
TEST(RegFileFormat, LoadsAFileOfManyDeletions) {
    // Builds 10000 subkeys and 10000 root values, then deletes the odd-numbered half of each,
    // spelled as V and k to exercise case-free lookup. That leaves 5000 subkeys plus the root,
    // 5001 keys, with the root last because its section comes after every subkey, holding 5000
    // values: 42 stays, 43 is gone.
    constexpr int kCount = 10000;
    const std::string root = "HKEY_CURRENT_USER\\Software\\OstrelRu";
    std::string text = std::string(kRegFileHeader) + "\n";
    for (int i = 0; i < kCount; ++i) {
        text += "[" + root + "\\K" + std::to_string(i) + "]\n\"v\"=dword:1\n";
    }
    text += "[" + root + "]\n";
    for (int i = 0; i < kCount; ++i) {
        text += "\"v" + std::to_string(i) + "\"=\"x\"\n";
    }
    for (int i = 1; i < kCount; i += 2) {
        text += "\"V" + std::to_string(i) + "\"=-\n";
    }
    for (int i = 1; i < kCount; i += 2) {
        text += "[-" + root + "\\k" + std::to_string(i) + "]\n";
    }
    std::string error;
    const std::optional<RegDocument> doc = ParseRegFile(text, &error);
    ASSERT_TRUE(doc) << error;
    ASSERT_EQ(doc->Keys().size(), kCount / 2 + 1u);
    EXPECT_EQ(doc->Keys().back().values.size(), kCount / 2u);
    EXPECT_NE(doc->Find(root + "\\K42", "v"), nullptr);
    EXPECT_EQ(doc->Find(root + "\\K43", "v"), nullptr);
    EXPECT_NE(doc->Find(root, "v42"), nullptr);
    EXPECT_EQ(doc->Find(root, "v43"), nullptr);
}

// Each damaged input must give nullopt and a non-empty error, never a partial document: the older
// REGEDIT4 header, files cut mid-line, dwords outside one to eight hex digits, the unknown escape
// \n, hex bytes not one or two digits, and broken UTF-8 or UTF-16 are all refused.
TEST(RegFileFormat, RejectsDamagedFilesWhole) {
    const std::string header = "Windows Registry Editor Version 5.00\n[HKEY_CURRENT_USER\\S]\n";
    const struct {
        const char* name;
        std::string bytes;
    } cases[] = {
        {"empty", ""},
        {"blank lines only", "\n\r\n  \n"},
        {"garbage", std::string("\x89PNG\r\n\x1a\n\0\0\0\rIHDR", 16)},
        {"no header", "[HKEY_CURRENT_USER\\S]\n\"a\"=\"b\"\n"},
        {"older header", "REGEDIT4\n\n[HKEY_CURRENT_USER\\S]\n"},
        {"cut inside a string", header + "\"toLng\"=\"r"},
        {"cut inside a name", header + "\"toL"},
        {"cut after a continued hex line", header + "\"p\"=hex(2):41,00,\\\n"},
        {"cut inside a key line", "Windows Registry Editor Version 5.00\n[HKEY_CURRENT_US"},
        {"value before any key", "Windows Registry Editor Version 5.00\n\"a\"=\"b\"\n"},
        {"empty key", "Windows Registry Editor Version 5.00\n[]\n"},
        {"dword with nine digits", header + "\"a\"=dword:000000001\n"},
        {"dword not hex", header + "\"a\"=dword:0000000g\n"},
        {"empty dword", header + "\"a\"=dword:\n"},
        {"unknown escape", header + "\"a\"=\"\\n\"\n"},
        {"text after the string", header + "\"a\"=\"b\" x\n"},
        {"unknown data", header + "\"a\"=qword:1\n"},
        {"missing =", header + "\"a\" \"b\"\n"},
        {"bare name", header + "a=\"b\"\n"},
        {"bad hex byte", header + "\"a\"=hex:0g\n"},
        {"three-digit hex byte", header + "\"a\"=hex:100\n"},
        {"empty hex byte", header + "\"a\"=hex:01,,02\n"},
        {"bad hex type", header + "\"a\"=hex(z):01\n"},
        {"unclosed hex type", header + "\"a\"=hex(2:01\n"},
        {"invalid UTF-8", header + "\"a\"=\"\xC3\x28\"\n"},
        {"zero byte in UTF-8 text", header + std::string("\"a\"=\"\0\"\n", 7)},
        {"odd UTF-16 length", "\xFF\xFE" + Encode(header, "UTF-16LE") + "x"},
        {"lone surrogate in UTF-16",
         "\xFF\xFE" + Encode(header, "UTF-16LE") + std::string("\x00\xD8", 2)},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        std::string error;
        EXPECT_FALSE(ParseRegFile(c.bytes, &error));
        EXPECT_FALSE(error.empty());
    }
}

// Valid UTF-8 converts to UTF-16 and back unchanged; overlong forms, encoded surrogates, code
// points above U+10FFFF, cut sequences and stray continuations give nullopt, and the lossy pair
// then puts U+FFFD in their place.
TEST(TextCodec, RejectsMalformedUtf8AndKeepsValidText) {
    const struct {
        const char* name;
        std::string bytes;
        bool valid;
    } cases[] = {
        {"ASCII", "abc", true},
        {"two, three and four bytes", "é€😀", true},
        {"overlong slash", "\xC0\xAF", false},
        {"encoded surrogate", "\xED\xA0\x80", false},
        {"above U+10FFFF", "\xF4\x90\x80\x80", false},
        {"cut sequence", "\xE2\x82", false},
        {"stray continuation", "\x80", false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const auto units = settings::Utf8ToUtf16(c.bytes);
        EXPECT_EQ(units.has_value(), c.valid);
        if (units) {
            EXPECT_EQ(settings::Utf16ToUtf8(*units), c.bytes);
        } else {
            // Writers still store such text, with the bad bytes replaced.
            EXPECT_NE(
                settings::Utf16ToUtf8Lossy(settings::Utf8ToUtf16Lossy(c.bytes)).find("\uFFFD"),
                std::string::npos);
        }
    }
}

}  // namespace
}  // namespace ostrel
