#include "ui/win32/Gdiplus.h"

#include <shlwapi.h>

#include "platform/win32/GdiplusLibrary.h"

namespace pelvane::ui::win32 {

using platform::win32::GdiplusLibrary;

namespace {

// Releases what GDI+ and COM hand out while a picture is decoded.
struct StreamRelease {
    void operator()(IStream* stream) const { stream->Release(); }
};
struct ImageDispose {
    void operator()(void* image) const { GdiplusLibrary::Started()->GdipDisposeImage(image); }
};

}  // namespace

Picture::Picture(std::span<const std::uint8_t> png)
{
    const GdiplusLibrary* gdiplus = GdiplusLibrary::Started();
    if (png.empty() || !gdiplus) return;
    const std::unique_ptr<IStream, StreamRelease> stream(
        ::SHCreateMemStream(png.data(), static_cast<UINT>(png.size())));
    if (!stream) return;
    void* decoded = nullptr;
    if (gdiplus->GdipCreateBitmapFromStream(stream.get(), &decoded) != 0) return;
    const std::unique_ptr<void, ImageDispose> image(decoded);
    UINT width = 0;
    UINT height = 0;
    if (gdiplus->GdipGetImageWidth(image.get(), &width) != 0 || gdiplus->GdipGetImageHeight(image.get(), &height) != 0 ||
        width == 0 || height == 0 || width > 32767 || height > 32767) {
        return;
    }

    BITMAPINFO info = {};
    info.bmiHeader.biSize = sizeof(info.bmiHeader);
    info.bmiHeader.biWidth = static_cast<LONG>(width);
    info.bmiHeader.biHeight = -static_cast<LONG>(height);   // top-down, as GDI+ hands the rows out
    info.bmiHeader.biPlanes = 1;
    info.bmiHeader.biBitCount = 32;
    info.bmiHeader.biCompression = BI_RGB;
    void* bits = nullptr;
    GdiObject bitmap(::CreateDIBSection(nullptr, &info, DIB_RGB_COLORS, &bits, nullptr, 0));
    if (!bitmap || !bits) return;
    GdiplusLibrary::BitmapData data;
    data.width = width;
    data.height = height;
    data.stride = static_cast<INT>(width * 4);
    data.pixelFormat = GdiplusLibrary::kFormat32bppPARGB;
    data.scan0 = bits;
    const RECT all = {0, 0, static_cast<LONG>(width), static_cast<LONG>(height)};
    if (gdiplus->GdipBitmapLockBits(image.get(), &all, GdiplusLibrary::kLockRead | GdiplusLibrary::kLockUserBuffer,
                                    GdiplusLibrary::kFormat32bppPARGB, &data) != 0) {
        return;
    }
    if (gdiplus->GdipBitmapUnlockBits(image.get(), &data) != 0) return;
    bitmap_ = std::move(bitmap);
    width_ = static_cast<int>(width);
    height_ = static_cast<int>(height);
}

void Picture::Draw(HDC dc, int left, int top) const
{
    if (!bitmap_) return;
    HDC source = ::CreateCompatibleDC(dc);
    if (!source) return;
    HGDIOBJ previous = ::SelectObject(source, bitmap_.get());
    const BLENDFUNCTION blend = {AC_SRC_OVER, 0, 255, AC_SRC_ALPHA};
    ::GdiAlphaBlend(dc, left, top, width_, height_, source, 0, 0, width_, height_, blend);
    ::SelectObject(source, previous);
    ::DeleteDC(source);
}

}  // namespace pelvane::ui::win32
