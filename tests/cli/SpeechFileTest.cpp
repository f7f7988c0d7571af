/*
 * Tests SpeechFile, which writes speech output to a path through Open, any number of Write calls
 * and then Commit, and WriteToStream, which appends to a stream under a byte cap. For a new or
 * regular target, nothing of the output is visible at the path until Commit. A SpeechFile
 * destroyed without Commit leaves the old content and no extra directory entry. Replacing a
 * regular file keeps its permission bits, while a FIFO or a symlink is written through and keeps
 * its kind. Unwritable targets and an exceeded cap each give a one-line reason, and small helpers
 * read files, list folders and stat modes to check the results.
 */
#include <gtest/gtest.h>

#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <fstream>
#include <iterator>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "cli/SpeechFile.h"
#include "support/FakeService.h"

namespace ostrel::cli {
namespace {

using test::TempDir;

// Reads the whole file as bytes; a path that cannot be opened gives an empty string because the
// failed stream yields no characters.
std::string ReadFile(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

void WriteFile(const std::string& path, const std::string& text, mode_t mode) {
    // The temporary stream is flushed and closed at the end of this statement, so the text is on
    // disk before chmod sets the exact mode.
    std::ofstream(path, std::ios::binary) << text;
    ASSERT_EQ(::chmod(path.c_str(), mode), 0);
}

// Gives the sorted names in a folder without "." and "..", so a comparison with a vector does not
// depend on readdir order; a folder that cannot be opened gives an empty list.
std::vector<std::string> Entries(const std::string& folder) {
    std::vector<std::string> names;
    DIR* dir = ::opendir(folder.c_str());
    while (dirent* entry = dir ? ::readdir(dir) : nullptr) {
        const std::string name = entry->d_name;
        if (name != "." && name != "..") {
            names.push_back(name);
        }
    }
    if (dir) {
        ::closedir(dir);
    }
    std::sort(names.begin(), names.end());
    return names;
}

// With follow false, lstat reports the entry itself, so a symlink or FIFO shows its own type; if
// the call fails, st stays zeroed and the result is 0.
mode_t Mode(const std::string& path, bool follow = true) {
    struct stat st {};
    (follow ? ::stat(path.c_str(), &st) : ::lstat(path.c_str(), &st));
    return st.st_mode;
}

// Open, write each piece, commit; the first failure's reason, or "" when all went well.
std::string WritePieces(const std::string& path, const std::vector<std::string>& pieces,
                        std::size_t maxBytes = kMaxSpeechFileBytes) {
    SpeechFile file(path, maxBytes);
    std::string error;
    if (!file.Open(error)) {
        return error;
    }
    for (const auto& piece : pieces) {
        if (!file.Write(piece, error)) {
            return error;
        }
    }
    // Commit is only reached when every Write succeeded; an early return destroys the file
    // uncommitted, which the abandoned-write test shows leaves the old target untouched.
    return file.Commit(error) ? "" : error;
}

TEST(SpeechFile, ANewFileAppearsWholeOnlyAtCommit) {
    TempDir dir;
    const std::string target = dir.File("speech.mp3");
    {
        SpeechFile file(target, kMaxSpeechFileBytes);
        std::string error;
        ASSERT_TRUE(file.Open(error)) << error;
        ASSERT_TRUE(file.Write("ID3", error));
        // Before Commit the written bytes are not reachable under the target name at all.
        EXPECT_EQ(::access(target.c_str(), F_OK), -1);
        ASSERT_TRUE(file.Commit(error)) << error;
    }
    EXPECT_EQ(ReadFile(target), "ID3");
    EXPECT_EQ(Entries(dir.Path()), std::vector<std::string>{"speech.mp3"});
}

TEST(SpeechFile, AnAbandonedWriteLeavesTheOldFileAndNoTemporary) {
    TempDir dir;
    const std::string target = dir.File("speech.mp3");
    WriteFile(target, "old", 0644);
    {
        SpeechFile file(target, kMaxSpeechFileBytes);
        std::string error;
        ASSERT_TRUE(file.Open(error)) << error;
        ASSERT_TRUE(file.Write("new", error));
    }
    EXPECT_EQ(ReadFile(target), "old");
    EXPECT_EQ(Entries(dir.Path()), std::vector<std::string>{"speech.mp3"});
}

TEST(SpeechFile, ARegularFileIsReplacedKeepingItsMode) {
    TempDir dir;
    const std::string target = dir.File("speech.mp3");
    WriteFile(target, "old", 0640);
    EXPECT_EQ(WritePieces(target, {"one|", "two"}), "");
    EXPECT_EQ(ReadFile(target), "one|two");
    // Masking with 07777 drops the file-type bits and keeps only permissions, so the check is that
    // replacement kept 0640 rather than some default.
    EXPECT_EQ(Mode(target) & 07777, 0640u);
    EXPECT_EQ(Entries(dir.Path()), std::vector<std::string>{"speech.mp3"});
}

TEST(SpeechFile, AReadOnlyFileIsRefusedAndKept) {
    // The effective root user passes permission checks on a 0444 file, so the refusal could not be
    // observed.
    if (::geteuid() == 0) {
        GTEST_SKIP() << "root may write any file, as cp does";
    }
    TempDir dir;
    const std::string target = dir.File("speech.mp3");
    WriteFile(target, "keep", 0444);
    // The reason has the form "cannot write <path>: <system error text>".
    EXPECT_EQ(WritePieces(target, {"new"}), "cannot write " + target + ": Permission denied");
    EXPECT_EQ(ReadFile(target), "keep");
    EXPECT_EQ(Mode(target) & 07777, 0444u);
    EXPECT_EQ(Entries(dir.Path()), std::vector<std::string>{"speech.mp3"});
}

TEST(SpeechFile, AFifoIsWrittenDirectlyAndStaysAFifo) {
    TempDir dir;
    const std::string fifo = dir.File("pipe");
    ASSERT_EQ(::mkfifo(fifo.c_str(), 0600), 0);
    std::string received;
    // Opening a FIFO for writing blocks until a reader opens it, so the reader must run on its own
    // thread; ReadFile returns at end of data once the writer closes.
    std::thread reader([&] { received = ReadFile(fifo); });
    const std::string error = WritePieces(fifo, {"one|", "two"});
    reader.join();
    EXPECT_EQ(error, "");
    EXPECT_EQ(received, "one|two");
    // lstat confirms the FIFO was written into, not swapped for a regular file.
    EXPECT_TRUE(S_ISFIFO(Mode(fifo, false)));
    EXPECT_EQ(Entries(dir.Path()), std::vector<std::string>{"pipe"});
}

TEST(SpeechFile, ALinkStaysAndItsFileIsReplaced) {
    TempDir dir;
    ASSERT_EQ(::mkdir(dir.File("real").c_str(), 0700), 0);
    const std::string real = dir.File("real/speech.mp3");
    WriteFile(real, "old", 0600);
    const std::string link = dir.File("link.mp3");
    ASSERT_EQ(::symlink(real.c_str(), link.c_str()), 0);
    EXPECT_EQ(WritePieces(link, {"new"}), "");
    // The link itself remains a symlink; only the file it points to gets the new content, and the
    // real folder gains no extra entry.
    EXPECT_TRUE(S_ISLNK(Mode(link, false)));
    EXPECT_EQ(ReadFile(real), "new");
    EXPECT_EQ(Entries(dir.File("real")), std::vector<std::string>{"speech.mp3"});
}

TEST(SpeechFile, UnwritableTargetsAreReported) {
    TempDir dir;
    ASSERT_EQ(::mkdir(dir.File("folder").c_str(), 0700), 0);
    const std::string dangling = dir.File("dangling");
    ASSERT_EQ(::symlink(dir.File("nowhere/x").c_str(), dangling.c_str()), 0);
    struct Case {
        std::string path;
        std::string error;
    };
    // Three failures: the target is a folder, its parent is missing, and a symlink whose target's
    // parent does not exist.
    const Case cases[] = {
        {dir.File("folder"), "cannot write " + dir.File("folder") + ": Is a directory"},
        {dir.File("missing/speech.mp3"),
         "cannot write " + dir.File("missing/speech.mp3") + ": No such file or directory"},
        {dangling, "cannot write " + dangling + ": No such file or directory"},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(WritePieces(c.path, {"x"}), c.error) << c.path;
    }
}

TEST(SpeechFile, TheCapEndsTheWriteAndNothingIsLeft) {
    TempDir dir;
    const std::string target = dir.File("speech.mp3");
    // With a 10-byte cap, "12345" and "67890" reach exactly 10, and "x" would make 11, so the
    // third Write fails; the cap is shown in whole MiB, so 10 bytes reads as 0.
    EXPECT_EQ(WritePieces(target, {"12345", "67890", "x"}, 10), "the speech is longer than 0 MiB");
    // A write that fails on the cap leaves no file and no partial output behind.
    EXPECT_TRUE(Entries(dir.Path()).empty());
    // Reaching the cap exactly is allowed.
    EXPECT_EQ(WritePieces(target, {"12345", "67890"}, 10), "");
    EXPECT_EQ(ReadFile(target), "1234567890");
}

TEST(WriteToStream, AFullDiskAndTheCapAreReported) {
    // Every write to /dev/full fails with "no space", which stands in for a full disk.
    std::ofstream full("/dev/full", std::ios::binary);
    ASSERT_TRUE(full.is_open());
    std::size_t written = 0;
    std::string error;
    EXPECT_FALSE(WriteToStream(full, "ID3", written, kMaxSpeechFileBytes, error));
    // The reason always names standard output, whatever stream was passed.
    EXPECT_EQ(error, "cannot write to standard output");

    std::ostringstream out;
    written = 0;
    // written carries the running total between calls: 3 MiB fits under 4 MiB, then 3 + 2 = 5 MiB
    // is over, so the second piece is refused whole.
    EXPECT_TRUE(WriteToStream(out, std::string(3 << 20, 'a'), written, 4 << 20, error));
    EXPECT_FALSE(WriteToStream(out, std::string(2 << 20, 'b'), written, 4 << 20, error));
    EXPECT_EQ(error, "the speech is longer than 4 MiB");
    EXPECT_EQ(out.str().size(), std::size_t{3} << 20);
}

}  // namespace
}  // namespace ostrel::cli
