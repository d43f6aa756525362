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

bool RunProbe(const App& app, const char* hook, const wchar_t* message, const wchar_t* file)
{
    HMODULE probe = ProbeLibrary();
    const auto proc = probe ? reinterpret_cast<HOOKPROC>(reinterpret_cast<void*>(::GetProcAddress(probe, hook))) : nullptr;
    if (!proc) {
        ADD_FAILURE() << "no " << hook << " in the hook library";
        return false;
    }
    ::DeleteFileW(file);
    HHOOK installed = ::SetWindowsHookExW(WH_GETMESSAGE, proc, probe, ::GetWindowThreadProcessId(app.Window(), nullptr));
    ::PostMessageW(app.Window(), ::RegisterWindowMessageW(message), 0, 0);
    const bool made = WaitUntil([file] { return ::GetFileAttributesW(file) != INVALID_FILE_ATTRIBUTES; });
    if (installed) ::UnhookWindowsHookEx(installed);
    if (!made) ADD_FAILURE() << hook << " did not answer";
    return made;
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

namespace {

// The build's web addresses come from the environment (ctest passes them):
// without one, no test runs and the failure names what is missing.
class SettingsPresent : public ::testing::Environment {
public:
    void SetUp() override
    {
        std::string missing;
        for (const char* name : {"PELVANE_HOME_PAGE", "PELVANE_DONATION_PAGE"}) {
            char value[2] = {};
            if (::GetEnvironmentVariableA(name, value, sizeof(value)) == 0) missing += std::string(missing.empty() ? "" : ", ") + name;
        }
        if (!missing.empty()) GTEST_FAIL() << "not set in the environment: " << missing << " (ctest passes the build's settings)";
    }
};

[[maybe_unused]] const auto* const kSettingsPresent = ::testing::AddGlobalTestEnvironment(new SettingsPresent);

}  // namespace

std::vector<std::string> AddressesAfter(std::size_t count)
{
    WaitUntil([count] { return RecordedAddresses().size() >= count; });
    ::Sleep(300);   // and no more than that
    return RecordedAddresses();
}

}  // namespace pelvane::e2e
