// GNOME's custom shortcut written with the real gsettings into a private keyfile backend (the
// schemas of gnome-settings-daemon-common), and the text form of what gsettings prints.
#include <gtest/gtest.h>

#include <sys/stat.h>

#include <cstdlib>
#include <fstream>
#include <optional>
#include <sstream>
#include <string>
#include <vector>

#include "platform/linux/BoundedProcess.h"
#include "platform/linux/GSettingsShortcut.h"
#include "platform/linux/GVariantText.h"
#include "support/FakeService.h"
#include "support/SkipMissing.h"

namespace ostrel {
namespace {

using List = std::vector<std::string>;

TEST(GVariantText, ReadsWhatGsettingsPrints) {
    struct Case {
        const char* printed;
        std::optional<List> read;
    };
    const std::vector<Case> cases = {
        {"@as []\n", List{}},
        {"[]", List{}},
        {"['/a/']\n", List{"/a/"}},
        {"['/a/', '/b/']", List{"/a/", "/b/"}},
        // A quote of the other kind picks the other quotes; escapes of both kinds.
        {"['/a/', \"it's\"]", List{"/a/", "it's"}},
        {"['it\\'s', \"say \\\"hi\\\"\"]", List{"it's", "say \"hi\""}},
        {"['tab\\there', 'a\\\\b', 'line\\n']", List{"tab\there", "a\\b", "line\n"}},
        {"['\\u00e9\\U0001F600']", List{"\xC3\xA9\xF0\x9F\x98\x80"}},
        {"  [ 'a' ,'b' ]  ", List{"a", "b"}},
        // Anything else is refused whole, never read in part.
        {"", std::nullopt},
        {"['a'", std::nullopt},
        {"['a',]", std::nullopt},
        {"['a' 'b']", std::nullopt},
        {"['unterminated]", std::nullopt},
        {"['a'] trailing", std::nullopt},
        {"[1, 2]", std::nullopt},
        {"@ai []", std::nullopt},
        {"['\\u00']", std::nullopt},
        {"['\\u0000']", std::nullopt},
        {"['\\ud800']", std::nullopt},
        {"['\\U00110000']", std::nullopt},
        {"['a\\", std::nullopt},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(ParseGVariantStringArray(c.printed), c.read) << c.printed;
    }
    EXPECT_EQ(ParseGVariantString("'<Super>t'\n"), "<Super>t");
    EXPECT_EQ(ParseGVariantString("\"it's\""), "it's");
    EXPECT_EQ(ParseGVariantString("'a' 'b'"), std::nullopt);
    EXPECT_EQ(ParseGVariantString("['a']"), std::nullopt);
}

TEST(GVariantText, WritesWhatReadsBackTheSame) {
    const List values = {"/plain/",           "it's",      "back\\slash", "line\nbreak", "\x01\x7F",
                         "\xC3\xA9 \xD0\xAF", "\"quoted\""};
    for (const std::string& value : values) {
        EXPECT_EQ(ParseGVariantString(GVariantString(value)), value) << GVariantString(value);
    }
    EXPECT_EQ(ParseGVariantStringArray(GVariantStringArray(values)), values);
    EXPECT_EQ(GVariantStringArray({}), "@as []");
    EXPECT_EQ(GVariantStringArray({"/a/", "it's"}), "['/a/', 'it\\'s']");
}

TEST(GSettingsShortcut, AddsAndTakesOutOnlyItsOwnPath) {
    const std::string own = GSettingsShortcut::kOwnPath;
    struct Case {
        List before, added, removed;
    };
    const std::vector<Case> cases = {
        {{}, {own}, {}},
        {{"/c0/"}, {"/c0/", own}, {"/c0/"}},
        {{"/c0/", own, "/c1/"}, {"/c0/", own, "/c1/"}, {"/c0/", "/c1/"}},
        // A copy that got in twice goes twice; a path that merely starts alike stays.
        {{own, "/c0/", own}, {own, "/c0/", own}, {"/c0/"}},
        {{own + "x/"}, {own + "x/", own}, {own + "x/"}},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(GSettingsShortcut::WithPath(c.before, own), c.added);
        EXPECT_EQ(GSettingsShortcut::WithoutPath(c.before, own), c.removed);
    }
}

// gsettings with its keyfile backend under a private XDG_CONFIG_HOME: what the shortcut
// writes reaches a second gsettings process as it would reach GNOME's settings daemon.
class GSettingsKeyfile : public ::testing::Test {
  protected:
    void SetUp() override {
        setenv("XDG_CONFIG_HOME", config_.Path().c_str(), 1);
        setenv("GSETTINGS_BACKEND", "keyfile", 1);
        const ProcessResult schemas = RunBounded({"gsettings", "list-schemas"}, {});
        if (!schemas.started) {
            OSTREL_SKIP_MISSING("gsettings (libglib2.0-bin) is not installed");
        }
        if (schemas.output.find(std::string(GSettingsShortcut::kSchema) + "\n") ==
            std::string::npos) {
            OSTREL_SKIP_MISSING(
                "GNOME's media-keys schema (gnome-settings-daemon-common) "
                "is not installed");
        }
    }

