#pragma once
// Text is UTF-8 in the program's own code and UTF-16 wherever Windows or a
// stored format wants it.
#include <string>
#include <string_view>

namespace pelvane {

std::u16string Utf16(std::string_view utf8);
std::string Utf8(std::u16string_view utf16);
// Appends one code point (at most U+10FFFF) in UTF-8.
void AppendUtf8(std::string& out, char32_t codePoint);

// Upper-cases the letters a to z only, as the locale test and key matching need.
std::string AsciiUpper(std::string_view text);
bool SameTextAscii(std::string_view a, std::string_view b);

}  // namespace pelvane
