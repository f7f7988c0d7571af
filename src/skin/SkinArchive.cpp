/*
 * Checks a compiled Qt resource bundle and lists its files without unpacking them. ReadSkinArchive
 * reads the header: the "qres" mark, a version from 1 to 3, and offsets to the tree, data and name
 * areas. Walker then walks the directory tree depth-first from node 0, reading big-endian numbers
 * through Reader once Reader::Has has confirmed the bytes exist. Each file becomes a
 * SkinArchiveEntry, and the first problem found ends the walk, with its reason passed back through
 * why.
 */
#include "skin/SkinArchive.h"

#include <unordered_set>

#include "text/Utf8.h"

namespace ostrel {

namespace {

constexpr int kMaxDepth = 16;
constexpr std::size_t kMaxNodes = 100000;
constexpr std::uint16_t kFlagCompressed = 0x01;
constexpr std::uint16_t kFlagDirectory = 0x02;
constexpr std::uint16_t kFlagCompressedZstd = 0x04;

class Reader {
  public:
    explicit Reader(std::span<const std::uint8_t> bytes) : bytes_(bytes) {}

    bool Has(std::uint64_t offset, std::uint64_t length) const {
        // This compares against the room left after offset instead of adding, so no sum can wrap:
        // with 100 bytes, Has(98, 4) tests 4 <= 2 and is false, while Has(100, 0) is true.
        return offset <= bytes_.size() && length <= bytes_.size() - offset;
    }
    // Big-endian; the caller must already have checked Has(offset, 4). Example: bytes 00 00 01 02
    // read as 0x102.
    std::uint32_t U32(std::uint64_t offset) const {
        const auto* p = bytes_.data() + offset;
        return (std::uint32_t{p[0]} << 24) | (std::uint32_t{p[1]} << 16) |
               (std::uint32_t{p[2]} << 8) | std::uint32_t{p[3]};
    }
    std::uint16_t U16(std::uint64_t offset) const {
        const auto* p = bytes_.data() + offset;
        return static_cast<std::uint16_t>((p[0] << 8) | p[1]);
    }

  private:
    std::span<const std::uint8_t> bytes_;
};

class Walker {
  public:
    Walker(const Reader& reader, int version, std::uint64_t tree, std::uint64_t names,
           std::uint64_t data)
        : r_(reader), nodeSize_(version >= 2 ? 22 : 14), tree_(tree), names_(names), data_(data) {}

    bool Walk(std::vector<SkinArchiveEntry>& out, std::string& why) {
        return WalkDirectory(0, "", 0, out, why, true);
    }

  private:
    bool Name(std::uint32_t offset, std::string& name, std::string& why) const {
        // A name record holds a 16-bit unit count, four bytes the walk skips, then the units as
        // UTF-16 big-endian.
        const std::uint64_t at = names_ + offset;
        if (!r_.Has(at, 6)) {
            why = "a name lies outside the file";
            return false;
        }
        const std::uint16_t length = r_.U16(at);
        if (!r_.Has(at + 6, std::uint64_t{length} * 2)) {
            why = "a name runs past the end of the file";
            return false;
        }
        name.clear();
        for (std::uint16_t i = 0; i < length; ++i) {
            std::uint32_t unit = r_.U16(at + 6 + std::uint64_t{i} * 2);
            // A high surrogate followed by a low one is combined, e.g. D83D DE00 into 0x1F600; an
            // unpaired one goes to AppendUtf8 unchanged.
            if (unit >= 0xD800 && unit <= 0xDBFF && i + 1 < length) {
                const std::uint32_t low = r_.U16(at + 6 + (std::uint64_t{i} + 1) * 2);
                if (low >= 0xDC00 && low <= 0xDFFF) {
                    unit = 0x10000 + ((unit - 0xD800) << 10) + (low - 0xDC00);
                    ++i;
                }
            }
            // Refusing '/' and zero here, and "." and ".." below, makes each name add exactly one
            // path level.
            if (unit == '/' || unit == 0) {
                why = "a name holds a separator";
                return false;
            }
            AppendUtf8(name, unit);
        }
        if (name.empty() || name == "." || name == "..") {
            why = "a name is empty or a dot name";
            return false;
        }
        return true;
    }

