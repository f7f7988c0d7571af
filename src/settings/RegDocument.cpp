/*
 * Keeps a store's keys and values in plain vectors in insertion order, with hash indexes from
 * folded key paths to key positions and, for each key, from folded value names to entry positions.
 * Lookups and sets go through the indexes. Each removal erases from the vectors and then rebuilds
 * both indexes with Reindex, because erasing shifts the positions they hold.
 */
#include "settings/RegDocument.h"

#include <algorithm>

namespace ostrel {
namespace {

char AsciiUpper(char c) {
    return (c >= 'a' && c <= 'z') ? static_cast<char>(c - 'a' + 'A') : c;
}

std::string_view TrimTrailingBackslashes(std::string_view path) {
    while (!path.empty() && path.back() == '\\') {
        path.remove_suffix(1);
    }
    return path;
}

std::string Fold(std::string_view text) {
    std::string out(text);
    std::transform(out.begin(), out.end(), out.begin(), AsciiUpper);
    return out;
}

std::string FoldPath(std::string_view path) {
    return Fold(TrimTrailingBackslashes(path));
}

// True when `path` is `root` or lies below it.
bool IsWithin(std::string_view path, std::string_view root) {
    const std::string p = FoldPath(path);
    const std::string r = FoldPath(root);
    // The character right after the root must be a backslash, so with root "hkcu\software" the
    // path "HKCU\Software\Ostrel" lies within it but "HKCU\SoftwareX" does not.
    return p == r || (p.size() > r.size() && p[r.size()] == '\\' && p.starts_with(r));
}

}  // namespace

std::string FoldedKeyPath(std::string_view path) {
    return FoldPath(path);
}

std::string FoldedValueName(std::string_view name) {
    return Fold(name);
}

bool SameKeyPath(std::string_view a, std::string_view b) {
    return FoldPath(a) == FoldPath(b);
}

bool SameValueName(std::string_view a, std::string_view b) {
    return Fold(a) == Fold(b);
}

std::ptrdiff_t RegDocument::IndexOf(std::string_view keyPath) const {
    const auto it = keyIndex_.find(FoldPath(keyPath));
    return it == keyIndex_.end() ? -1 : static_cast<std::ptrdiff_t>(it->second);
}

void RegDocument::Reindex() {
    keyIndex_.clear();
    // One empty map per remaining key, so valueIndex_[k] lines up with keys_[k] again after keys
    // were erased.
    valueIndex_.assign(keys_.size(), {});
    for (size_t k = 0; k < keys_.size(); ++k) {
        keyIndex_.emplace(FoldPath(keys_[k].path), k);
        for (size_t v = 0; v < keys_[k].values.size(); ++v) {
            valueIndex_[k].emplace(Fold(keys_[k].values[v].name), v);
        }
    }
}

const RegValue* RegDocument::Find(std::string_view keyPath, std::string_view name) const {
    const std::ptrdiff_t k = IndexOf(keyPath);
    if (k < 0) {
        return nullptr;
    }
    const auto it = valueIndex_[k].find(Fold(name));
    return it == valueIndex_[k].end() ? nullptr : &keys_[k].values[it->second].value;
}

size_t RegDocument::KeyPosition(std::string_view keyPath) {
    // The next position is offered and is kept only when the folded path is new; the key is then
    // appended so that position becomes valid. The stored path loses its trailing backslashes but
    // keeps its letter case.
    const auto [it, added] = keyIndex_.emplace(FoldPath(keyPath), keys_.size());
    if (added) {
        keys_.push_back(Key{std::string(TrimTrailingBackslashes(keyPath)), {}});
        valueIndex_.emplace_back();
    }
    return it->second;
}

bool RegDocument::Set(std::string_view keyPath, std::string_view name, RegValue value) {
    return SetAt(KeyPosition(keyPath), name, std::move(value));
}

bool RegDocument::SetAt(size_t keyPosition, std::string_view name, RegValue value) {
    Key& key = keys_[keyPosition];
    // A new folded name gets the next entry position and the spelling given here; an existing one
    // keeps its first spelling and only its value can change.
    const auto [it, added] = valueIndex_[keyPosition].emplace(Fold(name), key.values.size());
    if (added) {
        key.values.push_back(Entry{std::string(name), std::move(value)});
        return true;
    }
    RegValue& stored = key.values[it->second].value;
    // An equal type and byte sequence counts as no change, which lets the store skip a rewrite.
    if (stored == value) {
        return false;
    }
    stored = std::move(value);
    return true;
}

void RegDocument::RemoveKeyTree(std::string_view keyPath) {
    std::erase_if(keys_, [&](const Key& key) { return IsWithin(key.path, keyPath); });
    Reindex();
}

void RegDocument::RemoveValue(std::string_view keyPath, std::string_view name) {
    if (const std::ptrdiff_t k = IndexOf(keyPath); k >= 0) {
        std::erase_if(keys_[k].values,
                      [&](const Entry& entry) { return SameValueName(entry.name, name); });
        Reindex();
    }
}

}  // namespace ostrel
