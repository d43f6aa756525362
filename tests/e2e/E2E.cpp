#include "tests/e2e/E2E.h"

namespace pelvane::e2e {

std::string EmbeddedResource(const std::wstring& name)
{
    wchar_t path[MAX_PATH + 1] = {};
    if (!::GetEnvironmentVariableW(L"PELVANE_EXE", path, MAX_PATH)) {
        ::GetModuleFileNameW(nullptr, path, MAX_PATH);
        std::wstring own = path;
        own = own.substr(0, own.find_last_of(L'\\') + 1) + L"Pelvane.exe";
        lstrcpynW(path, own.c_str(), MAX_PATH);
    }
    HMODULE module = ::LoadLibraryExW(path, nullptr, LOAD_LIBRARY_AS_DATAFILE);
    if (!module) return {};
    std::string bytes;
    if (HRSRC info = ::FindResourceW(module, name.c_str(), MAKEINTRESOURCEW(10))) {
        const void* data = ::LockResource(::LoadResource(module, info));
        bytes.assign(static_cast<const char*>(data), ::SizeofResource(module, info));
    }
    ::FreeLibrary(module);
    return bytes;
}

}  // namespace pelvane::e2e
