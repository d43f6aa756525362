// The UTF-8 and UTF-16 conversions on any bytes: UTF-16 text survives a trip
// through UTF-8 unit for unit, and whatever UTF-8 decodes to was in the bytes.
#include <cstdint>
#include <cstdlib>
#include <string>

#include "platform/Text.h"

using namespace pelvane;

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    const std::string_view bytes(reinterpret_cast<const char*>(data), size);
    const std::u16string units = Utf16(bytes);
    const std::string utf8 = Utf8(units);
    if (Utf16(utf8) != units) std::abort();
    // What is not replaced is read as written: without the replacements, the
    // text is a part of the bytes in order. (Surrogates encoded one by one,
    // 0xED ..., come back joined when they pair, so they are left out.)
    if (bytes.find('\xED') == std::string_view::npos) {
        std::u16string kept = units;
        std::erase(kept, u'\uFFFD');
        std::size_t at = 0;
        for (char c : Utf8(kept)) {
            at = bytes.find(c, at);
            if (at == std::string_view::npos) std::abort();
            ++at;
        }
    }

    std::u16string raw;
    for (std::size_t i = 0; i + 1 < size; i += 2) raw += static_cast<char16_t>(data[i] | data[i + 1] << 8);
    if (Utf16(Utf8(raw)) != raw) std::abort();

    const std::string upper = AsciiUpper(bytes);
    if (upper.size() != bytes.size() || !SameTextAscii(bytes, upper)) std::abort();
    return 0;
}
