#pragma once

#include <cstddef>
#include <map>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "settings/RegDocument.h"

namespace ostrel {

// Collects the key and value lines of a registry file, deletions included, and yields the
// document they describe. Deleting from a RegDocument shifts and re-indexes what follows, so
// a file of many "[-key]" or "name"=- lines would load in quadratic time; here a deletion
// only marks what it removes, and the document is built once at the end.
//
// The result is what applying the lines to a RegDocument one by one gives: keys and values
// in the order they were last created, with the spelling they were created with.
class RegImport {
  public:
    // The slot of the key, created when missing (or deleted since).
    size_t OpenKey(std::string_view path);
    // Deletes the key and every key below it.
    void RemoveKeyTree(std::string_view path);
    void SetValue(size_t key, std::string_view name, RegValue value);
    void RemoveValue(size_t key, std::string_view name);

    RegDocument Finish() &&;

  private:
    struct Entry {
        std::string name;
        RegValue value;
        bool live = true;
    };
    struct Key {
        std::string path;
        bool live = true;
        std::vector<Entry> values;
        std::unordered_map<std::string, size_t> valueIndex;  // folded name -> live entry
    };

    void Drop(std::map<std::string, size_t>::iterator it);

    std::vector<Key> keys_;
    // Live keys by folded path; ordered, so the keys below a path are one range.
    std::map<std::string, size_t> keyIndex_;
};

}  // namespace ostrel
