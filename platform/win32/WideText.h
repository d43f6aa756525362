#pragma once
// UTF-8 text of the program's own code as the W functions take it, and back.
#include <string>
#include <string_view>

#include "platform/Text.h"

namespace pelvane::platform {

inline std::wstring WideText(std::string_view utf8)
{
    const std::u16string wide = Utf16(utf8);
    return {wide.begin(), wide.end()};
}

inline std::string NarrowText(const wchar_t* text) { return Utf8(reinterpret_cast<const char16_t*>(text)); }

}  // namespace pelvane::platform
