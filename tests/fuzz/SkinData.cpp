// The skin data reader on any bytes. The simulated Windows carries no skin
// resource, so no other target reaches it. A skin that reads has a style for
// every element and state, and answers every colour name.
#include <cstdint>
#include <cstdlib>

#include "skin/SkinData.h"

using namespace pelvane;

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    const auto skin = skin::TdxSkin::Read({data, size});
    if (!skin) return 0;
    for (int e = 0; e < skin::kElementCount; ++e) {
        for (int s = 0; s < skin::kStateCount; ++s) {
            (void)skin->Style(static_cast<skin::Element>(e), static_cast<skin::State>(s));
        }
    }
    for (const skin::SkinColor& color : skin->Colors()) {
        if (skin->Color(color.name) != color.color) std::abort();   // no name comes twice
    }
    (void)skin->Color("");
    return 0;
}