    static std::string Get(const std::string& schema, const std::string& key) {
        return RunBounded({"gsettings", "get", schema, key}, {}).output;
    }
    static List Listed() {
        return ParseGVariantStringArray(Get(GSettingsShortcut::kSchema, "custom-keybindings"))
            .value_or(List{"(unreadable)"});
    }
    static void SetList(const List& list) {
        ASSERT_TRUE(RunBounded({"gsettings", "set", GSettingsShortcut::kSchema,
                                "custom-keybindings", GVariantStringArray(list)},
                               {})
                        .exitedOk);
    }
    static std::string Entry(const std::string& path, const std::string& key) {
        return ParseGVariantString(
                   Get(std::string(GSettingsShortcut::kEntrySchema) + ":" + path, key))
            .value_or("(unreadable)");
    }

    test::TempDir config_;
};

TEST_F(GSettingsKeyfile, RegistersBesideTheUsersShortcutsAndRemovesOnlyItsOwn) {
    const std::string own = GSettingsShortcut::kOwnPath;
    const std::string users =
        "/org/gnome/settings-daemon/plugins/media-keys/"
        "custom-keybindings/custom0/";
    SetList({users});
    GSettingsShortcut shortcut;
    ShortcutState state = shortcut.Read();
    EXPECT_EQ(state.failure, ShortcutFailure::None);
    EXPECT_FALSE(state.registered);

    // A command with a quote and a blank, as a path in a home folder may have.
    const ShortcutRequest request{"Ostrel: перевести выделенное",
                                  "'/home/o'\\''k/my bin/ostrel' --translate-selection",
                                  "<Super>t"};
    state = shortcut.Register(request);
    EXPECT_EQ(state.failure, ShortcutFailure::None);
    EXPECT_TRUE(state.registered);
    EXPECT_EQ(state.binding, "<Super>t");
    EXPECT_EQ(state.command, request.command);
    EXPECT_EQ(Listed(), (List{users, own}));
    EXPECT_EQ(Entry(own, "name"), request.name);
    EXPECT_EQ(Entry(own, "command"), request.command);

    // Registered again with other keys: changed in place, listed once.
    state = shortcut.Register({request.name, request.command, "<Control><Alt>y"});
    EXPECT_EQ(state.binding, "<Control><Alt>y");
    EXPECT_EQ(Listed(), (List{users, own}));

    // The user adds one more after ours; removal leaves both of theirs in their order.
    SetList({users, own, "/mine/"});
    state = shortcut.Remove();
    EXPECT_EQ(state.failure, ShortcutFailure::None);
    EXPECT_FALSE(state.registered);
    EXPECT_EQ(Listed(), (List{users, "/mine/"}));
    EXPECT_EQ(Entry(own, "binding"), "") << "nothing of ours stays behind";
    // Removing what isn't there changes nothing.
    EXPECT_FALSE(shortcut.Remove().registered);
    EXPECT_EQ(Listed(), (List{users, "/mine/"}));
}

TEST_F(GSettingsKeyfile, ASchemaThatIsMissingIsSaidAndNothingIsWritten) {
    const std::string schemas = config_.File("no-schemas");
    ASSERT_EQ(::mkdir(schemas.c_str(), 0700), 0);
    setenv("GSETTINGS_SCHEMA_DIR", schemas.c_str(), 1);
    // Only the private folder: Debian's gsettings looks in XDG_DATA_DIRS as well.
    setenv("XDG_DATA_DIRS", schemas.c_str(), 1);
    GSettingsShortcut shortcut;
    EXPECT_EQ(shortcut.Read().failure, ShortcutFailure::Unavailable);
    EXPECT_EQ(shortcut.Register({"n", "c", "<Super>t"}).failure, ShortcutFailure::Unavailable);
    unsetenv("GSETTINGS_SCHEMA_DIR");
    unsetenv("XDG_DATA_DIRS");
    EXPECT_EQ(Listed(), List{});
}

// A stand-in gsettings that prints `printed` for every get and logs every call.
class StandInGsettings : public ::testing::Test {
  protected:
    std::string Make(const std::string& printed) {
        const std::string program = dir_.File("gsettings");
        std::ofstream script(program);
        script << "#!/bin/sh\necho \"$@\" >> '" << dir_.File("calls") << "'\nprintf '%s' '"
               << printed << "'\n";
        script.close();
        EXPECT_EQ(::chmod(program.c_str(), 0700), 0);
        return program;
    }
    std::string Calls() {
        std::ifstream in(dir_.File("calls"));
        std::stringstream all;
        all << in.rdbuf();
        return all.str();
    }
    test::TempDir dir_;
};

TEST_F(StandInGsettings, AListInAFormNotUnderstoodIsNeverWrittenBack) {
    GSettingsShortcut shortcut(Make("<<not a list>>"));
    EXPECT_EQ(shortcut.Read().failure, ShortcutFailure::Unreadable);
    EXPECT_EQ(shortcut.Register({"n", "c", "<Super>t"}).failure, ShortcutFailure::Unreadable);
    EXPECT_EQ(shortcut.Remove().failure, ShortcutFailure::Unreadable);
    std::istringstream calls(Calls());
    int gets = 0;
    for (std::string call; std::getline(calls, call); ++gets) {
        EXPECT_EQ(call.rfind("get ", 0), 0u) << "only reads: " << call;
    }
    EXPECT_EQ(gets, 3);
}

TEST_F(StandInGsettings, AWriteThatFailsIsReported) {
    // Reads answer, every write fails.
    const std::string program = dir_.File("gsettings");
    std::ofstream script(program);
    script << "#!/bin/sh\ncase \"$1\" in get) printf \"@as []\" ;; *) exit 1 ;; esac\n";
    script.close();
    ASSERT_EQ(::chmod(program.c_str(), 0700), 0);
    GSettingsShortcut shortcut(program);
    const ShortcutState state = shortcut.Register({"n", "c", "<Super>t"});
    EXPECT_EQ(state.failure, ShortcutFailure::NotWritten);
    EXPECT_FALSE(state.registered);
}

TEST(GSettingsShortcutMissing, NoProgramMeansUnavailable) {
    GSettingsShortcut shortcut("/nonexistent/gsettings");
    EXPECT_EQ(shortcut.Read().failure, ShortcutFailure::Unavailable);
    EXPECT_EQ(shortcut.Remove().failure, ShortcutFailure::Unavailable);
}

}  // namespace
}  // namespace ostrel
