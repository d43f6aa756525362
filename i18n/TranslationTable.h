#pragma once
// The translation table and its stored form: UTF-16LE text, CR LF lines, a
// "<section>_Unicode" line opening each section, rows of key and cells each
// followed by the delimiter U+0001, line breaks in a cell as U+0019 U+001A.
#include <array>
#include <cstdint>
#include <span>
#include <string>
#include <vector>

namespace pelvane::i18n {

enum Section {
    stCaptions, stHints, stDisplayLabels, stFonts, stMultiLines, stDlgsCaptions, stStrings, stOtherStrings,
    stLocales, stCollections, stCharSets, stListView_TreeView_Items, SectionCount
};
const char* SectionName(Section section);

struct Row {
    std::string key;
    std::vector<std::string> cells;   // one per language, UTF-8, line breaks as CR LF
    bool operator==(const Row&) const = default;
};

struct TranslationTable {
    std::array<std::vector<Row>, SectionCount> sections;
    const Row* Find(Section section, const std::string& key) const;   // keys match without regard to a-z case
};

// Reads a stored block; rows of `windowClass` go first in their section. A
// malformed line is skipped. `languages` cells are kept per row.
TranslationTable ReadTranslationData(std::span<const std::uint8_t> block, std::size_t languages,
                                     const std::string& windowClass);
std::vector<std::uint8_t> WriteTranslationData(const TranslationTable& table);

}  // namespace pelvane::i18n
