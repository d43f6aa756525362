#pragma once
// File helpers for the test programs that run under Wine.
#include <optional>
#include <string>

namespace pelvane::test {

// A file's bytes, or nothing when it cannot be opened.
std::optional<std::string> ReadWholeFile(const std::wstring& path);
// A folder with everything in it, read-only files included.
void RemoveTree(const std::wstring& path);

}  // namespace pelvane::test
