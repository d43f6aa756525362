#include "ui/win32/Gdiplus.h"

#include <shlwapi.h>

#include "platform/win32/GdiplusLibrary.h"

namespace pelvane::ui::win32 {

using platform::win32::GdiplusLibrary;

Picture::Picture(std::span<const std::uint8_t> png)
{
    const GdiplusLibrary* gdiplus = GdiplusLibrary::Started();
    if (png.empty() || !gdiplus) return;
    IStream* stream = ::SHCreateMemStream(png.data(), static_cast<UINT>(png.size()));
    if (!stream) return;
    if (gdiplus->GdipCreateBitmapFromStream(stream, &image_) != 0) image_ = nullptr;
    stream->Release();
    if (!image_) return;
    UINT width = 0;
    UINT height = 0;
    gdiplus->GdipGetImageWidth(image_, &width);
    gdiplus->GdipGetImageHeight(image_, &height);
    width_ = static_cast<int>(width);
    height_ = static_cast<int>(height);
}

// A picture exists only while GDI+ is started, which lasts the whole run.
Picture::~Picture()
{
    if (image_) GdiplusLibrary::Started()->GdipDisposeImage(image_);
}

void Picture::Draw(HDC dc, int left, int top) const
{
    if (!image_) return;
    const GdiplusLibrary* gdiplus = GdiplusLibrary::Started();
    void* graphics = nullptr;
    if (gdiplus->GdipCreateFromHDC(dc, &graphics) != 0) return;
    gdiplus->GdipDrawImageRectI(graphics, image_, left, top, width_, height_);
    gdiplus->GdipDeleteGraphics(graphics);
}

}  // namespace pelvane::ui::win32
