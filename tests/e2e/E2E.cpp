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

std::string Setting(const char* name)
{
    char value[512] = {};
    ::GetEnvironmentVariableA(name, value, sizeof(value));
    std::string address = value;
    const auto host = address.find("://");
    if (host != std::string::npos && address.find('/', host + 3) == std::string::npos) address += '/';
    return address;
}

std::vector<std::string> AddressesAfter(std::size_t count)
{
    for (int i = 0; i < 100 && RecordedAddresses().size() < count; ++i) ::Sleep(100);
    ::Sleep(300);   // and no more than that
    return RecordedAddresses();
}

}  // namespace pelvane::e2e
