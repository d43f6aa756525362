#include "platform/win32/GdiplusLibrary.h"

namespace pelvane::platform::win32 {

namespace {

struct StartupInput {
    UINT32 version = 1;
    void* debugEventCallback = nullptr;
    BOOL suppressBackgroundThread = FALSE;
    BOOL suppressExternalCodecs = FALSE;
};

}  // namespace

const GdiplusLibrary* GdiplusLibrary::Started()
{
    static const GdiplusLibrary library;
    return library.Usable() ? &library : nullptr;
}

GdiplusLibrary::GdiplusLibrary()
{
    if (!library_) return;
    auto startup = library_.Proc<int(WINAPI*)(ULONG_PTR*, const StartupInput*, void*)>("GdiplusStartup");
    shutdown_ = library_.Proc<decltype(shutdown_)>("GdiplusShutdown");
    GdipCreateBitmapFromStream = library_.Proc<decltype(GdipCreateBitmapFromStream)>("GdipCreateBitmapFromStream");
    GdipGetImageWidth = library_.Proc<decltype(GdipGetImageWidth)>("GdipGetImageWidth");
    GdipGetImageHeight = library_.Proc<decltype(GdipGetImageHeight)>("GdipGetImageHeight");
    GdipDisposeImage = library_.Proc<decltype(GdipDisposeImage)>("GdipDisposeImage");
    GdipBitmapLockBits = library_.Proc<decltype(GdipBitmapLockBits)>("GdipBitmapLockBits");
    GdipBitmapUnlockBits = library_.Proc<decltype(GdipBitmapUnlockBits)>("GdipBitmapUnlockBits");
    const bool complete = startup && shutdown_ && GdipCreateBitmapFromStream && GdipGetImageWidth &&
                          GdipGetImageHeight && GdipDisposeImage && GdipBitmapLockBits && GdipBitmapUnlockBits;
    if (!complete) return;
    const StartupInput input;
    ULONG_PTR token = 0;
    if (startup(&token, &input, nullptr) == 0) token_ = token;
}

GdiplusLibrary::~GdiplusLibrary()
{
    if (token_) shutdown_(token_);
}

}  // namespace pelvane::platform::win32
