/*
 * Reads, writes and removes the program's GNOME custom shortcut by running gsettings once per key.
 * Each operation first reads the custom-keybindings list, and a list that can't be got or parsed
 * stops it before anything is written. Register writes the entry's keys before listing its path,
 * while Remove unlists the path before resetting the keys. Both end by reading the state back, so
 * the result reflects what gsettings stored.
 */
#include "platform/linux/GSettingsShortcut.h"

#include <algorithm>
#include <optional>

#include "platform/linux/BoundedProcess.h"
#include "platform/linux/GVariantText.h"

namespace ostrel {
namespace {

// A list of a few hundred shortcuts fits many times over.
constexpr std::size_t kMaxOutputBytes = 256 * 1024;

}  // namespace

GSettingsShortcut::GSettingsShortcut(std::string program, std::chrono::milliseconds timeout)
    : program_(std::move(program)), timeout_(timeout) {}

std::vector<std::string> GSettingsShortcut::WithPath(std::vector<std::string> list,
                                                     const std::string& path) {
    // Adding only when absent keeps a repeated Register from listing the path twice.
    if (std::find(list.begin(), list.end(), path) == list.end())
        list.push_back(path);
    return list;
}

std::vector<std::string> GSettingsShortcut::WithoutPath(std::vector<std::string> list,
                                                        const std::string& path) {
    list.erase(std::remove(list.begin(), list.end(), path), list.end());
    return list;
}

GSettingsShortcut::Output GSettingsShortcut::Run(const std::vector<std::string>& args) const {
    std::vector<std::string> argv{program_};
    argv.insert(argv.end(), args.begin(), args.end());
    // Output is capped and the run timed out. A truncated answer counts as a failure, since
    // parsing half a list and writing it back would lose entries.
    const ProcessResult result = RunBounded(argv, {kMaxOutputBytes, timeout_});
    return {result.exitedOk && !result.truncated, result.output};
}

std::string GSettingsShortcut::EntrySchema() const {
    // gsettings addresses a relocatable schema as "schema:path".
    return std::string(kEntrySchema) + ":" + kOwnPath;
}

bool GSettingsShortcut::ReadList(std::vector<std::string>& list, ShortcutState& state) const {
    const Output got = Run({"get", kSchema, kListKey});
    if (!got.ok) {
        // No gsettings, no such schema (GNOME's settings daemon isn't installed), no backend.
        state.failure = ShortcutFailure::Unavailable;
        return false;
    }
    auto parsed = ParseGVariantStringArray(got.text);
    if (!parsed) {
        state.failure = ShortcutFailure::Unreadable;
        return false;
    }
    list = std::move(*parsed);
    return true;
}

ShortcutState GSettingsShortcut::Read() {
    ShortcutState state;
    std::vector<std::string> list;
    if (!ReadList(list, state))
        return state;
    state.registered = std::find(list.begin(), list.end(), kOwnPath) != list.end();
    if (state.registered) {
        const std::string schema = EntrySchema();
        const Output binding = Run({"get", schema, "binding"});
        const Output command = Run({"get", schema, "command"});
        // A key that can't be read or parsed shows as an empty string instead of failing the whole
        // read.
        state.binding = ParseGVariantString(binding.text).value_or("");
        state.command = ParseGVariantString(command.text).value_or("");
    }
    return state;
}

ShortcutState GSettingsShortcut::Register(const ShortcutRequest& request) {
    ShortcutState state;
    std::vector<std::string> list;
    if (!ReadList(list, state))
        return state;
    // The entry first: GNOME binds a listed path at once, and an empty entry binds nothing.
    const std::string schema = EntrySchema();
    const bool written = Run({"set", schema, "name", GVariantString(request.name)}).ok &&
                         Run({"set", schema, "command", GVariantString(request.command)}).ok &&
                         Run({"set", schema, "binding", GVariantString(request.binding)}).ok;
    // The list is rewritten only when the path was missing, so an existing registration just gets
    // its keys updated.
    const auto listed = WithPath(list, kOwnPath);
    if (!written ||
        (listed != list && !Run({"set", kSchema, kListKey, GVariantStringArray(listed)}).ok)) {
        state.failure = ShortcutFailure::NotWritten;
        return state;
    }
    return Read();
}

ShortcutState GSettingsShortcut::Remove() {
    ShortcutState state;
    std::vector<std::string> list;
    if (!ReadList(list, state))
        return state;
    const auto unlisted = WithoutPath(list, kOwnPath);
    if (unlisted != list && !Run({"set", kSchema, kListKey, GVariantStringArray(unlisted)}).ok) {
        state.failure = ShortcutFailure::NotWritten;
        // The path is still in the stored list, so the shortcut stays registered.
        state.registered = true;
        return state;
    }
    // Unlisted, the entry binds nothing; its keys are cleared so nothing of it stays behind.
    const std::string schema = EntrySchema();
    for (const char* key : {"name", "command", "binding"})
        Run({"reset", schema, key});
    return Read();
}

}  // namespace ostrel
