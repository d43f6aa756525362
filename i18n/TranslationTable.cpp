/*
 * Converts the translation table from its stored block and back. The reader widens the bytes to
 * UTF-16, splits them into lines and lets each heading choose the section for the rows after it;
 * the writer emits headings and rows in the same form, but only for kinds 0 to 10. Both use kNames
 * and the same substitute characters, so a change to one side has to be made to the other.
 */
#include "i18n/TranslationTable.h"

#include <algorithm>

#include "platform/Text.h"

namespace pelvane::i18n {

namespace {
constexpr char16_t kDelimiter = 0x0001;
constexpr char16_t kStoredCr = 0x0019;
constexpr char16_t kStoredLf = 0x001A;
// Indexed by Section, so the order must be that of the enum. With "_Unicode" appended these are
// also the stored headings, and renaming one makes existing blocks lose that section.
constexpr const char* kNames[SectionCount] = {
    "stCaptions", "stHints", "stDisplayLabels", "stFonts", "stMultiLines", "stDlgsCaptions", "stStrings",
    "stOtherStrings", "stLocales", "stCollections", "stCharSets", "stListView_TreeView_Items"};
// Sections written to the stored form: kinds 0 to 10.
constexpr int kStoredSections = stCharSets + 1;
}  // namespace

const char* SectionName(Section section) { return kNames[section]; }

// The first of several rows with the same key wins. The pointer refers into the section's vector
// and is valid only until that vector changes.
const Row* TranslationTable::Find(Section section, const std::string& key) const
{
    for (const Row& row : sections[section]) {
        if (SameTextAscii(row.key, key)) return &row;
    }
    return nullptr;
}

TranslationTable ReadTranslationData(std::span<const std::uint8_t> block, std::size_t languages,
                                     const std::string& windowClass)
{
    std::u16string text;
    // A zero second byte means UTF-16LE, as the text opens with an ASCII character: "s" is 73 00.
    // Otherwise each byte becomes one unit. In the wide case AC 20 gives 0x20AC, and an odd last
    // byte is dropped.
    if (block.size() >= 2 && block[1] == 0) {
        for (std::size_t i = 0; i + 1 < block.size(); i += 2) text += static_cast<char16_t>(block[i] | (block[i + 1] << 8));
    } else {
        for (std::uint8_t byte : block) text += static_cast<char16_t>(byte);
    }

    TranslationTable table;
    // The window's rows of each section, gathered apart and put first at the end.
    std::array<std::vector<Row>, SectionCount> windowRows;
    int section = -1;
    std::size_t start = 0;
    while (start < text.size()) {
        std::size_t end = text.find(u"\r\n", start);
        if (end == std::u16string::npos) end = text.size();
        const std::u16string_view line(text.data() + start, end - start);
        start = end + 2;
        if (line.empty()) continue;
        if (line.find(kDelimiter) == std::u16string_view::npos) {
            const std::string name = Utf8(line);
            // A line skipped here leaves the current section in force, unlike an unknown heading.
            if (!name.ends_with("_Unicode")) continue;   // neither row nor section: skipped
            section = -1;   // an unknown section: its rows are skipped
            for (int kind = 0; kind < SectionCount; ++kind) {
                if (name == std::string(kNames[kind]) + "_Unicode") section = kind;
            }
            continue;
        }
        if (section < 0) continue;
        // key, then the cells, each closed by the delimiter.
        std::vector<std::string> fields;
        std::size_t from = 0;
        // Text after the last delimiter is not a field and is dropped. With "|" for U+0001,
        // "btnOk|OK|Gut|" gives the key "btnOk" and two cells.
        for (std::size_t at = line.find(kDelimiter); at != std::u16string_view::npos; at = line.find(kDelimiter, from)) {
            std::u16string field(line.substr(from, at - from));
            std::u16string restored;
            for (char16_t unit : field) {
                restored += unit == kStoredCr ? u'\r' : unit == kStoredLf ? u'\n' : unit;
            }
            fields.push_back(Utf8(restored));
            from = at + 1;
        }
        if (fields.empty() || fields.front().empty()) continue;   // a row needs a key
        Row row{fields.front(), {fields.begin() + 1, fields.end()}};
        // Short rows are padded with empty cells and surplus cells are cut off, so every row has
        // exactly `languages` cells.
        row.cells.resize(languages);
        (SameTextAscii(row.key, windowClass) ? windowRows : table.sections)[section].push_back(std::move(row));
    }
    for (int kind = 0; kind < SectionCount; ++kind) {
        auto& rows = table.sections[kind];
        rows.insert(rows.begin(), std::make_move_iterator(windowRows[kind].begin()),
                    std::make_move_iterator(windowRows[kind].end()));
    }
    return table;
}

std::vector<std::uint8_t> WriteTranslationData(const TranslationTable& table)
{
    std::u16string text;
    for (int kind = 0; kind < kStoredSections; ++kind) {
        text += Utf16(std::string(kNames[kind]) + "_Unicode") + u"\r\n";
        for (const Row& row : table.sections[kind]) {
            // The key's line breaks are stored as a cell's are: a bare CR LF would end the row.
            const auto store = [&text](const std::string& field) {
                // A field must not contain U+0001 itself, since reading would split it there.
                for (char16_t unit : Utf16(field)) {
                    text += unit == u'\r' ? kStoredCr : unit == u'\n' ? kStoredLf : unit;
                }
                text += kDelimiter;
            };
            store(row.key);
            for (const std::string& cell : row.cells) store(cell);
            text += u"\r\n";
        }
    }
    std::vector<std::uint8_t> block;
    // Low byte first and no byte order mark: the reader recognises the wide form by the zero in
    // the second byte.
    for (char16_t unit : text) {
        block.push_back(static_cast<std::uint8_t>(unit & 0xFF));
        block.push_back(static_cast<std::uint8_t>(unit >> 8));
    }
    return block;
}

}  // namespace pelvane::i18n
