// The DLL search policy the entry sets first, on the real API: afterwards a DLL
// asked for by name is no longer taken from the executable's folder.
#include <gtest/gtest.h>

#include "platform/win32/SystemLibrary.h"

namespace pelvane::conformance {
namespace {

std::wstring OwnFolder()
{
    wchar_t path[MAX_PATH + 1] = {};
    ::GetModuleFileNameW(nullptr, path, MAX_PATH);
    const std::wstring own = path;
    return own.substr(0, own.find_last_of(L'\\') + 1);
}

bool Exists(const std::wstring& path) { return ::GetFileAttributesW(path.c_str()) != INVALID_FILE_ATTRIBUTES; }

// Sets the policy for the rest of this process; nothing after it loads a DLL
// from this program's folder.
TEST(DllSearch, ADllBesideTheProgramIsFoundByNameOnlyUntilThePolicyIsSet)
{
    const std::wstring probe = OwnFolder() + L"pelvane-search-probe.dll";   // planted.dll, see its source
    const std::wstring marker = probe + L".loaded";
    ASSERT_TRUE(::CopyFileW((OwnFolder() + L"planted.dll").c_str(), probe.c_str(), FALSE));
    ::DeleteFileW(marker.c_str());

    HMODULE before = ::LoadLibraryW(L"pelvane-search-probe.dll");
    ASSERT_TRUE(before) << "the folder of the program is searched by default";
    ::FreeLibrary(before);
    EXPECT_TRUE(Exists(marker));
    ::DeleteFileW(marker.c_str());

    platform::win32::RestrictDllSearchToSystemFolder();
    EXPECT_EQ(::LoadLibraryW(L"pelvane-search-probe.dll"), nullptr);
    EXPECT_FALSE(Exists(marker));
    HMODULE system = ::LoadLibraryW(L"version.dll");
    EXPECT_TRUE(system) << "a system DLL by name still loads";
    if (system) ::FreeLibrary(system);
    ::DeleteFileW(probe.c_str());
}

}  // namespace
}  // namespace pelvane::conformance
