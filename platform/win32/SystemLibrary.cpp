#include "platform/win32/SystemLibrary.h"

#include <string>

namespace pelvane::platform::win32 {

SystemLibrary::SystemLibrary(const wchar_t* fileName)
{
    wchar_t folder[MAX_PATH] = {};
    const UINT length = ::GetSystemDirectoryW(folder, MAX_PATH);
    if (length == 0 || length >= MAX_PATH) return;
    const std::wstring path = std::wstring(folder, length) + L"\\" + fileName;
    module_ = ::LoadLibraryExW(path.c_str(), nullptr, LOAD_WITH_ALTERED_SEARCH_PATH);
}

SystemLibrary::~SystemLibrary()
{
    if (module_) ::FreeLibrary(module_);
}

}  // namespace pelvane::platform::win32
