// System DLLs come from the system folder only: a DLL planted under a system
// DLL's name beside the executable is never what Pelvane loads, even where the
// loader is told to prefer such a file.
#include "tests/e2e/E2E.h"

namespace pelvane::e2e {
namespace {

// Wine's per-program load order: a DLL file found on the search path before
// Wine's own, for one executable name, while the object lives.
class NativeFirst {
public:
    NativeFirst(const std::wstring& exeName, std::initializer_list<const wchar_t*> dlls)
        : key_(L"Software\\Wine\\AppDefaults\\" + exeName)
    {
        for (const wchar_t* dll : dlls) {
            RegistrySetString(HKEY_CURRENT_USER, key_ + L"\\DllOverrides", dll, L"native,builtin", KEY_WOW64_64KEY);
        }
    }
    ~NativeFirst() { ::RegDeleteTreeW(HKEY_CURRENT_USER, key_.c_str()); }
    NativeFirst(const NativeFirst&) = delete;
    NativeFirst& operator=(const NativeFirst&) = delete;

private:
    std::wstring key_;
};

// A planted DLL that breaks the start must fail the case, not leave Wine's
// crash dialog waiting for a click.
class NoCrashDialog {
public:
    NoCrashDialog() { SetShown(0); }
    ~NoCrashDialog() { SetShown(1); }
    NoCrashDialog(const NoCrashDialog&) = delete;
    NoCrashDialog& operator=(const NoCrashDialog&) = delete;

private:
    static void SetShown(DWORD shown)
    {
        HKEY key = nullptr;
        if (::RegCreateKeyExW(HKEY_CURRENT_USER, L"Software\\Wine\\WineDbg", 0, nullptr, 0, KEY_SET_VALUE, nullptr, &key,
                              nullptr) != ERROR_SUCCESS) {
            ADD_FAILURE() << "cannot set Wine's crash dialog";
            return;
        }
        ::RegSetValueExW(key, L"ShowCrashDialog", 0, REG_DWORD, reinterpret_cast<const BYTE*>(&shown), sizeof(shown));
        ::RegCloseKey(key);
    }
};

struct Plant {
    const char* name;
    const wchar_t* dll;
    // Wine's own user32 imports version.dll, so under Wine that plant loads at
    // start whatever Pelvane does (Windows' user32 does not). It shows that the
    // plant works; what Pelvane itself reads through it is checked instead.
    bool loadedByWineItself;
};

const Plant kPlants[] = {{"version", L"version.dll", true}, {"gdiplus", L"gdiplus.dll", false}};

class PlantedDll : public E2E, public ::testing::WithParamInterface<Plant> {};

TEST_P(PlantedDll, BesideACopyOfTheExeIsNotWhatPelvaneLoads)
{
    wchar_t temp[MAX_PATH + 1] = {};
    ::GetTempPathW(MAX_PATH, temp);
    const std::wstring folder = std::wstring(temp) + L"pelvane-planted";
    RemoveTree(folder);
    ASSERT_TRUE(::CreateDirectoryW(folder.c_str(), nullptr));
    const std::wstring exeName = L"PlantedPelvane.exe";
    const std::wstring planted = folder + L"\\" + GetParam().dll;
    const std::wstring built = PelvaneExe();
    ASSERT_TRUE(::CopyFileW(built.c_str(), (folder + L"\\" + exeName).c_str(), FALSE));
    ASSERT_TRUE(::CopyFileW((built.substr(0, built.find_last_of(L'\\') + 1) + L"planted.dll").c_str(), planted.c_str(),
                            FALSE));

    {
        const NoCrashDialog noCrashDialog;
        const NativeFirst nativeFirst(exeName, {L"version", L"gdiplus"});
        App app(L"", folder + L"\\" + exeName);
        ASSERT_TRUE(app.Window()) << "the window did not come up";
        EXPECT_TRUE(app.FindIf(L"Version 2017.3.6543.48738")) << "read through the system's version.dll";
        EXPECT_FALSE(app.FindIf(L"Version 9.9.9.9")) << "read through the planted version.dll";
        app.Click(app.Find(L"Cancel").window);
        EXPECT_TRUE(app.WaitForExit());
    }
    const bool loaded = ::GetFileAttributesW((planted + L".loaded").c_str()) != INVALID_FILE_ATTRIBUTES;
    EXPECT_EQ(loaded, GetParam().loadedByWineItself) << "the planted " << GetParam().name << " ran";
    RemoveTree(folder);
}

INSTANTIATE_TEST_SUITE_P(Dlls, PlantedDll, ::testing::ValuesIn(kPlants),
                         [](const auto& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace pelvane::e2e
