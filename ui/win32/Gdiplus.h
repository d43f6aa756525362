#pragma once
// PNG pictures decoded and drawn by the system's GDI+ (its flat interface,
// loaded at run time). Without a usable GDI+ every picture stays empty.
#include <cstdint>
#include <memory>
#include <span>

#include "platform/win32/WindowsApi.h"

namespace pelvane::ui::win32 {

class Picture {
public:
    explicit Picture(std::span<const std::uint8_t> png);   // empty when it cannot be decoded
    ~Picture();
    Picture(const Picture&) = delete;
    Picture& operator=(const Picture&) = delete;
    bool Empty() const { return image_ == nullptr; }
    int Width() const { return width_; }
    int Height() const { return height_; }
    void Draw(HDC dc, int left, int top) const;   // at its own size, with its alpha

private:
    void* image_ = nullptr;
    int width_ = 0;
    int height_ = 0;
};

}  // namespace pelvane::ui::win32
