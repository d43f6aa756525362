// The UTF-8 and UTF-16 conversions on any bytes: UTF-16 text survives a trip
// through UTF-8 unit for unit, well-formed UTF-8 comes back byte for byte, and
// converting twice changes nothing more.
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
    // Only a replaced sequence or a surrogate encoded on its own (0xED ...) can differ.
    if (utf8 != bytes && units.find(u'\uFFFD') == std::u16string::npos && bytes.find('\xED') == std::string_view::npos) std::abort();

    std::u16string raw;
    for (std::size_t i = 0; i + 1 < size; i += 2) raw += static_cast<char16_t>(data[i] | data[i + 1] << 8);
    if (Utf16(Utf8(raw)) != raw) std::abort();

    const std::string upper = AsciiUpper(bytes);
    if (upper.size() != bytes.size() || !SameTextAscii(bytes, upper)) std::abort();
    return 0;
}
