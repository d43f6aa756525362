// The application icon: on the window's caption and taskbar button, and as the file's icon.

#include "tests/e2e/E2E.h"

namespace pelvane::e2e {
namespace {

class Icon : public E2E {};

constexpr COLORREF kMarkBlue = RGB(0, 114, 198);   // the logo mark's disc

// How many pixels of the mark's blue a screen area shows.
int MarkPixels(const RECT& area)
{
    HDC screen = ::GetDC(nullptr);
    int count = 0;
    for (LONG y = area.top; y < area.bottom; ++y) {
        for (LONG x = area.left; x < area.right; ++x) count += ::GetPixel(screen, x, y) == kMarkBlue;
    }
    ::ReleaseDC(nullptr, screen);
    return count;
}

// Wine 8 answers WM_GETICON and class icons for its own process only, so what
// the window carries is seen on the screen.
TEST_F(Icon, TheCaptionShowsTheMark)
{
    App app;
    ASSERT_TRUE(app.Window());
    RECT window;
    ::GetWindowRect(app.Window(), &window);
    POINT client = {0, 0};
    ::ClientToScreen(app.Window(), &client);
    const RECT caption = {window.left, window.top, window.left + 2 * ::GetSystemMetrics(SM_CXSMICON), client.y};
    // A 16-pixel disc is about 200 pixels, most of them the plain blue.
    EXPECT_GT(MarkPixels(caption), 100);
    Screenshot(L"pelvane-icon.png");
}

TEST_F(Icon, TheFileIconIsTheMark)
{
    const std::wstring exe = PelvaneExe();
    EXPECT_EQ(::ExtractIconExW(exe.c_str(), -1, nullptr, nullptr, 0), 1u) << "one icon group";
    HICON large = nullptr;
    HICON small = nullptr;
    ASSERT_EQ(::ExtractIconExW(exe.c_str(), 0, &large, &small, 1), 2u);
    for (HICON icon : {large, small}) {
        ICONINFO info = {};
        ASSERT_TRUE(::GetIconInfo(icon, &info));
        BITMAP bitmap = {};
        ::GetObjectW(info.hbmColor, sizeof(bitmap), &bitmap);
        HDC memory = ::CreateCompatibleDC(nullptr);
        HGDIOBJ previous = ::SelectObject(memory, info.hbmColor);
        const COLORREF centre = ::GetPixel(memory, bitmap.bmWidth / 2, bitmap.bmHeight * 7 / 8);
        const COLORREF corner = ::GetPixel(memory, 0, 0);
        ::SelectObject(memory, previous);
        ::DeleteDC(memory);
        EXPECT_EQ(centre, kMarkBlue) << bitmap.bmWidth << " pixels: the disc below the chevron";
        EXPECT_EQ(corner, RGB(0, 0, 0)) << bitmap.bmWidth << " pixels: the transparent corner";
        ::DeleteObject(info.hbmColor);
        ::DeleteObject(info.hbmMask);
        ::DestroyIcon(icon);
    }
}

}  // namespace
}  // namespace pelvane::e2e
