/*
 * Serves single-value reads and writes over one registry export file. Read parses the whole file
 * on each call without locking and turns any failure into nullopt. Write takes a lock file beside
 * the store, rereads and parses the file under that lock, sets the value in the document and,
 * unless nothing changed, writes the formatted text atomically. A file that exists but can't be
 * parsed, or is too large, is first moved aside under a time-stamped name, and the new file then
 * holds only the value just written.
 */
#include "settings/RegistryStore.h"

#include <ctime>

#include "settings/AtomicFile.h"
#include "settings/ConfigPaths.h"
#include "settings/RegFileFormat.h"
#include "settings/TextCodec.h"

namespace ostrel {
namespace {

using settings::BoundedRead;

constexpr std::string_view kRoot = "HKEY_CURRENT_USER";

std::string FullKeyPath(std::string_view key) {
    while (!key.empty() && key.front() == '\\') {
        key.remove_prefix(1);
    }
    // Leading backslashes are dropped: "\Software\OstrelRu" and "Software\OstrelRu" both become
    // "HKEY_CURRENT_USER\Software\OstrelRu", and "" names the root itself.
    return key.empty() ? std::string(kRoot) : std::string(kRoot) + "\\" + std::string(key);
}

// A name or path the file format can carry: one line of valid UTF-8.
bool Storable(std::string_view text) {
    return text.find_first_of(std::string_view("\r\n\0", 3)) == std::string_view::npos &&
           settings::Utf8ToUtf16(text).has_value();
}

std::string FolderOf(const std::string& path) {
    const size_t slash = path.find_last_of('/');
    // A path with no slash, or with only a leading one, has no folder to create.
    return slash == std::string::npos || slash == 0 ? "" : path.substr(0, slash);
}

std::string BackupSuffix() {
    const std::time_t now = std::time(nullptr);
    std::tm local{};
    char stamp[32] = "unknown";
    // If the local time can't be had, the suffix is ".bad-unknown".
    if (::localtime_r(&now, &local) != nullptr) {
        std::strftime(stamp, sizeof stamp, "%Y%m%d-%H%M%S", &local);
    }
    return std::string(".bad-") + stamp;
}

}  // namespace

RegistryStore::RegistryStore() : path_(settings::RegistryFilePath()) {}

RegistryStore::RegistryStore(std::string filePath, std::chrono::milliseconds lockTimeout)
    : path_(std::move(filePath)), lockTimeout_(lockTimeout) {}

std::optional<RegValue> RegistryStore::Read(std::string_view key, std::string_view name) const {
    if (path_.empty()) {
        return std::nullopt;
    }
    const BoundedRead file = settings::ReadBoundedFile(path_, kMaxFileBytes);
    if (file.status != BoundedRead::Status::kOk) {
        return std::nullopt;
    }
    const std::optional<RegDocument> document = ParseRegFile(file.bytes);
    if (!document) {
        return std::nullopt;
    }
    if (const RegValue* value = document->Find(FullKeyPath(key), name)) {
        return *value;
    }
    return std::nullopt;
}

bool RegistryStore::Write(std::string_view key, std::string_view name, const RegValue& value) {
    if (path_.empty() || !Storable(key) || !Storable(name)) {
        return false;
    }
    if (const std::string folder = FolderOf(path_);
        !folder.empty() && !settings::MakeDirectories(folder)) {
        return false;
    }
    // The read, change and write below all run under this lock, so two writers using the same lock
    // file can't each write back a document missing the other's value.
    const settings::FileLock lock = settings::FileLock::Acquire(path_ + ".lock", lockTimeout_);
    if (!lock.Held()) {
        return false;
    }

    const BoundedRead file = settings::ReadBoundedFile(path_, kMaxFileBytes);
    RegDocument document;
    bool unreadable = false;
    switch (file.status) {
        case BoundedRead::Status::kMissing:
            break;
        case BoundedRead::Status::kError:
            // Something at the path that we could not even read: leave it alone.
            return false;
        case BoundedRead::Status::kTooLarge:
            unreadable = true;
            break;
        case BoundedRead::Status::kOk:
            // An empty file holds nothing worth a backup (a crash before any content).
            if (!file.bytes.empty()) {
                std::optional<RegDocument> parsed = ParseRegFile(file.bytes);
                unreadable = !parsed;
                if (parsed) {
                    document = std::move(*parsed);
                }
            }
            break;
    }

    const bool changed = document.Set(FullKeyPath(key), name, value);
    if (!changed && !unreadable && file.status == BoundedRead::Status::kOk) {
        return true;
    }
    // The written form can be longer than the one read (wrapped hex, blank lines): a file the
    // reader would refuse must never replace one it takes.
    const std::string text = FormatRegFile(document);
    if (text.size() > kMaxFileBytes) {
        return false;
    }
    settings::RemoveStaleTemporaries(path_);
    // The unreadable file is moved to its backup name before the new one takes its place, and if
    // that move fails nothing is written.
    if (unreadable && settings::MoveAside(path_, BackupSuffix()).empty()) {
        return false;
    }
    std::optional<mode_t> mode;
    // An existing file's permission mode is carried over; for a new file no mode is passed.
    if (file.status == BoundedRead::Status::kOk || file.status == BoundedRead::Status::kTooLarge) {
        mode = file.mode;
    }
    return settings::WriteFileAtomically(path_, text, mode);
}

}  // namespace ostrel
