#pragma once
// PNG pictures decoded once by the system's GDI+ (its flat interface, loaded
// at run time) into a premultiplied bitmap, which GDI blends at every paint.
// Without a usable GDI+ every picture stays empty.
#include <cstdint>
#include <span>

#include "ui/win32/FormView.h"

namespace pelvane::ui::win32 {

class Picture {
public:
    explicit Picture(std::span<const std::uint8_t> png);   // empty when it cannot be decoded
    bool Empty() const { return !bitmap_; }
    int Width() const { return width_; }
    int Height() const { return height_; }
    void Draw(HDC dc, int left, int top) const;   // at its own size, with its alpha

private:
    GdiObject bitmap_;
    int width_ = 0;
    int height_ = 0;
};

}  // namespace pelvane::ui::win32