    bool WalkDirectory(std::uint64_t node, const std::string& prefix, int depth,
                       std::vector<SkinArchiveEntry>& out, std::string& why, bool root) {
        if (depth > kMaxDepth) {
            why = "the folders nest too deep";
            return false;
        }
        // Node layout: the name offset is at +0 and the flags at +4. A folder has its child count
        // at +6 and its first child index at +10; a file has its data offset at +10.
        const std::uint64_t at = tree_ + node * nodeSize_;
        if (!r_.Has(at, nodeSize_)) {
            why = "a folder lies outside the file";
            return false;
        }
        if ((r_.U16(at + 4) & kFlagDirectory) == 0) {
            why = root ? "the root is not a folder" : "a folder is marked as a file";
            return false;
        }
        const std::uint32_t count = r_.U32(at + 6);
        const std::uint32_t first = r_.U32(at + 10);
        // The bound is 64-bit so first + count can't wrap: first 0xFFFFFFFF with count 2 runs to
        // 0x100000001, and that child then fails the bounds check.
        for (std::uint64_t child = first; child < std::uint64_t{first} + count; ++child) {
            // visited_ starts with the root, 0, so a child pointing back at the root or at any
            // node already seen is refused. The set's size also caps the whole tree at kMaxNodes.
            if (!visited_.insert(child).second || visited_.size() > kMaxNodes) {
                why = "the tree has a loop or too many entries";
                return false;
            }
            const std::uint64_t childAt = tree_ + child * nodeSize_;
            if (!r_.Has(childAt, nodeSize_)) {
                why = "an entry lies outside the file";
                return false;
            }
            std::string name;
            if (!Name(r_.U32(childAt), name, why)) {
                return false;
            }
            const std::string path = prefix.empty() ? name : prefix + "/" + name;
            const std::uint16_t flags = r_.U16(childAt + 4);
            if (flags & kFlagDirectory) {
                if (!WalkDirectory(child, path, depth + 1, out, why, false)) {
                    return false;
                }
                continue;
            }
            // A file's data block is a 32-bit byte count followed by the bytes.
            const std::uint64_t dataAt = data_ + r_.U32(childAt + 10);
            if (!r_.Has(dataAt, 4)) {
                why = "the data of " + path + " lies outside the file";
                return false;
            }
            const std::uint32_t size = r_.U32(dataAt);
            if (!r_.Has(dataAt + 4, size)) {
                why = "the data of " + path + " runs past the end of the file";
                return false;
            }
            if (flags & kFlagCompressedZstd) {
                why = path + " is packed with zstd; only zlib is accepted";
                return false;
            }
            const bool compressed = (flags & kFlagCompressed) != 0;
            std::uint32_t unpacked = size;
            if (compressed) {
                // Compressed data begins with its own 32-bit unpacked size, so fewer than 4 bytes
                // can't hold it.
                if (size < 4) {
                    why = "the compressed data of " + path + " is too short";
                    return false;
                }
                unpacked = r_.U32(dataAt + 4);
            }
            // The total runs over the whole tree, so many small entries are limited as well as one
            // large one.
            unpackedTotal_ += unpacked;
            if (unpacked > kMaxSkinEntryBytes || unpackedTotal_ > kMaxSkinUnpackedBytes) {
                why = path + " unpacks to more than a skin may hold";
                return false;
            }
            // The stored offset points past the count field, at the first data byte.
            out.push_back({path, compressed, size, dataAt + 4, unpacked});
        }
        return true;
    }

    const Reader& r_;
    std::uint64_t nodeSize_;
    std::uint64_t tree_;
    std::uint64_t names_;
    std::uint64_t data_;
    std::unordered_set<std::uint64_t> visited_{0};
    std::uint64_t unpackedTotal_ = 0;
};

}  // namespace

std::optional<std::vector<SkinArchiveEntry>> ReadSkinArchive(std::span<const std::uint8_t> bytes,
                                                             std::string* why) {
    std::string reason;
    auto fail = [&](std::string text) -> std::optional<std::vector<SkinArchiveEntry>> {
        if (why != nullptr) {
            *why = std::move(text);
        }
        return std::nullopt;
    };
    const Reader reader(bytes);
    // The header takes 20 bytes: the mark, the version and three offsets, each 32-bit big-endian;
    // version 3 adds 4 more.
    if (!reader.Has(0, 20) || bytes[0] != 'q' || bytes[1] != 'r' || bytes[2] != 'e' ||
        bytes[3] != 's') {
        return fail("not a skin bundle");
    }
    const std::uint32_t version = reader.U32(4);
    if (version < 1 || version > 3) {
        return fail("unknown bundle version " + std::to_string(version));
    }
    if (version >= 3 && !reader.Has(0, 24)) {
        return fail("the header is cut short");
    }
    const std::uint32_t tree = reader.U32(8);
    const std::uint32_t data = reader.U32(12);
    const std::uint32_t names = reader.U32(16);
    // Only the area starts are checked here; the walk checks every read from them again.
    if (tree >= bytes.size() || data >= bytes.size() || names >= bytes.size()) {
        return fail("the header points outside the file");
    }
    std::vector<SkinArchiveEntry> entries;
    Walker walker(reader, static_cast<int>(version), tree, names, data);
    if (!walker.Walk(entries, reason)) {
        return fail(reason);
    }
    return entries;
}

}  // namespace ostrel
