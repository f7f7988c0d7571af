/*
 * Builds the translation and speech rosters of request shapes from the user's services file and
 * the built-in ones, each with the shape remembered in the settings and a callback that writes a
 * new one back. LoadServiceProfiles reads the file within a size bound, parses it and gathers read
 * and parse errors in one list. ProcessServiceProfiles keeps one such load for the whole process,
 * while RunProfiles loads afresh and prints both rosters.
 */
#include "cli/ServiceProfiles.h"

#include <charconv>
#include <fstream>
#include <ostream>

#include "cli/Commands.h"
#include "settings/ConfigPaths.h"
#include "settings/uRegUtil.h"
#include "translate/ProfileFile.h"

namespace ostrel::cli {
namespace {

// "TransProfile" holds the name, "TransProfileWalked" when the list was last walked from
// its top (seconds since the epoch, as text: the integer values are 32 bits wide).
RememberedProfile ReadRemembered(const std::string& key) {
    RememberedProfile remembered;
    RegReadString(key, remembered.name);
    std::string walked;
    if (RegReadString(key + "Walked", walked)) {
        // Text that from_chars can't read as a number leaves walkedAt unchanged.
        std::from_chars(walked.data(), walked.data() + walked.size(), remembered.walkedAt);
    }
    return remembered;
}

ProfileRoster::Store StoreUnder(const std::string& key) {
    // The key is captured by value, so the returned store keeps its own copy; each call writes
    // both the name and its time as text.
    return [key](const RememberedProfile& remembered) {
        RegWriteString(key, remembered.name);
        RegWriteString(key + "Walked", std::to_string(remembered.walkedAt));
    };
}

// The file's text, bounded; "" when it is absent.
std::string ReadBounded(const std::string& path, std::vector<std::string>& errors) {
    std::ifstream in(path, std::ios::binary);
    if (!in) {
        return "";
    }
    // Asks for one byte more than the limit: getting it tells an oversized file apart from one of
    // exactly 256 KiB.
    std::string text(kMaxServicesFileBytes + 1, '\0');
    in.read(text.data(), static_cast<std::streamsize>(text.size()));
    text.resize(static_cast<std::size_t>(in.gcount()));
    if (text.size() > kMaxServicesFileBytes) {
        errors.push_back(path + ": larger than " + std::to_string(kMaxServicesFileBytes / 1024) +
                         " KiB, not read");
        // An oversized file is parsed as empty text, and its error stays in the list beside the
        // parser's.
        return "";
    }
    return text;
}

const char* Mark(const std::string& name, const std::string& remembered) {
    return name == remembered ? "  (remembered)" : "";
}

void List(std::ostream& out, const ProfileRoster& roster) {
    const std::string remembered = roster.Remembered();
    for (const RequestProfile& p : roster.Profiles()) {
        out << "  " << p.name << "  " << p.method << " " << p.baseUrl << p.path << "  "
            << ReaderName(p.reader) << "  " << p.source << Mark(p.name, remembered) << "\n";
    }
}

}  // namespace

ServiceProfiles LoadServiceProfiles() {
    ServiceProfiles profiles;
    profiles.file = settings::ServicesFilePath();
    std::vector<RequestProfile> fromFile;
    // Without a config home there is no file path, so nothing is read from a file.
    if (!profiles.file.empty()) {
        const std::string text = ReadBounded(profiles.file, profiles.errors);
        ProfileFileResult parsed = ParseProfileFile(text, profiles.file);
        fromFile = std::move(parsed.profiles);
        profiles.errors.insert(profiles.errors.end(), parsed.errors.begin(), parsed.errors.end());
    }
    profiles.translation =
        std::make_shared<ProfileRoster>(ProfilesInOrder(ServiceEndpoint::Translation, fromFile),
                                        ReadRemembered("TransProfile"), StoreUnder("TransProfile"));
    profiles.speech = std::make_shared<ProfileRoster>(
        ProfilesInOrder(ServiceEndpoint::Speech, fromFile), ReadRemembered("SpeechProfile"),
        StoreUnder("SpeechProfile"));
    return profiles;
}

const ServiceProfiles& ProcessServiceProfiles(std::ostream& err) {
    // A function-local static is initialized once even with concurrent callers, so only the first
    // call's err receives the errors; later calls ignore theirs.
    static const ServiceProfiles profiles = [&err] {
        ServiceProfiles loaded = LoadServiceProfiles();
        ReportProfileErrors(loaded, err);
        return loaded;
    }();
    return profiles;
}

void ReportProfileErrors(const ServiceProfiles& profiles, std::ostream& err) {
    for (const std::string& error : profiles.errors) {
        err << "ostrel: " << error << "\n";
    }
}

int RunProfiles(const std::vector<std::string>& args, std::ostream& out, std::ostream& err) {
    if (!args.empty()) {
        if (args.size() == 1 && (args[0] == "--help" || args[0] == "-h")) {
            out << UsageText();
            return 0;
        }
        err << "ostrel profiles: takes no arguments\n\n" << UsageText();
        // Any argument other than a lone help flag is a usage error, exit status 2.
        return 2;
    }
    // A fresh load, not the process's cached one, so the listing reflects the file as it is at
    // this call.
    const ServiceProfiles profiles = LoadServiceProfiles();
    ReportProfileErrors(profiles, err);
    out << "translation (tried in this order):\n";
    List(out, *profiles.translation);
    out << "speech (tried in this order):\n";
    List(out, *profiles.speech);
    if (!profiles.file.empty()) {
        out << "user file: " << profiles.file << "\n";
    }
    return 0;
}

}  // namespace ostrel::cli
