/*
 * Reads JSON text into a flat map of the outer object's members, keeping their strings, booleans
 * and numbers, while nested objects and arrays are checked for form but their contents are
 * dropped. Reader walks the text once with one cursor: each routine is entered just after its
 * opening character and returns with the cursor past its closing one, and any fault fails the
 * whole document. The accessors read a member back with a fallback when the key is absent or of
 * another type. quoted writes a string the reader takes back, and isUtf8 and appendUtf8 share the
 * sequence rules with the string decoder.
 */
#include "launch/FlatJson.h"

#include <cerrno>
#include <cmath>
#include <cstdint>
#include <cstdlib>

namespace FlatJson {
namespace {

// As deep as Qt's reader nests before it gives up.
constexpr int kMaxDepth = 1024;

// The length of the UTF-8 sequence at `text[i]`; 0 when it is not one.
size_t utf8Length(std::string_view text, size_t i) {
    // Example: E2 82 AC starts with code 2, becomes (2<<6)|2 = 130, then (130<<6)|44 = 0x20AC,
    // which is at least 0x800, so the length is 3.
    const auto byte = [&](size_t k) { return static_cast<unsigned char>(text[k]); };
    const unsigned char c = byte(i);
    size_t length;
    std::uint32_t code;
    if (c < 0x80) return 1;
    // Lead bytes C0 and C1 are left out because they only begin overlong two-byte forms, and F5
    // and above would pass 0x10FFFF.
    if (c >= 0xC2 && c <= 0xDF) {
        length = 2;
        code = c & 0x1F;
    } else if (c >= 0xE0 && c <= 0xEF) {
        length = 3;
        code = c & 0x0F;
    } else if (c >= 0xF0 && c <= 0xF4) {
        length = 4;
        code = c & 0x07;
    } else {
        return 0;
    }
    // A sequence cut off by the end of the text gives 0 rather than reading past it.
    if (i + length > text.size()) return 0;
    for (size_t k = 1; k < length; ++k) {
        if ((byte(i + k) & 0xC0) != 0x80) return 0;
        code = (code << 6) | (byte(i + k) & 0x3F);
    }
    // E0 80 80 decodes to 0, below 0x800, and is refused as overlong; ED A0 80 is a surrogate and
    // is refused too.
    const bool overlong = (length == 3 && code < 0x800) || (length == 4 && code < 0x10000);
    if (overlong || code > 0x10FFFF || (code >= 0xD800 && code <= 0xDFFF)) return 0;
    return length;
}

// Holds a view of the text, which must outlive the reader, and the cursor m_at into it.
class Reader {
public:
    explicit Reader(std::string_view text) : m_text(text) {}

    std::optional<Object> document() {
        // The byte order mark is skipped only at the very start, before any space.
        if (m_text.substr(0, 3) == "\xEF\xBB\xBF") m_at = 3;
        skipSpace();
        // Only an object is taken at the top; an array or a bare value fails.
        if (!take('{')) return std::nullopt;
        Object object;
        if (!members(object, 1)) return std::nullopt;
        skipSpace();
        // Anything but space after the closing brace fails the whole document.
        if (m_at != m_text.size()) return std::nullopt;
        return object;
    }

private:
    bool atEnd() const { return m_at >= m_text.size(); }
    char peek() const { return atEnd() ? '\0' : m_text[m_at]; }
    bool take(char c) {
        // peek gives '\0' at the end, so the end check keeps take('\0') from moving the cursor
        // past the text.
        if (peek() != c || atEnd()) return false;
        ++m_at;
        return true;
    }
    void skipSpace() {
        while (!atEnd() && (peek() == ' ' || peek() == '\t' || peek() == '\n' || peek() == '\r'))
            ++m_at;
    }

    // After '{': the members up to and including '}'.
    bool members(Object& object, int depth) {
        skipSpace();
        if (take('}')) return true;
        for (;;) {
            skipSpace();
            std::string key;
            // Keys follow the same string rules as values, so a key with bad UTF-8 fails the
            // document.
            if (!take('"') || !string(key)) return false;
            skipSpace();
            if (!take(':')) return false;
            Value value;
            if (!this->value(value, depth)) return false;
            // A repeated key keeps its last value.
            object[key] = std::move(value);
            skipSpace();
            if (take('}')) return true;
            if (!take(',')) return false;
        }
    }

