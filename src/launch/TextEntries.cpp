/*
 * Looks up generated interface texts: find binary-searches the sorted entries for the key, then
 * returns the requested language's text when that language is listed and the entry has it,
 * otherwise the English text at index zero. utf8 turns ASCII key and language codes into UTF-16
 * for find and converts its result to UTF-8, so an unknown key gives an empty string.
 */
#include "launch/TextEntries.h"

#include <algorithm>

#include "launch/FlatJson.h"

namespace {

std::u16string widen(std::string_view ascii) {
    return std::u16string(ascii.begin(), ascii.end());
}

// UTF-16 to UTF-8; a lone surrogate becomes U+FFFD.
std::string toUtf8(std::u16string_view text) {
    std::string out;
    for (size_t i = 0; i < text.size(); ++i) {
        char32_t c = text[i];
        if (c >= 0xD800 && c <= 0xDBFF && i + 1 < text.size() && text[i + 1] >= 0xDC00 &&
            text[i + 1] <= 0xDFFF) {
            c = 0x10000 + ((c - 0xD800) << 10) + (text[++i] - 0xDC00);
        } else if (c >= 0xD800 && c <= 0xDFFF) {
            c = 0xFFFD;
        }
        FlatJson::appendUtf8(out, c);
    }
    return out;
}

}  // namespace

std::u16string_view TextEntries::find(std::u16string_view key, std::u16string_view language) const {
    const auto entry =
        std::lower_bound(m_entries.begin(), m_entries.end(), key,
                         [](const Entry& e, std::u16string_view k) { return e.key < k; });
    if (entry == m_entries.end() || entry->key != key) return {};
    // Index 0 is English, the fallback anyway; a listed language whose text is a null view also
    // falls back to it.
    for (size_t i = 1; i < languages.size(); ++i) {
        if (languages[i] == language) {
            if (entry->texts[i].data()) return entry->texts[i];
            break;
        }
    }
    return entry->texts[0];
}

std::string TextEntries::utf8(std::string_view key, std::string_view language) const {
    return toUtf8(find(widen(key), widen(language)));
}
