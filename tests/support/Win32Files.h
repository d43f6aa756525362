#pragma once
// File helpers for the test programs that run under Wine.
#include <functional>
#include <optional>
#include <string>
#include <vector>

namespace pelvane::test {

// A file's bytes, or nothing when it cannot be opened.
std::optional<std::string> ReadWholeFile(const std::wstring& path);
// A folder with everything in it, read-only files included. Links in it are
// removed, never followed.
void RemoveTree(const std::wstring& path);

// The owner of a file or folder as a SID string ("S-1-5-32-544"), or nothing.
std::string OwnerOf(const std::wstring& path);

// Under Wine: the Unix path of a Windows path, and running a Unix program to
// arrange what Windows calls cannot (a symbolic link, another owner). Wine
// gives no handle to wait on for a Unix program, so RunUnix waits until
// `done` holds, for a few seconds at most, and tells whether it does. Both
// give nothing or false elsewhere.
std::optional<std::string> UnixPath(const std::wstring& path);
bool RunUnix(const std::vector<std::string>& command, const std::function<bool()>& done);

}  // namespace pelvane::test
