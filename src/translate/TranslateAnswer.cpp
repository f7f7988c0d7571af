#include "translate/TranslateAnswer.h"

#include "json/Json.h"
#include "translate/TranslateRequest.h"

namespace ostrel {
namespace {

std::string_view TrimControls(std::string_view text) {
    while (!text.empty() && static_cast<unsigned char>(text.front()) <= ' ') {
        text.remove_prefix(1);
    }
    while (!text.empty() && static_cast<unsigned char>(text.back()) <= ' ') {
        text.remove_suffix(1);
    }
    return text;
}

void SetFailure(std::string* failure, const std::string& reason) {
    if (failure) {
        *failure = reason;
    }
}

// The text of a piece; anything but a string (the null that starts a transliteration row,
// a number) is not text of the translation.
std::string Piece(const JsonValue& entry) {
    const JsonValue* first = entry.Element(0);
    return first->kind() == JsonValue::Kind::String ? first->Text() : std::string();
}

std::string ReadArray(const JsonValue& root, std::string& fromLang, int& code,
                      std::string* failure) {
    std::string result;
    fromLang = root.Element(2)->Text();

    if (const JsonValue* segments = root.Element(4); segments->IsArray()) {
        for (const JsonValue& segment : segments->Items()) {
            if (!segment.IsArray()) {
                code = kTransFailed;
                SetFailure(failure, "unreadable answer: a segment is not an array");
                return result;
            }
            const std::string piece = Piece(segment);
            if (!piece.empty() && segment.Element(2)->AsInteger() == 1) {
                result += ' ';
            }
            result += piece;
        }
        code = kTransOk;
        return std::string(TrimControls(result));
    }

    const JsonValue* sentences = root.Element(0);
    if (!sentences->IsArray()) {
        code = kTransFailed;
        SetFailure(failure, "unreadable answer: no sentence list");
        return result;
    }
    for (const JsonValue& sentence : sentences->Items()) {
        if (!sentence.IsArray()) {
            code = kTransFailed;
            SetFailure(failure, "unreadable answer: a sentence is not an array");
            return result;
        }
        result += Piece(sentence);
        code = kTransOk;
    }
    if (code == kTransNoTranslation) {
        SetFailure(failure, "the answer holds no translation");
    }
    return result;
}

std::string ReadObject(const JsonValue& root, std::string& fromLang, int& code,
                       std::string* failure) {
    if (const JsonValue* src = root.Member("src");
        src != nullptr && src->kind() == JsonValue::Kind::String) {
        fromLang = src->Text();
    }
    const JsonValue* sentences = root.Member("sentences");
    if (sentences == nullptr || !sentences->IsArray()) {
        code = kTransFailed;
        SetFailure(failure, "unreadable answer: no sentence list");
        return "";
    }
    std::string result;
    for (const JsonValue& sentence : sentences->Items()) {
        // Besides the translated sentences the list holds a transliteration entry.
        const JsonValue* trans = sentence.Member("trans");
        if (trans != nullptr && trans->kind() == JsonValue::Kind::String) {
            result += trans->Text();
            code = kTransOk;
        }
    }
    if (code == kTransNoTranslation) {
        SetFailure(failure, "the answer holds no translation");
    }
    return result;
}

bool IsString(const JsonValue* value) {
    return value != nullptr && value->kind() == JsonValue::Kind::String;
}

}  // namespace

std::string ReadTranslationAnswer(std::string_view body, std::string& fromLang, int& code,
                                  std::string* failure) {
    code = kTransNoTranslation;
    const JsonParseResult parsed = ParseJson(body);
    if (!parsed.ok || !parsed.value.IsArray()) {
        code = kTransFailed;
        SetFailure(failure, parsed.ok ? "unreadable answer: not a JSON array"
                                      : "unreadable answer: " + parsed.error);
        return "";
    }
    return ReadArray(parsed.value, fromLang, code, failure);
}

std::string ReadLenientAnswer(std::string_view body, std::string& fromLang, int& code,
                              std::string* failure) {
    code = kTransNoTranslation;
    const JsonParseResult parsed = ParseJson(body);
    if (!parsed.ok) {
        code = kTransFailed;
        SetFailure(failure, "unreadable answer: " + parsed.error);
        return "";
    }
    const JsonValue& root = parsed.value;
    if (root.kind() == JsonValue::Kind::Object) {
        return ReadObject(root, fromLang, code, failure);
    }
    if (!root.IsArray()) {
        code = kTransFailed;
        SetFailure(failure, "unreadable answer: neither a JSON array nor an object");
        return "";
    }
    const JsonValue* first = root.Element(0);
    if (IsString(first)) {  // ["text"] or ["text", "source"]
        if (IsString(root.Element(1))) {
            fromLang = root.Element(1)->Text();
        }
        code = kTransOk;
        return first->Text();
    }
    if (first->IsArray() && IsString(first->Element(0)) && !root.Element(4)->IsArray()) {
        // [["text", "source"]]: one list of the translation and the detected language.
        if (IsString(first->Element(1))) {
            fromLang = first->Element(1)->Text();
        }
        code = kTransOk;
        return first->Element(0)->Text();
    }
    return ReadArray(root, fromLang, code, failure);
}

}  // namespace ostrel
