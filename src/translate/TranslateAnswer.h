#pragma once

#include <string>
#include <string_view>

namespace ostrel {

// Reads the service's answer: the translation is returned, fromLang receives what the answer
// reports (text of root element 2) once the root is known to be an array, code becomes
// -1, 0 or 1. A sentence or segment whose first element is not a string (the
// transliteration row starts with null) adds nothing. On failure, *failure (when given)
// receives a one-line reason.
std::string ReadTranslationAnswer(std::string_view body, std::string& fromLang, int& code,
                                  std::string* failure = nullptr);

// Reads the same three facts from any answer shape the service's other clients receive: the
// array above; the object {"sentences":[{"trans":"..."}, ...], "src":"en"}; a root array
// whose first element is the translation text, or a list [text, source].
std::string ReadLenientAnswer(std::string_view body, std::string& fromLang, int& code,
                              std::string* failure = nullptr);

}  // namespace ostrel