    bool value(Value& out, int depth) {
        skipSpace();
        if (atEnd()) return false;
        const char c = peek();
        if (c == '"') {
            ++m_at;
            out.type = Value::Type::string;
            return string(out.string);
        }
        if (c == '{' || c == '[') {
            // The outer object is depth 1, so a container opened at depth 1024 is refused.
            if (depth + 1 > kMaxDepth) return false;
            ++m_at;
            // Nested containers are marked other; what they hold is parsed and then discarded.
            out.type = Value::Type::other;
            if (c == '{') {
                Object nested;
                return members(nested, depth + 1);
            }
            return elements(depth + 1);
        }
        // Words match as prefixes only; "truex" is then refused by the caller, which finds no
        // comma or closing bracket after it.
        if (word("true")) {
            out.type = Value::Type::boolean;
            out.boolean = true;
            return true;
        }
        if (word("false")) {
            out.type = Value::Type::boolean;
            return true;
        }
        // null leaves the value as it was default-constructed.
        if (word("null")) return true;
        return number(out);
    }

    // After '[': the elements up to and including ']'.
    bool elements(int depth) {
        skipSpace();
        if (take(']')) return true;
        for (;;) {
            Value ignored;
            if (!value(ignored, depth)) return false;
            skipSpace();
            if (take(']')) return true;
            if (!take(',')) return false;
        }
    }

    bool word(std::string_view w) {
        if (m_text.substr(m_at, w.size()) != w) return false;
        m_at += w.size();
        return true;
    }

    static bool isDigit(char c) { return c >= '0' && c <= '9'; }

    bool number(Value& out) {
        const size_t start = m_at;
        bool integral = true;
        // A lone "-", a leading zero such as "01", and an exponent with no digits such as "1e"
        // fail; "-0" and "1." pass.
        take('-');
        if (take('0')) {
            if (isDigit(peek())) return false;  // no leading zeros
        } else {
            if (!isDigit(peek())) return false;
            while (isDigit(peek())) ++m_at;
        }
        // Qt's reader takes "1." as 1 as well.
        if (take('.')) {
            integral = false;
            while (isDigit(peek())) ++m_at;
        }
        if (peek() == 'e' || peek() == 'E') {
            integral = false;
            ++m_at;
            if (peek() == '+' || peek() == '-') ++m_at;
            if (!isDigit(peek())) return false;
            while (isDigit(peek())) ++m_at;
        }
        const std::string text(m_text.substr(start, m_at - start));
        out.type = Value::Type::number;
        // An integer that overflows long long, such as 9223372036854775808, sets ERANGE, so it is
        // stored through strtod with isInteger false.
        if (integral) {
            errno = 0;
            char* end = nullptr;
            const long long value = std::strtoll(text.c_str(), &end, 10);
            if (errno == 0 && end && *end == '\0') {
                out.isInteger = true;
                out.integer = value;
                out.number = double(value);
                return true;
            }
        }
        out.number = std::strtod(text.c_str(), nullptr);
        return true;
    }

    int hexDigit(char c) const {
        if (c >= '0' && c <= '9') return c - '0';
        if (c >= 'a' && c <= 'f') return c - 'a' + 10;
        if (c >= 'A' && c <= 'F') return c - 'A' + 10;
        return -1;
    }
    bool hex4(std::uint32_t& code) {
        // Exactly four hex digits must follow; fewer, or a non-hex character, fail the string.
        if (m_at + 4 > m_text.size()) return false;
        code = 0;
        for (int k = 0; k < 4; ++k) {
            const int d = hexDigit(m_text[m_at + size_t(k)]);
            if (d < 0) return false;
            code = (code << 4) | std::uint32_t(d);
        }
        m_at += 4;
        return true;
    }

