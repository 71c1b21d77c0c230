#pragma once

#include <array>
#include <span>
#include <string>
#include <string_view>

// Interface texts by key and language, as constant data generated at build
// time from a JSON file (scripts/generate-texts), without Qt: the launch
// front's own texts, and the data of the application's TextTable. Any thread
// may look texts up.
class TextEntries {
public:
    // The interface languages, English first.
    static constexpr std::array<std::u16string_view, 15> languages = {
        u"en", u"ru", u"es", u"fr", u"de", u"tr", u"it", u"pt",
        u"pl", u"uk", u"ja", u"ko", u"zh", u"hi", u"ar"};

    // One key and its texts in the order of `languages`; a text the key does
    // not have is a null view.
    struct Entry {
        std::u16string_view key;
        std::array<std::u16string_view, languages.size()> texts;
    };

    // `entries` sorted by key.
    constexpr explicit TextEntries(std::span<const Entry> entries) : m_entries(entries) {}

    std::span<const Entry> entries() const { return m_entries; }

    // The text of `key` in `language`, else its English text; null when the
    // key is unknown.
    std::u16string_view find(std::u16string_view key, std::u16string_view language) const;
    // The same in UTF-8, `language` a code such as "ru".
    std::string utf8(std::string_view key, std::string_view language) const;

private:
    std::span<const Entry> m_entries;
};
