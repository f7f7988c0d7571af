/*
 * Records the lines of an import in append-only vectors. A deletion clears a key's values or flags
 * a value dead and drops its index entry instead of erasing, and Finish copies only the live keys
 * and values, in slot order, into a new RegDocument.
 */
#include "settings/RegImport.h"

#include <utility>

namespace ostrel {

size_t RegImport::OpenKey(std::string_view path) {
    // A key deleted earlier is no longer in keyIndex_, so opening it again appends a fresh slot at
    // the end, the order RegDocument gives a recreated key.
    const auto [it, added] = keyIndex_.emplace(FoldedKeyPath(path), keys_.size());
    if (added) {
        while (!path.empty() && path.back() == '\\') {
            path.remove_suffix(1);
        }
        keys_.push_back(Key{std::string(path), true, {}, {}});
    }
    return it->second;
}

void RegImport::Drop(std::map<std::string, size_t>::iterator it) {
    Key& key = keys_[it->second];
    key.live = false;
    key.values.clear();
    key.valueIndex.clear();
    keyIndex_.erase(it);
}

void RegImport::RemoveKeyTree(std::string_view path) {
    const std::string root = FoldedKeyPath(path);
    if (const auto it = keyIndex_.find(root); it != keyIndex_.end()) {
        Drop(it);
    }
    // The subkeys are the one map range whose keys start with the folded path plus '\', so
    // deleting "A" drops "A\B" but not "AB".
    const std::string below = root + '\\';
    for (auto it = keyIndex_.lower_bound(below);
         it != keyIndex_.end() && it->first.starts_with(below);) {
        Drop(it++);
    }
}

void RegImport::SetValue(size_t key, std::string_view name, RegValue value) {
    Key& k = keys_[key];
    const auto [it, added] = k.valueIndex.emplace(FoldedValueName(name), k.values.size());
    // A removed name was taken out of valueIndex, so setting it again appends a new entry at the
    // end, and its dead entry stays behind.
    if (added) {
        k.values.push_back(Entry{std::string(name), std::move(value), true});
    } else {
        k.values[it->second].value = std::move(value);
    }
}

void RegImport::RemoveValue(size_t key, std::string_view name) {
    Key& k = keys_[key];
    if (const auto it = k.valueIndex.find(FoldedValueName(name)); it != k.valueIndex.end()) {
        k.values[it->second].live = false;
        k.valueIndex.erase(it);
    }
}

RegDocument RegImport::Finish() && {
    RegDocument document;
    for (Key& key : keys_) {
        if (!key.live) {
            continue;
        }
        const size_t position = document.KeyPosition(key.path);
        for (Entry& entry : key.values) {
            if (entry.live) {
                document.SetAt(position, entry.name, std::move(entry.value));
            }
        }
    }
    return document;
}

}  // namespace ostrel
