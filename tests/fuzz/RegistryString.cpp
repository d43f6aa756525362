// TRegistry::ReadString over a stored value of any type and length: the
// first four bytes are the type, the next four the most the caller reads,
// the rest the stored data. A string reads up to its first NUL; any other
// type raises the registry error, whatever its length; nothing else escapes.
#include <cstdint>
#include <cstdlib>

#include "platform/Errors.h"
#include "platform/Registry.h"
#include "platform/Text.h"
#include "platform/sim/SimOs.h"

using namespace pelvane;

namespace {
std::uint32_t Word(const std::uint8_t* bytes)
{
    return bytes[0] | bytes[1] << 8 | bytes[2] << 16 | static_cast<std::uint32_t>(bytes[3]) << 24;
}
}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    if (size < 8) return 0;
    const std::uint32_t type = Word(data);
    const std::uint32_t maxBytes = Word(data + 4);
    const std::vector<std::uint8_t> stored(data + 8, data + size);

    platform::SimOs os;
    const std::string key = "HKCU\\Software\\Fuzz";
    os.PutValue(key, "v", type, stored);
    TRegistry reg(os);
    if (!reg.OpenKey("Software\\Fuzz", false)) std::abort();
    const bool text = type == platform::regtype::Sz || type == platform::regtype::ExpandSz;
    try {
        const std::string read = reg.ReadString("v", maxBytes);
        if (!text) std::abort();
        std::u16string expected;
        if (stored.size() <= maxBytes) {
            for (std::size_t i = 0; i + 1 < stored.size() && (stored[i] | stored[i + 1]) != 0; i += 2) {
                expected += static_cast<char16_t>(stored[i] | stored[i + 1] << 8);
            }
        }
        if (read != Utf8(expected)) std::abort();
    } catch (const ERegistryException&) {
        if (text) std::abort();
    }
    return 0;
}
