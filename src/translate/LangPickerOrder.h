#pragma once

// Which catalogue entries the language pickers list, in which order, and which entry stands
// for a stored language code. Reads the catalogue as last built; main thread only.
//
//   BuildLangCatalogue(true);
//   for (int index : LangPickerOrder(true)) picker.AddItem(LangList[index].lang, index, ...);
//   int shown = PickerEntryFor("zh-CN");   // the entry of "zh-CN" itself, which is offered

#include <string>
#include <vector>

namespace ostrel {

// Catalogue indices (never 0) of the offered entries whose name begins with a capital of the
// interface alphabet (А to Я for Russian, A to Z for English), letter by letter in code order
// and, within a letter, in catalogue order.
std::vector<int> LangPickerOrder(bool english);

// The catalogue entry that names a stored code on a language label and is selected for it in
// the pickers:
//  1. an offered entry whose code is exactly `code` ("zh-CN", which the lookup would turn
//     into the unoffered "zh-Hans");
//  2. otherwise the entry LangIndex finds, when it is offered or is entry 0 (unknown codes and
//     automatic detection);
//  3. otherwise the first offered entry with the same name ("jv" gives "jw", "nb" gives "no");
//  4. otherwise the entry LangIndex finds, which names the label but no picker offers.
int PickerEntryFor(const std::string& code);

}  // namespace ostrel
