#pragma once
// A DLL loaded from the system folder by its full path, never searched for:
// a file of the same name beside the executable or in the current folder is
// never the one that loads.
#include <string>

#include "platform/win32/WindowsApi.h"

namespace pelvane::platform::win32 {

class SystemLibrary {
public:
    explicit SystemLibrary(const wchar_t* fileName)
    {
        wchar_t folder[MAX_PATH] = {};
        const UINT length = ::GetSystemDirectoryW(folder, MAX_PATH);
        if (length == 0 || length >= MAX_PATH) return;
        const std::wstring path = std::wstring(folder, length) + L"\\" + fileName;
        module_ = ::LoadLibraryExW(path.c_str(), nullptr, LOAD_WITH_ALTERED_SEARCH_PATH);
    }
    ~SystemLibrary()
    {
        if (module_) ::FreeLibrary(module_);
    }
    SystemLibrary(const SystemLibrary&) = delete;
    SystemLibrary& operator=(const SystemLibrary&) = delete;

    explicit operator bool() const { return module_ != nullptr; }
    HMODULE Module() const { return module_; }

    // An entry point of the library, or nullptr when it has none of that name.
    template <typename Function>
    Function Proc(const char* name) const
    {
        return module_ ? reinterpret_cast<Function>(reinterpret_cast<void*>(::GetProcAddress(module_, name))) : nullptr;
    }

private:
    HMODULE module_ = nullptr;
};

}  // namespace pelvane::platform::win32
