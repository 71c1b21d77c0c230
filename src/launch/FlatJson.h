#pragma once

#include <cstdint>
#include <map>
#include <optional>
#include <string>
#include <string_view>

// The JSON of the hand-over's lines without a JSON library: one object whose
// members the reader keeps when they are plain values (nested arrays and
// objects are read and checked, but kept only as `other`). Read as Qt's JSON
// reader reads a document: whitespace and a byte order mark around it, a
// later member of the same name replaces an earlier one, invalid UTF-8 makes
// it no document.
namespace FlatJson {

struct Value {
    enum class Type { null, boolean, number, string, other };
    Type type = Type::null;
    bool boolean = false;
    // A number written as an integer that fits 64 bits keeps it exact.
    bool isInteger = false;
    long long integer = 0;
    double number = 0;
    std::string string;  // UTF-8
};

using Object = std::map<std::string, Value, std::less<>>;

// The object `text` holds; nothing when it holds anything else.
std::optional<Object> parseObject(std::string_view text);

// A member as Qt's QJsonValue gives it: an integer (a whole number that fits
// 64 bits, else 0), a string (else empty), a boolean (else `otherwise`).
long long integerOf(const Object& object, std::string_view key);
std::string stringOf(const Object& object, std::string_view key);
bool booleanOf(const Object& object, std::string_view key, bool otherwise);

// `text` (UTF-8) as a JSON string, quotes included.
std::string quoted(std::string_view text);

// Whether `text` is valid UTF-8.
bool isUtf8(std::string_view text);

// Appends the UTF-8 bytes of the code point `code`.
void appendUtf8(std::string& out, std::uint32_t code);

}  // namespace FlatJson
