#pragma once
// A DLL loaded from the system folder by its full path, never searched for:
// a file of the same name beside the executable or in the current folder is
// never the one that loads.
#include "platform/win32/WindowsApi.h"

namespace pelvane::platform::win32 {

class SystemLibrary {
public:
    explicit SystemLibrary(const wchar_t* fileName);
    ~SystemLibrary();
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

// From here on, a DLL loaded by name comes from the system folder only, never
// from the executable's folder or the current one. Without
// SetDefaultDllDirectories (Vista, or 7 without its update) the current folder
// at least is left out; SystemLibrary names the full path in any case.
inline void RestrictDllSearchToSystemFolder()
{
    using SetDefaultDllDirectoriesFn = BOOL(WINAPI*)(DWORD);
    const HMODULE kernel32 = ::GetModuleHandleW(L"kernel32.dll");
    const auto setDefaultDllDirectories =
        kernel32 ? reinterpret_cast<SetDefaultDllDirectoriesFn>(
                       reinterpret_cast<void*>(::GetProcAddress(kernel32, "SetDefaultDllDirectories")))
                 : nullptr;
    if (setDefaultDllDirectories && setDefaultDllDirectories(LOAD_LIBRARY_SEARCH_SYSTEM32)) return;
    ::SetDllDirectoryW(L"");
}

}  // namespace pelvane::platform::win32
