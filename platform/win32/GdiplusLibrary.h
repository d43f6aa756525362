#pragma once
// The system's GDI+, reached through its flat entry points at run time: the
// executable imports nothing from gdiplus.dll, so a system without it (or
// with a copy that will not start) still runs, only without the skin and the
// pictures.
#include <objidl.h>

#include "platform/win32/SystemLibrary.h"

namespace pelvane::platform::win32 {

class GdiplusLibrary {
public:
    // The availability check. The first call loads gdiplus.dll from the system
    // folder and starts it; the library stays started until the process ends.
    // Nothing when it is missing, lacks an entry point or does not start.
    static const GdiplusLibrary* Started();

    ~GdiplusLibrary();
    GdiplusLibrary(const GdiplusLibrary&) = delete;
    GdiplusLibrary& operator=(const GdiplusLibrary&) = delete;

    // The flat entry points used; each returns a GDI+ status, 0 for success.
    int(WINAPI* GdipCreateBitmapFromStream)(IStream* stream, void** bitmap) = nullptr;
    int(WINAPI* GdipGetImageWidth)(void* image, UINT* width) = nullptr;
    int(WINAPI* GdipGetImageHeight)(void* image, UINT* height) = nullptr;
    int(WINAPI* GdipDisposeImage)(void* image) = nullptr;
    // The pixels of a bitmap, copied into the caller's buffer (ImageLockModeUserInputBuf).
    struct BitmapData {
        UINT width = 0, height = 0;
        INT stride = 0;
        INT pixelFormat = 0;
        void* scan0 = nullptr;
        UINT_PTR reserved = 0;
    };
    static constexpr UINT kLockRead = 1, kLockUserBuffer = 4;
    static constexpr INT kFormat32bppPARGB = 0x000E200B;   // premultiplied, as GDI blends
    int(WINAPI* GdipBitmapLockBits)(void* bitmap, const RECT* rect, UINT flags, INT format, BitmapData* data) = nullptr;
    int(WINAPI* GdipBitmapUnlockBits)(void* bitmap, BitmapData* data) = nullptr;

private:
    GdiplusLibrary();
    bool Usable() const { return token_ != 0; }

    SystemLibrary library_{L"gdiplus.dll"};
    ULONG_PTR token_ = 0;
    void(WINAPI* shutdown_)(ULONG_PTR token) = nullptr;
};

}  // namespace pelvane::platform::win32
