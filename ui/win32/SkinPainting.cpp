#include "ui/win32/SkinPainting.h"

#include <algorithm>

#include "ui/win32/FormView.h"

namespace pelvane::ui::win32 {

namespace {

using skin::Element;
using skin::State;

RECT ToRect(const TRect& r) { return {r.Left, r.Top, r.Right(), r.Bottom()}; }

COLORREF Fill(const skin::ElementStyle& style) { return ResolveColor(style.fill); }
COLORREF Border(const skin::ElementStyle& style) { return ResolveColor(style.border); }
COLORREF Text(const skin::ElementStyle& style) { return ResolveColor(style.text); }

void DrawCaption(HDC dc, HFONT font, const std::wstring& text, RECT area, COLORREF color, UINT format)
{
    HGDIOBJ previous = font ? ::SelectObject(dc, font) : nullptr;
    ::SetBkMode(dc, TRANSPARENT);
    ::SetTextColor(dc, color);
    ::DrawTextW(dc, text.c_str(), static_cast<int>(text.size()), &area, format);
    if (previous) ::SelectObject(dc, previous);
}

void Ellipse(HDC dc, const RECT& rect, COLORREF fill, COLORREF border)
{
    const GdiObject pen(::CreatePen(PS_SOLID, 1, border));
    const GdiObject brush(::CreateSolidBrush(fill));
    HGDIOBJ oldPen = ::SelectObject(dc, pen.get());
    HGDIOBJ oldBrush = ::SelectObject(dc, brush.get());
    ::Ellipse(dc, rect.left, rect.top, rect.right, rect.bottom);
    ::SelectObject(dc, oldBrush);
    ::SelectObject(dc, oldPen);
}

// The close box's cross, thin lines centred in the box.
void DrawCross(HDC dc, const RECT& box, COLORREF color)
{
    const int size = std::clamp<int>(std::min(box.right - box.left, box.bottom - box.top) / 2, 5, 10);
    const int left = (box.left + box.right - size) / 2;
    const int top = (box.top + box.bottom - size) / 2;
    const GdiObject pen(::CreatePen(PS_SOLID, 1, color));
    HGDIOBJ old = ::SelectObject(dc, pen.get());
    ::MoveToEx(dc, left, top, nullptr);
    ::LineTo(dc, left + size, top + size);
    ::MoveToEx(dc, left + size - 1, top, nullptr);
    ::LineTo(dc, left - 1, top + size);
    ::SelectObject(dc, old);
}

}  // namespace

COLORREF ResolveColor(TColor color)
{
    return IsSystemColor(color) ? ::GetSysColor(static_cast<int>(color & 0xFF)) : static_cast<COLORREF>(color);
}

bool SystemHighContrast()
{
    HIGHCONTRASTW contrast = {};
    contrast.cbSize = sizeof(contrast);
    return ::SystemParametersInfoW(SPI_GETHIGHCONTRAST, sizeof(contrast), &contrast, 0) &&
           (contrast.dwFlags & HCF_HIGHCONTRASTON);
}

PaintBuffer::~PaintBuffer()
{
    if (!dc_) return;
    ::SelectObject(dc_, previous_);
    if (bitmap_) ::DeleteObject(bitmap_);
    ::DeleteDC(dc_);
}

HDC PaintBuffer::Acquire(int width, int height)
{
    if (saved_) return nullptr;
    if (!dc_) {
        dc_ = ::CreateCompatibleDC(nullptr);
        if (!dc_) return nullptr;
        previous_ = ::GetCurrentObject(dc_, OBJ_BITMAP);
    }
    if (width > width_ || height > height_) {
        BITMAPINFO info = {};
        info.bmiHeader.biSize = sizeof(info.bmiHeader);
        info.bmiHeader.biWidth = std::max(width, width_);
        info.bmiHeader.biHeight = -std::max(height, height_);
        info.bmiHeader.biPlanes = 1;
        info.bmiHeader.biBitCount = 32;
        info.bmiHeader.biCompression = BI_RGB;
        void* bits = nullptr;
        HBITMAP bigger = ::CreateDIBSection(nullptr, &info, DIB_RGB_COLORS, &bits, nullptr, 0);
        if (!bigger) return nullptr;
        ::SelectObject(dc_, bigger);
        if (bitmap_) ::DeleteObject(bitmap_);
        bitmap_ = bigger;
        width_ = info.bmiHeader.biWidth;
        height_ = -info.bmiHeader.biHeight;
    }
    // Each use starts from the state a new DC has, whatever the last one selected or set.
    saved_ = ::SaveDC(dc_);
    return saved_ ? dc_ : nullptr;
}

void PaintBuffer::Release()
{
    ::RestoreDC(dc_, saved_);
    saved_ = 0;
}

BufferedDc::BufferedDc(PaintBuffer& buffer, HDC target, const RECT& area) : buffer_(buffer), target_(target), area_(area)
{
    const int width = area.right - area.left;
    const int height = area.bottom - area.top;
    if (width <= 0 || height <= 0) return;
    // Without the buffer, draw straight to the target.
    memory_ = buffer.Acquire(width, height);
    if (memory_) ::SetViewportOrgEx(memory_, -area.left, -area.top, nullptr);
}

BufferedDc::~BufferedDc()
{
    if (!memory_) return;
    ::BitBlt(target_, area_.left, area_.top, area_.right - area_.left, area_.bottom - area_.top, memory_, area_.left,
             area_.top, SRCCOPY);
    buffer_.Release();
}

void FillSolid(HDC dc, const RECT& rect, COLORREF color)
{
    ::SetBkColor(dc, color);
    ::ExtTextOutW(dc, 0, 0, ETO_OPAQUE, &rect, nullptr, 0, nullptr);
}

void FrameSolid(HDC dc, const RECT& rect, COLORREF color)
{
    FillSolid(dc, {rect.left, rect.top, rect.right, rect.top + 1}, color);
    FillSolid(dc, {rect.left, rect.bottom - 1, rect.right, rect.bottom}, color);
    FillSolid(dc, {rect.left, rect.top, rect.left + 1, rect.bottom}, color);
    FillSolid(dc, {rect.right - 1, rect.top, rect.right, rect.bottom}, color);
}

void PaintPushButton(const Look& look, PaintBuffer& buffer, const ButtonPaint& button)
{
    BufferedDc buffered(buffer, button.dc, button.rect);
    const HDC dc = buffered.Dc();
    const State state = StateOf(button.flags);
    const auto style = StyleOf(look, Element::Button, state);
    FillSolid(dc, button.rect, Fill(style));
    FrameSolid(dc, button.rect, Border(style));
    if (button.flags.focused && !button.flags.disabled) {
        RECT cue = button.rect;
        ::InflateRect(&cue, -2, -2);
        FrameSolid(dc, cue, ResolveColor(FocusCueColor(look, Element::Button, state)));
    }
    DrawCaption(dc, button.font, button.text, button.rect, Text(style), DT_CENTER | DT_VCENTER | DT_SINGLELINE);
}

void PaintRadioButton(const Look& look, PaintBuffer& buffer, const ButtonPaint& button)
{
    BufferedDc buffered(buffer, button.dc, button.rect);
    const HDC dc = buffered.Dc();
    FillSolid(dc, button.rect, button.background);
    const State state = StateOf(button.flags);
    const auto style = StyleOf(look, Element::RadioButton, state);
    const int height = button.rect.bottom - button.rect.top;
    const int diameter = std::min(13, height);
    const int top = button.rect.top + (height - diameter) / 2;
    const RECT circle = {button.rect.left, top, button.rect.left + diameter, top + diameter};
    Ellipse(dc, circle, Fill(style), Border(style));
    if (button.checked) {
        const auto mark = StyleOf(look, Element::RadioMark, state);
        RECT dot = circle;
        ::InflateRect(&dot, -3, -3);
        Ellipse(dc, dot, Fill(mark), Fill(mark));
    }
    // The caption to the right of the circle; the focus cue around the caption.
    RECT text = {circle.right + 4, button.rect.top, button.rect.right, button.rect.bottom};
    RECT measured = text;
    HGDIOBJ previous = button.font ? ::SelectObject(dc, button.font) : nullptr;
    ::DrawTextW(dc, button.text.c_str(), static_cast<int>(button.text.size()), &measured,
                DT_LEFT | DT_SINGLELINE | DT_CALCRECT);
    if (previous) ::SelectObject(dc, previous);
    DrawCaption(dc, button.font, button.text, text, Text(style), DT_LEFT | DT_VCENTER | DT_SINGLELINE);
    if (button.flags.focused && !button.flags.disabled) {
        const int textHeight = measured.bottom - measured.top;
        RECT cue = {text.left - 2, button.rect.top + (height - textHeight) / 2 - 1,
                    std::min(button.rect.right, measured.right + 2), 0};
        cue.bottom = cue.top + textHeight + 2;
        cue.top = std::max(cue.top, button.rect.top);
        cue.bottom = std::min(cue.bottom, button.rect.bottom);
        FrameSolid(dc, cue, ResolveColor(FocusCueColor(look, Element::RadioButton, state)));
    }
}

void PaintFrame(const skin::TdxSkinInfo& skin, PaintBuffer& buffer, HDC target, const FramePaint& frame)
{
    const FrameLayout& layout = frame.layout;
    const RECT window = {0, 0, layout.width, layout.height};
    BufferedDc buffered(buffer, target, window);
    const HDC dc = buffered.Dc();
    const Look look = {&skin, frame.highContrast};
    const State windowState = frame.active ? State::Normal : State::Disabled;
    const auto border = StyleOf(look, Element::FormFrame, windowState);
    const auto caption = StyleOf(look, Element::FormCaption, windowState);
    FillSolid(dc, window, Fill(border));
    FrameSolid(dc, window, Border(border));
    FillSolid(dc, ToRect(layout.caption), Fill(caption));
    if (frame.icon && layout.icon.Width > 0) {
        ::DrawIconEx(dc, layout.icon.Left, layout.icon.Top, frame.icon, layout.icon.Width, layout.icon.Height, 0, nullptr,
                     DI_NORMAL);
    }
    DrawCaption(dc, frame.font, frame.caption, ToRect(layout.text), Text(caption),
                DT_LEFT | DT_VCENTER | DT_SINGLELINE | DT_NOPREFIX | DT_END_ELLIPSIS);
    const auto close = StyleOf(look, Element::CloseButton, CloseBoxState(look, frame.active, frame.closeState));
    const RECT box = ToRect(layout.closeBox);
    FillSolid(dc, box, Fill(close));
    if (close.border != close.fill) FrameSolid(dc, box, Border(close));
    DrawCross(dc, box, Text(close));
}

}  // namespace pelvane::ui::win32
