#pragma once

#include <cstddef>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "settings/RegValue.h"

namespace ostrel {

// Key paths and value names compare as the registry compares them: letter case does not
// matter (ASCII letters), and a key path's trailing backslashes do not count, so
// "software\Velm\" and "Software\Velm" are one key. The empty value name is the key's
// default value.
bool SameKeyPath(std::string_view a, std::string_view b);
bool SameValueName(std::string_view a, std::string_view b);
// The forms those comparisons compare, for keying maps: letters upper-cased, trailing
// backslashes of a path dropped.
std::string FoldedKeyPath(std::string_view path);
std::string FoldedValueName(std::string_view name);

// The registry keys and values of one store file, in file order. Paths are full paths
// including the root ("HKEY_CURRENT_USER\Software\OstrelRu"); names keep the spelling they
// were first stored with.
class RegDocument {
  public:
    struct Entry {
        std::string name;
        RegValue value;
    };
    struct Key {
        std::string path;
        std::vector<Entry> values;
    };

    const RegValue* Find(std::string_view keyPath, std::string_view name) const;
    // Stores the value, creating its key. False when the same value was already stored.
    bool Set(std::string_view keyPath, std::string_view name, RegValue value);
    // The key, created empty when missing.
    Key& AddKey(std::string_view keyPath) { return keys_[KeyPosition(keyPath)]; }
    // Its position in Keys(), for storing many values into one key without a lookup each.
    size_t KeyPosition(std::string_view keyPath);
    bool SetAt(size_t keyPosition, std::string_view name, RegValue value);
    // Removes a key with all its subkeys, as a "[-path]" line of an import does.
    void RemoveKeyTree(std::string_view keyPath);
    void RemoveValue(std::string_view keyPath, std::string_view name);

    const std::vector<Key>& Keys() const { return keys_; }

  private:
    // Position of a key (or -1) by its folded path; of a value within its key by folded name.
    std::ptrdiff_t IndexOf(std::string_view keyPath) const;
    void Reindex();

    std::vector<Key> keys_;
    // Lookups by folded names keep a file of thousands of values linear to load.
    std::unordered_map<std::string, size_t> keyIndex_;
    std::vector<std::unordered_map<std::string, size_t>> valueIndex_;
};

}  // namespace ostrel
