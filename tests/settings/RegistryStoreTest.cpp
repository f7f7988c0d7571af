/*
 * Tests RegistryStore, which keeps keys and values in one registry export file under the config
 * home and reads or writes them by key path and value name. The tests cover the exact written
 * format, case-insensitive key and value names, and the keeping of foreign keys, UTF-16 input,
 * permissions and symlinks. They also cover damaged files moved to a single backup, failures in
 * unwritable places, a lock held by another process, the size bound, and atomic replacement
 * through temporary files. Further tests cover the removal of stale temporary files, refused names
 * and two processes writing at once. Several tests fork and judge the child by its exit status.
 */
#include "settings/RegistryStore.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/file.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include "settings/ConfigHome.h"
#include "settings/RegFileFormat.h"

namespace ostrel {
namespace {

namespace fs = std::filesystem;
using test::ReadWholeFile;
using test::WriteWholeFile;

// Given without a hive; the written file places it under HKEY_CURRENT_USER.
const char kKey[] = "Software\\OstrelRu";

// Collects the full paths of backups, which are files named "registry.reg.bad-" followed by a
// suffix, in the store file's folder; their order is whatever the directory iteration yields.
std::vector<std::string> Backups(const std::string& registryFile) {
    std::vector<std::string> found;
    for (const auto& entry : fs::directory_iterator(fs::path(registryFile).parent_path())) {
        if (entry.path().filename().string().starts_with("registry.reg.bad-")) {
            found.push_back(entry.path().string());
        }
    }
    return found;
}

TEST(RegistryStore, WritesTheExportFileAndReadsItBack) {
    test::ConfigHome home;
    RegistryStore store;
    EXPECT_EQ(store.FilePath(), home.RegistryFile());
    // A read on a first start reports missing and must leave the disk as it was.
    EXPECT_FALSE(store.Read(kKey, "toLng"));
    EXPECT_FALSE(fs::exists(home.RegistryFile())) << "reads never create the file";

    ASSERT_TRUE(store.WriteString(kKey, "toLng", "ru"));
    ASSERT_TRUE(store.WriteDword(kKey, "FontSize1", 11));
    ASSERT_TRUE(store.WriteExpandString(kKey, "Dir", "%HOME%"));
    // Expected bytes: a header, a blank line, the key, one line per value, and a blank line
    // closing the key. 11 becomes 0000000b, and the expandable string becomes hex(2) UTF-16LE
    // bytes ending in a zero pair.
    EXPECT_EQ(ReadWholeFile(home.RegistryFile()),
              "Windows Registry Editor Version 5.00\n\n"
              "[HKEY_CURRENT_USER\\Software\\OstrelRu]\n"
              "\"toLng\"=\"ru\"\n"
              "\"FontSize1\"=dword:0000000b\n"
              "\"Dir\"=hex(2):25,00,48,00,4f,00,4d,00,45,00,25,00,00,00\n\n");
    // A fresh store per read shows that the values come from the file, not from the writing
    // object.
    EXPECT_EQ(RegistryStore().Read(kKey, "toLng"), RegValue::String("ru"));
    EXPECT_EQ(RegistryStore().Read(kKey, "FontSize1"), RegValue::Dword(11));
    EXPECT_EQ(RegistryStore().Read(kKey, "Dir"), RegValue::ExpandString("%HOME%"));
    EXPECT_FALSE(RegistryStore().Read(kKey, "missing"));
    // A value name matches only within its own key.
    EXPECT_FALSE(RegistryStore().Read("Software\\Other", "toLng"));
}

TEST(RegistryStore, KeyNamesIgnoreCaseAndTrailingBackslash) {
    test::ConfigHome home;
    RegistryStore store;
    // Three spellings of one key: with a trailing backslash, in another case, and in upper case.
    ASSERT_TRUE(store.WriteString("software\\Velm\\", "23", "first"));
    ASSERT_TRUE(store.WriteString("Software\\Velm", "23", "second"));
    ASSERT_TRUE(store.WriteDword("SOFTWARE\\VELM", "Other", 1));
    // The second write replaced the first because both spellings name the same key.
    EXPECT_EQ(store.Read("software\\velm\\", "23"), RegValue::String("second"));

    const auto doc = ParseRegFile(ReadWholeFile(home.RegistryFile()));
    ASSERT_TRUE(doc);
    ASSERT_EQ(doc->Keys().size(), 1u);
    // The key keeps the spelling of its first write, without the trailing backslash and with the
    // hive prefixed.
    EXPECT_EQ(doc->Keys()[0].path, "HKEY_CURRENT_USER\\software\\Velm");
    // Two values: "23", written twice, and "Other".
    EXPECT_EQ(doc->Keys()[0].values.size(), 2u);
}

TEST(RegistryStore, KeepsWhatElseTheFileHolds) {
    test::ConfigHome home;
    fs::create_directories(home.Path() + "/ostrel");
    // A hand-made file in the registry editor's own encoding.
    const std::string text =
        "Windows Registry Editor Version 5.00\r\n\r\n"
        "[HKEY_LOCAL_MACHINE\\Software\\Elsewhere]\r\n"
        "\"Machine\"=\"kept\"\r\n\r\n"
        "[HKEY_CURRENT_USER\\Software\\OstrelRu]\r\n"
        "\"List\"=hex(7):61,00,00,00,62,00,00,00,00,00\r\n"
        "\"toLng\"=\"de\"\r\n";
    // Prefixes the FF FE byte order mark and follows each ASCII byte with a zero byte, giving
    // UTF-16LE for this ASCII-only text.
    std::string utf16 = "\xFF\xFE";
    for (char c : text) {
        utf16 += c;
        utf16 += '\0';
    }
    WriteWholeFile(home.RegistryFile(), utf16);
    ::chmod(home.RegistryFile().c_str(), 0640);

    RegistryStore store;
    // Value names match whatever their case, so "TOLNG" finds toLng.
    EXPECT_EQ(store.Read(kKey, "TOLNG"), RegValue::String("de"));
    ASSERT_TRUE(store.WriteString(kKey, "toLng", "fr"));

    EXPECT_EQ(store.Read(kKey, "toLng"), RegValue::String("fr"));
    // The REG_MULTI_SZ value, type 7, comes back with its raw bytes unchanged after the rewrite.
    EXPECT_EQ(store.Read(kKey, "List"), (RegValue{7, {0x61, 0, 0, 0, 0x62, 0, 0, 0, 0, 0}}));
    const auto doc = ParseRegFile(ReadWholeFile(home.RegistryFile()));
    ASSERT_TRUE(doc);
    EXPECT_EQ(doc->Find("HKEY_LOCAL_MACHINE\\Software\\Elsewhere", "Machine")->AsString(), "kept");
    struct stat st {};
    ASSERT_EQ(::stat(home.RegistryFile().c_str(), &st), 0);
    EXPECT_EQ(st.st_mode & 0777, 0640u) << "the user's permissions survive a rewrite";
    // The file was valid, so no backup is made.
    EXPECT_TRUE(Backups(home.RegistryFile()).empty());
}

TEST(RegistryStore, WritesThroughASymlinkedFile) {
    test::ConfigHome home;
    fs::create_directories(home.Path() + "/dotfiles");
    fs::create_directories(home.Path() + "/ostrel");
    const std::string real = home.Path() + "/dotfiles/registry.reg";
    // The link points at a file that does not exist yet; the first write must create the target
    // rather than replace the link.
    fs::create_symlink(real, home.RegistryFile());
    RegistryStore store;
    ASSERT_TRUE(store.WriteString(kKey, "toLng", "ru"));
    ASSERT_TRUE(store.WriteString(kKey, "fromLng", "en"));
    // Still a link after two writes, so the store writes through it.
    EXPECT_TRUE(fs::is_symlink(home.RegistryFile()));
    const auto doc = ParseRegFile(ReadWholeFile(real));
    ASSERT_TRUE(doc);
    EXPECT_EQ(doc->Find("HKEY_CURRENT_USER\\Software\\OstrelRu", "toLng")->AsString(), "ru");
    EXPECT_EQ(store.Read(kKey, "fromLng"), RegValue::String("en"));
}

TEST(RegistryStore, DamagedFileReadsMissingAndIsKeptAsBackupOnFirstWrite) {
    const std::string valid =
        "Windows Registry Editor Version 5.00\n\n"
        "[HKEY_CURRENT_USER\\Software\\OstrelRu]\n"
        "\"toLng\"=\"de\"\n"
        "\"fromLng\"=\"en\"\n";
    // Pads with valid lines until the file is strictly larger than kMaxFileBytes; each pad name
    // includes the current size, so no name repeats.
    std::string oversized = valid;
    while (oversized.size() <= RegistryStore::kMaxFileBytes) {
        oversized += "\"pad" + std::to_string(oversized.size()) + "\"=dword:00000001\n";
    }
    const struct {
        const char* name;
        std::string bytes;
    } cases[] = {
        {"truncated", valid.substr(0, valid.size() - 6)},
        {"garbage", std::string("\x7F"
                                "ELF\x02\x01\x01\0\0\0\0\0\0\0\0\0\x03\0>\0",
                                20)},
        {"over the size bound", oversized},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        test::ConfigHome home;
        fs::create_directories(home.Path() + "/ostrel");
        WriteWholeFile(home.RegistryFile(), c.bytes);
        RegistryStore store;

        // Even toLng, which is whole in the truncated case, reads as missing: a damaged file
        // counts as empty throughout.
        EXPECT_FALSE(store.Read(kKey, "toLng"));
        EXPECT_FALSE(store.Read(kKey, "fromLng"));
        EXPECT_TRUE(Backups(home.RegistryFile()).empty()) << "reads change nothing";

        // The first write moves the old bytes aside into one backup and starts a new file.
        ASSERT_TRUE(store.WriteString(kKey, "toLng", "ru"));
        const std::vector<std::string> backups = Backups(home.RegistryFile());
        ASSERT_EQ(backups.size(), 1u);
        EXPECT_TRUE(ReadWholeFile(backups[0]) == c.bytes) << "the backup holds the old bytes";
        EXPECT_EQ(store.Read(kKey, "toLng"), RegValue::String("ru"));
        // The new file holds only what was written since, so fromLng from the damaged file is
        // gone.
        EXPECT_FALSE(store.Read(kKey, "fromLng"));

        ASSERT_TRUE(store.WriteString(kKey, "fromLng", "en"));
        EXPECT_EQ(Backups(home.RegistryFile()).size(), 1u) << "one backup, not one per write";
        EXPECT_EQ(store.Read(kKey, "toLng"), RegValue::String("ru"));
    }
}

// A zero-byte file counts as a valid, empty store, not as a damaged one, so no backup is made.
TEST(RegistryStore, EmptyFileIsTakenAsEmptyWithoutBackup) {
    test::ConfigHome home;
    fs::create_directories(home.Path() + "/ostrel");
    WriteWholeFile(home.RegistryFile(), "");
    RegistryStore store;
    EXPECT_FALSE(store.Read(kKey, "toLng"));
    ASSERT_TRUE(store.WriteString(kKey, "toLng", "ru"));
    EXPECT_EQ(store.Read(kKey, "toLng"), RegValue::String("ru"));
    EXPECT_TRUE(Backups(home.RegistryFile()).empty());
}

// The tests run as root, which ignores permission bits; these setups stop root as well.
TEST(RegistryStore, UnwritablePlacesMakeWritesFailAndChangeNothing) {
    // Each arrange step makes one place on the write path unusable before the store is built.
    const struct {
        const char* name;
        void (*arrange)(const test::ConfigHome& home);
    } cases[] = {
        {"config home is a file",
         [](const test::ConfigHome& home) {
             // Points the config home at a path that is then made a plain file.
             test::ConfigHome::Set(home.Path() + "/file");
             WriteWholeFile(home.Path() + "/file", "not a folder");
         }},
        {"ostrel folder is a file",
         [](const test::ConfigHome& home) { WriteWholeFile(home.Path() + "/ostrel", "x"); }},
        {"config home in a read-only file system",
         [](const test::ConfigHome&) { test::ConfigHome::Set("/proc/self/ostrel-config"); }},
        {"lock file is a folder",
         [](const test::ConfigHome& home) {
             // The lock file sits next to the store file, with ".lock" appended; a folder there
             // cannot be opened as the lock.
             fs::create_directories(home.RegistryFile() + ".lock");
         }},
        {"store file is a folder",
         [](const test::ConfigHome& home) { fs::create_directories(home.RegistryFile()); }},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        test::ConfigHome home;
        c.arrange(home);
        RegistryStore store;
        EXPECT_FALSE(store.WriteString(kKey, "toLng", "ru"));
        EXPECT_FALSE(store.WriteDword(kKey, "FontSize1", 12));
        // Reads also report missing in every one of these setups.
        EXPECT_FALSE(store.Read(kKey, "toLng"));
    }
}

TEST(RegistryStore, LockHeldElsewhereMakesTheWriteFailAfterItsBound) {
    test::ConfigHome home;
    ASSERT_TRUE(RegistryStore().WriteString(kKey, "toLng", "de"));
    // The first write left the lock file behind, which this open relies on; an exclusive flock on
    // this separate descriptor blocks the store.
    const int fd = ::open((home.RegistryFile() + ".lock").c_str(), O_RDWR | O_CLOEXEC);
    ASSERT_GE(fd, 0);
    ASSERT_EQ(::flock(fd, LOCK_EX), 0);
    // Built with an explicit path and a 50 ms bound for waiting on the lock.
    RegistryStore store(home.RegistryFile(), std::chrono::milliseconds(50));
    EXPECT_FALSE(store.WriteString(kKey, "toLng", "ru"));
    EXPECT_EQ(store.Read(kKey, "toLng"), RegValue::String("de")) << "reads need no lock";
    ::close(fd);
    // Closing the descriptor releases the flock, so the same store now writes.
    EXPECT_TRUE(store.WriteString(kKey, "toLng", "ru"));
}

// Files the reader takes must stay files it takes: the written form can be longer than the one
// read (hex wrapped in lines, blank lines between keys), and a rewrite past the bound used to
// make every later read return defaults and the next write move all settings aside.
TEST(RegistryStore, AWriteWhoseResultWouldOutgrowTheBoundFailsAndKeepsTheFile) {
    test::ConfigHome home;
    // The folder is made here because the first case writes the file directly, without the store.
    ASSERT_TRUE(fs::create_directories(fs::path(home.RegistryFile()).parent_path()));
    // Long hex data on one line, as another tool may write it, just under the bound.
    std::string compact =
        "Windows Registry Editor Version 5.00\n\n[HKEY_CURRENT_USER\\Software\\OstrelRu]\n"
        "\"toLng\"=\"de\"\n\"Big\"=hex:";
    // Appends "ab," until the text stands within 16 bytes of the bound. Rewriting wraps the hex
    // into lines, which takes it past the bound.
    while (compact.size() + 3 < RegistryStore::kMaxFileBytes - 16) {
        compact += "ab,";
    }
    // Turns the final comma into the line end that closes the value.
    compact.back() = '\n';
    const struct {
        const char* name;
        std::string before;
        std::string value;
    } cases[] = {
        {"a compact file that grows when written", compact, "ru"},
        {"a value that carries the file past the bound", "",
         std::string(RegistryStore::kMaxFileBytes, 'x')},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        RegistryStore store;
        // The second case starts from a file the store wrote itself, and the new value alone is
        // kMaxFileBytes long.
        if (c.before.empty()) {
            fs::remove(home.RegistryFile());
            ASSERT_TRUE(store.WriteString(kKey, "toLng", "de"));
        } else {
            WriteWholeFile(home.RegistryFile(), c.before);
        }
        const std::string before = ReadWholeFile(home.RegistryFile());
        ASSERT_EQ(store.Read(kKey, "toLng"), RegValue::String("de"));
        // The refused write must leave the bytes, the value and the folder as they were.
        EXPECT_FALSE(store.WriteString(kKey, "toLng", c.value));
        EXPECT_TRUE(ReadWholeFile(home.RegistryFile()) == before) << "the file is untouched";
        EXPECT_EQ(store.Read(kKey, "toLng"), RegValue::String("de"));
        // No backup either, since the file on disk was not damaged.
        EXPECT_TRUE(Backups(home.RegistryFile()).empty());
    }
}

// Sorted names, so that two listings compare equal regardless of directory order.
std::vector<std::string> FilesIn(const std::string& folder) {
    std::vector<std::string> names;
    for (const auto& entry : fs::directory_iterator(folder)) {
        names.push_back(entry.path().filename().string());
    }
    std::sort(names.begin(), names.end());
    return names;
}

// Writing in place (truncate, then write) loses everything when the write stops half-way;
// here the file system stops it, as a full disk or a quota would.
TEST(RegistryStore, AFailedWriteLeavesTheOldFileWhole) {
    test::ConfigHome home;
    RegistryStore store;
    ASSERT_TRUE(store.WriteString(kKey, "toLng", "de"));
    ASSERT_TRUE(store.WriteDword(kKey, "FontSize1", 11));
    const std::string before = ReadWholeFile(home.RegistryFile());
    const std::vector<std::string> filesBefore = FilesIn(home.Path() + "/ostrel");
    // The file size limit is set only in the child, so the parent can still check the file
    // afterwards.
    const pid_t child = ::fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
        ::signal(SIGXFSZ, SIG_IGN);
        // 64 bytes over the current size, too little for a 4096-byte value.
        const rlim_t bound = before.size() + 64;
        const rlimit limit{bound, bound};
        // Exit code 2 marks a failed setup; 1 means the write wrongly reported success, and 0
        // means it reported failure.
        if (::setrlimit(RLIMIT_FSIZE, &limit) != 0) {
            ::_exit(2);
        }
        const bool written = RegistryStore().WriteString(kKey, "toLng", std::string(4096, 'r'));
        ::_exit(written ? 1 : 0);
    }
    int status = 0;
    ASSERT_EQ(::waitpid(child, &status, 0), child);
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << "the write reports its failure";
    // The old file, its values and the folder listing are all unchanged, so the new content never
    // replaced the file.
    EXPECT_EQ(ReadWholeFile(home.RegistryFile()), before);
    EXPECT_EQ(store.Read(kKey, "toLng"), RegValue::String("de"));
    EXPECT_EQ(store.Read(kKey, "FontSize1"), RegValue::Dword(11));
    EXPECT_EQ(FilesIn(home.Path() + "/ostrel"), filesBefore) << "no temporary file is left";
}

// Each writer killed between creating its temporary file and renaming it used to leave a
// full copy of the settings behind for good.
TEST(RegistryStore, TheNextWriteRemovesTemporaryFilesOfWritersThatAreGone) {
    test::ConfigHome home;
    ASSERT_TRUE(RegistryStore().WriteString(kKey, "toLng", "de"));
    // The child exits at once and is reaped, leaving a process id that belongs to no running
    // writer.
    const pid_t gone = ::fork();
    ASSERT_GE(gone, 0);
    if (gone == 0) {
        ::_exit(0);
    }
    ASSERT_EQ(::waitpid(gone, nullptr, 0), gone);
    const std::string file = home.RegistryFile();
    const std::string folder = fs::path(file).parent_path().string();
    const std::string goneId = std::to_string(gone);
    const std::vector<std::string> removed = {
        file + ".tmp-" + goneId + "-0-0",
        file + ".tmp-" + goneId + "-17-3",
    };
    // Each entry misses one condition: a live process, the pattern, a non-empty id, or the store
    // file's own name.
    const std::vector<std::string> kept = {
        file + ".tmp-" + std::to_string(::getpid()) + "-900-0",  // a live writer's
        file + ".tmp-notes",                                     // not a temporary name
        file + ".tmp--0-0",
        folder + "/other.reg.tmp-" + goneId + "-0-0",  // another file's
    };
    for (const auto& path : removed) {
        WriteWholeFile(path, "copy");
    }
    for (const auto& path : kept) {
        WriteWholeFile(path, "copy");
    }
    // A folder with a dead writer's temporary name; only regular files may be removed.
    ASSERT_TRUE(fs::create_directory(file + ".tmp-" + goneId + "-1-0"));

    ASSERT_TRUE(RegistryStore().WriteString(kKey, "toLng", "ru"));
    for (const auto& path : removed) {
        EXPECT_FALSE(fs::exists(path)) << path;
    }
    for (const auto& path : kept) {
        EXPECT_TRUE(fs::exists(path)) << path;
    }
    EXPECT_TRUE(fs::is_directory(file + ".tmp-" + goneId + "-1-0")) << "only files are removed";
    EXPECT_EQ(RegistryStore().Read(kKey, "toLng"), RegValue::String("ru"));
}

TEST(RegistryStore, RefusesNamesTheFileCannotCarry) {
    test::ConfigHome home;
    RegistryStore store;
    ASSERT_TRUE(store.WriteString(kKey, "ok", "1"));
    // A newline in a value name, a CR in a key, an embedded NUL, and a lone 0xFF byte, which is
    // never valid UTF-8, are all refused.
    EXPECT_FALSE(store.WriteString(kKey, "two\nlines", "x"));
    EXPECT_FALSE(store.WriteString("Software\rX", "a", "x"));
    EXPECT_FALSE(store.WriteString(kKey, std::string("nul\0", 4), "x"));
    EXPECT_FALSE(store.WriteString(kKey, "\xFF", "x"));
    EXPECT_EQ(store.Read(kKey, "ok"), RegValue::String("1")) << "the file stays readable";
    // Values may hold anything: they are written in a form that round-trips.
    ASSERT_TRUE(store.WriteString(kKey, "text", "two\nlines \"q\" \\"));
    // The value with a newline, quotes and a backslash reads back exactly.
    EXPECT_EQ(store.Read(kKey, "text")->AsString(), "two\nlines \"q\" \\");
}

// "p<process>-<index>", built by appends (GCC 12 at -O3 warns falsely on "p" + std::string).
std::string ValueName(int process, int index) {
    // For example, ValueName(1, 17) gives "p1-17".
    std::string name = "p";
    name += std::to_string(process);
    name += '-';
    name += std::to_string(index);
    return name;
}

TEST(RegistryStore, TwoProcessesWritingAtOnceLoseNothing) {
    // The lock is under test, not the disk: on tmpfs the flush before each rename is free,
    // where on a disk 2000 serialised flushes alone take half a minute.
    const char* oldTmp = std::getenv("TMPDIR");
    // Saves TMPDIR, so that only the ConfigHome built below is placed under /dev/shm.
    const std::string savedTmp = oldTmp ? oldTmp : "";
    if (fs::is_directory("/dev/shm")) {
        ::setenv("TMPDIR", "/dev/shm", 1);
    }
    test::ConfigHome home;
    if (oldTmp) {
        ::setenv("TMPDIR", savedTmp.c_str(), 1);
    } else {
        ::unsetenv("TMPDIR");
    }
    // Two processes times 1000 give 2000 locked writes.
    constexpr int kPerProcess = 1000;
    pid_t children[2];
    // Each child writes its own value names, so a write lost to a race shows up as a missing or
    // wrong value.
    for (int p = 0; p < 2; ++p) {
        children[p] = ::fork();
        ASSERT_GE(children[p], 0);
        if (children[p] == 0) {
            int failures = 0;
            RegistryStore store;
            for (int i = 0; i < kPerProcess; ++i) {
                failures +=
                    store.WriteDword(kKey, ValueName(p, i), static_cast<std::uint32_t>(i)) ? 0 : 1;
            }
            ::_exit(failures == 0 ? 0 : 1);
        }
    }
    // Every child must exit with 0, meaning none of its writes returned false.
    for (pid_t child : children) {
        int status = 0;
        ASSERT_EQ(::waitpid(child, &status, 0), child);
        EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << "every write succeeded";
    }
    // Checks the final file rather than a store, so the result is what reached the disk.
    const auto doc = ParseRegFile(ReadWholeFile(home.RegistryFile()));
    ASSERT_TRUE(doc);
    int missing = 0;
    for (int p = 0; p < 2; ++p) {
        for (int i = 0; i < kPerProcess; ++i) {
            // A value counts as missing unless it exists and holds its own index i.
            const RegValue* value =
                doc->Find("HKEY_CURRENT_USER\\Software\\OstrelRu", ValueName(p, i));
            missing +=
                (value != nullptr && value->AsDword() == static_cast<std::uint32_t>(i)) ? 0 : 1;
        }
    }
    EXPECT_EQ(missing, 0);
    // No backup means the file never looked damaged during the concurrent rewrites.
    EXPECT_TRUE(Backups(home.RegistryFile()).empty());
}

}  // namespace
}  // namespace ostrel
