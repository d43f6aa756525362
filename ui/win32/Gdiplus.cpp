#include "ui/win32/Gdiplus.h"

#include <shlwapi.h>

namespace pelvane::ui::win32 {

namespace {

// The few flat GDI+ entry points used here (gdiplus.dll).
struct StartupInput {
    UINT32 version = 1;
    void* debugEventCallback = nullptr;
    BOOL suppressBackgroundThread = FALSE;
    BOOL suppressExternalCodecs = FALSE;
};
extern "C" {
int WINAPI GdiplusStartup(ULONG_PTR* token, const StartupInput* input, void* output);
void WINAPI GdiplusShutdown(ULONG_PTR token);
int WINAPI GdipCreateBitmapFromStream(IStream* stream, void** bitmap);
int WINAPI GdipGetImageWidth(void* image, UINT* width);
int WINAPI GdipGetImageHeight(void* image, UINT* height);
int WINAPI GdipDisposeImage(void* image);
int WINAPI GdipCreateFromHDC(HDC dc, void** graphics);
int WINAPI GdipDeleteGraphics(void* graphics);
int WINAPI GdipDrawImageRectI(void* graphics, void* image, INT x, INT y, INT width, INT height);
}

}  // namespace

GdiplusSession::GdiplusSession()
{
    const StartupInput input;
    if (GdiplusStartup(&token_, &input, nullptr) != 0) token_ = 0;
}

GdiplusSession::~GdiplusSession()
{
    if (token_) GdiplusShutdown(token_);
}

Picture::Picture(std::span<const std::uint8_t> png)
{
    if (png.empty()) return;
    IStream* stream = ::SHCreateMemStream(png.data(), static_cast<UINT>(png.size()));
    if (!stream) return;
    if (GdipCreateBitmapFromStream(stream, &image_) != 0) image_ = nullptr;
    stream->Release();
    if (!image_) return;
    UINT width = 0;
    UINT height = 0;
    GdipGetImageWidth(image_, &width);
    GdipGetImageHeight(image_, &height);
    width_ = static_cast<int>(width);
    height_ = static_cast<int>(height);
}

Picture::~Picture()
{
    if (image_) GdipDisposeImage(image_);
}

void Picture::Draw(HDC dc, int left, int top) const
{
    if (!image_) return;
    void* graphics = nullptr;
    if (GdipCreateFromHDC(dc, &graphics) != 0) return;
    GdipDrawImageRectI(graphics, image_, left, top, width_, height_);
    GdipDeleteGraphics(graphics);
}

}  // namespace pelvane::ui::win32
