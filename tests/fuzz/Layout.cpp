// The layout reader on any text: it reads it, or raises its parser error.
#include <algorithm>
#include <cstdint>
#include <cstdlib>

#include "ui/FormReader.h"

namespace {
int Depth(const pelvane::ui::LayoutObject& object)
{
    int deepest = 0;
    for (const auto& child : object.children) deepest = std::max(deepest, Depth(child));
    return deepest + 1;
}
}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    try {
        const auto root = pelvane::ui::ParseLayout({reinterpret_cast<const char*>(data), size});
        if (Depth(root) > 32) std::abort();   // the reader caps the nesting
    } catch (const pelvane::ui::EParserError&) {
    }
    return 0;
}
