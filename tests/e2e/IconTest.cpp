// The application icon: on the window's caption and taskbar button, and as the file's icon.

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <iterator>
#include <optional>
#include <string>
#include <vector>

#include "tests/e2e/E2E.h"

namespace pelvane::e2e {
namespace {

class Icon : public E2E {};

// An icon image as top-down rows of blue, green, red and alpha.
struct Image {
    LONG width = 0, height = 0;
    std::vector<std::uint8_t> pixels;
    std::uint8_t At(LONG x, LONG y, int channel) const
    {
        return pixels[(static_cast<std::size_t>(y) * width + x) * 4 + channel];
    }
};

// The image of `size` pixels in Pelvane.exe's icon group, as stored.
Image StoredImage(LONG size)
{
    Image image;
    HMODULE exe = ::LoadLibraryExW(PelvaneExe().c_str(), nullptr, LOAD_LIBRARY_AS_DATAFILE);
    if (!exe) return image;
    const auto bytes = [exe](const wchar_t* name, const wchar_t* type) -> std::string {
        HRSRC found = ::FindResourceW(exe, name, type);
        HGLOBAL loaded = found ? ::LoadResource(exe, found) : nullptr;
        const auto* data = loaded ? static_cast<const char*>(::LockResource(loaded)) : nullptr;
        return data ? std::string(data, ::SizeofResource(exe, found)) : std::string();
    };
    const std::string group = bytes(L"MAINICON", MAKEINTRESOURCEW(14));   // RT_GROUP_ICON
    // Six bytes of header, then 14 bytes an entry: width, height, ..., the icon's id last.
    for (std::size_t entry = 6; entry + 14 <= group.size(); entry += 14) {
        const LONG width = static_cast<std::uint8_t>(group[entry]) ? static_cast<std::uint8_t>(group[entry]) : 256;
        if (width != size) continue;
        const WORD id = static_cast<std::uint8_t>(group[entry + 12]) | static_cast<std::uint8_t>(group[entry + 13]) << 8;
        const std::string icon = bytes(MAKEINTRESOURCEW(id), MAKEINTRESOURCEW(3));   // RT_ICON
        BITMAPINFOHEADER header = {};
        const std::size_t rowBytes = static_cast<std::size_t>(size) * 4;
        if (icon.size() < sizeof(header)) break;
        std::memcpy(&header, icon.data(), sizeof(header));
        if (header.biBitCount != 32 || header.biWidth != size || icon.size() < header.biSize + rowBytes * size) break;
        image.width = image.height = size;
        for (LONG y = size - 1; y >= 0; --y) {   // stored bottom-up
            const char* row = icon.data() + header.biSize + rowBytes * y;
            image.pixels.insert(image.pixels.end(), row, row + rowBytes);
        }
        break;
    }
    ::FreeLibrary(exe);
    return image;
}

// What the hook library reads of the window's icons inside Pelvane's process.
struct WindowIcons {
    bool smallShared = false, largeShared = false;   // the process's shared copies of MAINICON
    std::vector<Image> images;                       // the small and large icon it shows, then its class's
};

WindowIcons IconsOf(const App& app)
{
    WindowIcons icons;
    if (!RunProbe(app, "IconProbeHook", L"PelvaneIconProbe", L"C:\\pelvane-icons.bin")) return icons;
    const std::string written = ReadFileBytes(L"C:\\pelvane-icons.bin").value_or("");
    std::size_t at = 0;
    const auto number = [&written, &at] {
        std::int32_t value = 0;
        if (at + sizeof(value) <= written.size()) std::memcpy(&value, written.data() + at, sizeof(value));
        at += sizeof(value);
        return value;
    };
    icons.smallShared = number() != 0;
    icons.largeShared = number() != 0;
    while (at + 8 <= written.size()) {
        Image image;
        image.width = number();
        image.height = number();
        const std::size_t count = static_cast<std::size_t>(image.width) * image.height * 4;
        if (at + count > written.size()) break;
        image.pixels.assign(written.begin() + static_cast<std::ptrdiff_t>(at),
                            written.begin() + static_cast<std::ptrdiff_t>(at + count));
        at += count;
        icons.images.push_back(image);
    }
    return icons;
}

// How many pixels of two images of one size differ in colour or alpha.
int DifferentPixels(const Image& shown, const Image& stored)
{
    if (shown.width != stored.width || shown.height != stored.height) return -1;
    int different = 0;
    for (std::size_t pixel = 0; pixel < stored.pixels.size(); pixel += 4) {
        different += !std::equal(&stored.pixels[pixel], &stored.pixels[pixel] + 4, &shown.pixels[pixel]);
    }
    return different;
}

// Each icon is the stored image of its own size, not another size scaled, and
// the window's own: a shared copy is whichever size the system cached first.
TEST_F(Icon, TheWindowsIconsAreItsOwnImagesOfTheirSizes)
{
    App app;
    ASSERT_TRUE(app.Window());
    const WindowIcons icons = IconsOf(app);
    EXPECT_FALSE(icons.smallShared);
    EXPECT_FALSE(icons.largeShared);
    ASSERT_EQ(icons.images.size(), 4u);
    const struct {
        const char* which;
        int metric;
    } cases[] = {{"the small icon the window shows", SM_CXSMICON},
                 {"the large icon the window shows", SM_CXICON},
                 {"the class's small icon", SM_CXSMICON},
                 {"the class's large icon", SM_CXICON}};
    for (std::size_t i = 0; i < std::size(cases); ++i) {
        SCOPED_TRACE(cases[i].which);
        const Image stored = StoredImage(::GetSystemMetrics(cases[i].metric));
        ASSERT_GT(stored.width, 0) << "no image of " << ::GetSystemMetrics(cases[i].metric) << " pixels";
        EXPECT_EQ(icons.images[i].width, stored.width);
        EXPECT_EQ(DifferentPixels(icons.images[i], stored), 0);
    }
}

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

// Whether the screen shows the image's opaque pixels unchanged with its top left corner at `at`.
bool ShowsImageAt(const ScreenImage& screen, const Image& image, POINT at)
{
    for (LONG y = 0; y < image.height; ++y) {
        for (LONG x = 0; x < image.width; ++x) {
            if (image.At(x, y, 3) != 255) continue;
            const COLORREF pixel = RGB(image.At(x, y, 2), image.At(x, y, 1), image.At(x, y, 0));
            if (screen.At(at.x + x, at.y + y) != pixel) return false;
        }
    }
    return true;
}

// The skinned caption draws the small image itself, not the large one scaled down.
TEST_F(Icon, TheCaptionShowsTheSmallImage)
{
    App app;
    ASSERT_TRUE(app.Window());
    const Image small = StoredImage(::GetSystemMetrics(SM_CXSMICON));
    ASSERT_GT(small.width, 0);
    RECT window;
    ::GetWindowRect(app.Window(), &window);
    POINT client = {0, 0};
    ::ClientToScreen(app.Window(), &client);
    const ScreenImage screen = ScreenImage::Capture();
    bool shown = false;
    for (LONG y = window.top; y + small.height <= client.y && !shown; ++y) {
        for (LONG x = window.left; x < window.left + 2 * small.width && !shown; ++x) shown = ShowsImageAt(screen, small, {x, y});
    }
    EXPECT_TRUE(shown);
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
