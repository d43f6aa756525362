// The application title from any module path, and the last-chance box's
// class name from any type name: neither reads past its text, the title is
// the file name's part only, and the class name is the type name or a piece
// of it.
#include <cstdint>
#include <cstdlib>
#include <string_view>

#include "app/Application.h"
#include "platform/sim/SimOs.h"

using namespace pelvane;

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    const std::string_view text(reinterpret_cast<const char*>(data), size);
    platform::SimOs os;
    if (ApplicationTitle(os, text).find('\\') != std::string::npos) std::abort();
    const std::string name = ShortClassName(text);
    if (text.find(name) == std::string_view::npos) std::abort();
    return 0;
}
