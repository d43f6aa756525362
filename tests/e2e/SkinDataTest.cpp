// The real exe without its skin: without a usable GDI+ (switched off for the
// run), or with its skin data missing or damaged, the window still opens,
// shows no message and closes with exit code 0. Only the pictures depend on
// GDI+.
#include <cstring>
#include <set>

#include "tests/e2e/E2E.h"

namespace pelvane::e2e {
namespace {

// The colours seen on a grid over the logo's place in the window
// (Image4: left 3, top 20, 531 by 105 pixels, the picture centred).
std::set<COLORREF> LogoColours(HWND window)
{
    POINT origin = {0, 0};
    ::ClientToScreen(window, &origin);
    HDC screen = ::GetDC(nullptr);
    std::set<COLORREF> colours;
    for (int y = 20; y < 125; y += 3) {
        for (int x = 3; x < 534; x += 3) colours.insert(::GetPixel(screen, origin.x + x, origin.y + y));
    }
    ::ReleaseDC(nullptr, screen);
    return colours;
}

// Wine's per-program DLL override, switching gdiplus.dll off for every run of
// Pelvane.exe while it lives.
class GdiplusSwitchedOff {
public:
    GdiplusSwitchedOff()
    {
        RegistrySetString(HKEY_CURRENT_USER, kOverrides, L"gdiplus", L"", KEY_WOW64_64KEY);
    }
    ~GdiplusSwitchedOff() { Remove(); }
    // The whole key goes: an empty one left behind still makes Wine look up
    // every DLL Pelvane.exe loads there first, which the benchmark would count.
    static void Remove() { ::RegDeleteTreeW(HKEY_CURRENT_USER, kProgram); }

private:
    static constexpr const wchar_t* kProgram = L"Software\\Wine\\AppDefaults\\Pelvane.exe";
    static constexpr const wchar_t* kOverrides = L"Software\\Wine\\AppDefaults\\Pelvane.exe\\DllOverrides";
};

struct SkinRun {
    const char* name;
    bool gdiplus;                          // false: gdiplus.dll switched off for the run
    std::optional<std::string> skinData;   // replaces the skin resource; nothing: as built
    bool removeSkin;
};

const SkinRun kRuns[] = {
    {"AsBuilt", true, std::nullopt, false},
    {"GdiplusUnusable", false, std::nullopt, false},
    {"SkinDataDamaged", true, std::string("PVSK\x01\x00\x0cvantrelWhite\xff", 20), false},
    {"SkinDataMissing", true, std::nullopt, true},
};

class WithoutSkin : public E2E, public ::testing::WithParamInterface<SkinRun> {
protected:
    void SetUp() override
    {
        E2E::SetUp();
        GdiplusSwitchedOff::Remove();   // left by a run that was cut short
    }
};

TEST_P(WithoutSkin, OpensShowsNoMessageAndClosesWithExitCodeZero)
{
    const SkinRun& run = GetParam();
    std::wstring exe;
    if (run.skinData || run.removeSkin) exe = CopyOfPelvane(L"Pelvane.exe", L"DXSKINS", L"VANTRELWHITE", run.skinData);
    std::optional<GdiplusSwitchedOff> switchedOff;
    if (!run.gdiplus) switchedOff.emplace();

    App app(L"", exe);
    ASSERT_TRUE(app.Window());
    EXPECT_FALSE(app.WaitForDialog(L"Pelvane", 1000)) << "a message box";
    EXPECT_FALSE(app.WaitForDialog(L"Anwendungsfehler", 100)) << "the last-chance box";
    ::RedrawWindow(app.Window(), nullptr, nullptr, RDW_INVALIDATE | RDW_ALLCHILDREN | RDW_UPDATENOW);
    const auto colours = LogoColours(app.Window());
    if (run.gdiplus) {
        EXPECT_GT(colours.size(), 2u) << "the logo is drawn";
    } else {
        EXPECT_EQ(colours.size(), 1u) << "the logo's place stays empty";
    }
    Screenshot(L"pelvane-" + std::wstring(run.name, run.name + std::strlen(run.name)) + L".png");
    app.Click(app.Find(L"Cancel").window);
    ASSERT_TRUE(app.WaitForExit());
    EXPECT_EQ(app.ExitCode(), 0u);
}

INSTANTIATE_TEST_SUITE_P(Runs, WithoutSkin, ::testing::ValuesIn(kRuns),
                         [](const auto& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace pelvane::e2e
