#include "tests/e2e/E2E.h"

namespace pelvane::e2e {

std::string EmbeddedResource(const std::wstring& name)
{
    HMODULE module = ::LoadLibraryExW(PelvaneExe().c_str(), nullptr, LOAD_LIBRARY_AS_DATAFILE);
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