    // After the opening quote: the text up to and including the closing one.
    bool string(std::string& out) {
        for (;;) {
            if (atEnd()) return false;
            const char c = peek();
            if (c == '"') {
                ++m_at;
                return true;
            }
            if (c != '\\') {
                const size_t length = utf8Length(m_text, m_at);
                if (length == 0) return false;
                // Raw bytes are copied one validated sequence at a time; control characters below
                // 0x20 pass unescaped.
                out.append(m_text.substr(m_at, length));
                m_at += length;
                continue;
            }
            ++m_at;
            if (atEnd()) return false;
            const char e = m_text[m_at++];
            switch (e) {
                case '"': out += '"'; break;
                case '\\': out += '\\'; break;
                case '/': out += '/'; break;
                case 'b': out += '\b'; break;
                case 'f': out += '\f'; break;
                case 'n': out += '\n'; break;
                case 'r': out += '\r'; break;
                case 't': out += '\t'; break;
                case 'u': {
                    std::uint32_t code;
                    if (!hex4(code)) return false;
                    if (code >= 0xD800 && code <= 0xDBFF && m_text.substr(m_at, 2) == "\\u") {
                        const size_t mark = m_at;
                        m_at += 2;
                        std::uint32_t low;
                        if (hex4(low) && low >= 0xDC00 && low <= 0xDFFF)
                            code = 0x10000 + ((code - 0xD800) << 10) + (low - 0xDC00);
                        else
                            m_at = mark;
                    }
                    // A lone surrogate stays one: it equals no valid text.
                    appendUtf8(out, code);
                    break;
                }
                default:
                    // Qt's reader takes any other ASCII letter after a
                    // backslash as itself.
                    if (static_cast<unsigned char>(e) >= 0x80) return false;
                    out += e;
            }
        }
    }

    std::string_view m_text;
    size_t m_at = 0;
};

const Value* member(const Object& object, std::string_view key) {
    const auto it = object.find(key);
    return it == object.end() ? nullptr : &it->second;
}

}  // namespace

std::optional<Object> parseObject(std::string_view text) {
    return Reader(text).document();
}

long long integerOf(const Object& object, std::string_view key) {
    const Value* v = member(object, key);
    // An absent member, a member of another type and a stored 0 all give 0.
    if (!v || v->type != Value::Type::number) return 0;
    if (v->isInteger) return v->integer;
    // A whole number written as a fraction or with an exponent counts, as
    // long as it fits.
    const double d = v->number;
    // 2^63 is exact as a double, so the bounds admit every value in [-2^63, 2^63); 1e3 gives 1000,
    // while 1.5 and 1e19 give 0.
    if (!std::isfinite(d) || d != std::trunc(d) || d < -9223372036854775808.0 ||
        d >= 9223372036854775808.0)
        return 0;
    return static_cast<long long>(d);
}

std::string stringOf(const Object& object, std::string_view key) {
    const Value* v = member(object, key);
    // An absent member and a member of another type both give an empty string.
    return v && v->type == Value::Type::string ? v->string : std::string();
}

bool booleanOf(const Object& object, std::string_view key, bool otherwise) {
    const Value* v = member(object, key);
    // The fallback `otherwise` also covers a member that is null or of another type.
    return v && v->type == Value::Type::boolean ? v->boolean : otherwise;
}

std::string quoted(std::string_view text) {
    static const char* const kHex = "0123456789abcdef";
    std::string out = "\"";
    for (const char c : text) {
        const auto u = static_cast<unsigned char>(c);
        switch (c) {
            case '"': out += "\\\""; break;
            case '\\': out += "\\\\"; break;
            case '\b': out += "\\b"; break;
            case '\f': out += "\\f"; break;
            case '\n': out += "\\n"; break;
            case '\r': out += "\\r"; break;
            case '\t': out += "\\t"; break;
            default:
                if (u < 0x20) {
                    out += "\\u00";
                    out += kHex[u >> 4];
                    out += kHex[u & 0xF];
                } else {
                    out += c;
                }
        }
    }
    out += '"';
    return out;
}

bool isUtf8(std::string_view text) {
    for (size_t i = 0; i < text.size();) {
        const size_t length = utf8Length(text, i);
        if (length == 0) return false;
        i += length;
    }
    return true;
}

// The code is not checked, so a lone surrogate from the reader comes out as three bytes, which
// isUtf8 would refuse.
void appendUtf8(std::string& out, std::uint32_t code) {
    if (code < 0x80) {
        out += char(code);
    } else if (code < 0x800) {
        out += char(0xC0 | (code >> 6));
        out += char(0x80 | (code & 0x3F));
    } else if (code < 0x10000) {
        out += char(0xE0 | (code >> 12));
        out += char(0x80 | ((code >> 6) & 0x3F));
        out += char(0x80 | (code & 0x3F));
    } else {
        out += char(0xF0 | (code >> 18));
        out += char(0x80 | ((code >> 12) & 0x3F));
        out += char(0x80 | ((code >> 6) & 0x3F));
        out += char(0x80 | (code & 0x3F));
    }
}

}  // namespace FlatJson
