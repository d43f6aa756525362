// The translation table on any block: read, written and read again, it must
// come back row for row.
#include <cstdint>
#include <cstdio>
#include <cstdlib>

#include "i18n/TranslationTable.h"

using namespace pelvane::i18n;

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    constexpr std::size_t kLanguages = 2;
    const TranslationTable table = ReadTranslationData({data, size}, kLanguages, "TfrmPelvane");
    const TranslationTable again = ReadTranslationData(WriteTranslationData(table), kLanguages, "TfrmPelvane");
    // The stored form holds the sections up to stCharSets.
    for (int kind = 0; kind < SectionCount; ++kind) {
        const auto& expected = kind <= stCharSets ? table.sections[kind] : std::vector<Row>{};
        if (again.sections[kind] != expected) {
            std::fprintf(stderr, "section %s changed by a write and re-read\n", SectionName(static_cast<Section>(kind)));
            std::abort();
        }
    }
    return 0;
}
