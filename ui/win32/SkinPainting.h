#pragma once
// Drawing the window's parts in the skin, in the flat style when there is
// none, or in the system's colours in high contrast: push buttons, radio
// buttons and the frame with its caption.
#include <string>

// The component model first: the Windows headers define some of its names as macros.
#include "ui/SkinLook.h"
#include "platform/win32/WindowsApi.h"

namespace pelvane::ui::win32 {

COLORREF ResolveColor(TColor color);

// Whether the user has a high-contrast theme on (SPI_GETHIGHCONTRAST).
bool SystemHighContrast();

// The bitmap that buffered painting draws into, kept for the window's life and
// grown to the largest area asked for. A bitmap made at every paint costs
// the display driver's round trips for each control under Wine.
class PaintBuffer {
public:
    PaintBuffer() = default;
    ~PaintBuffer();
    PaintBuffer(const PaintBuffer&) = delete;
    PaintBuffer& operator=(const PaintBuffer&) = delete;

private:
    friend class BufferedDc;
    // A memory DC with a bitmap of at least this size, in its default state;
    // null when there is no memory for it or it is in use already.
    HDC Acquire(int width, int height);
    void Release();

    HDC dc_ = nullptr;
    HBITMAP bitmap_ = nullptr;
    HGDIOBJ previous_ = nullptr;
    int width_ = 0;
    int height_ = 0;
    int saved_ = 0;   // the DC's state before this use, restored after
};

// Paints into the buffer and copies it to the target in one go, so that a
// repaint never shows a half-drawn control. Draw in the target's coordinates.
class BufferedDc {
public:
    BufferedDc(PaintBuffer& buffer, HDC target, const RECT& area);
    ~BufferedDc();
    BufferedDc(const BufferedDc&) = delete;
    BufferedDc& operator=(const BufferedDc&) = delete;
    HDC Dc() const { return memory_ ? memory_ : target_; }

private:
    PaintBuffer& buffer_;
    HDC target_;
    RECT area_;
    HDC memory_ = nullptr;
};

void FillSolid(HDC dc, const RECT& rect, COLORREF color);
void FrameSolid(HDC dc, const RECT& rect, COLORREF color);

// One button control as its custom-draw notification reports it.
struct ButtonPaint {
    HDC dc;
    RECT rect;
    ControlFlags flags;
    bool checked = false;
    HFONT font = nullptr;
    std::wstring text;
    COLORREF background = 0;   // what shows through around a radio button
};
void PaintPushButton(const Look& look, PaintBuffer& buffer, const ButtonPaint& button);
void PaintRadioButton(const Look& look, PaintBuffer& buffer, const ButtonPaint& button);

// The frame and caption of a skinned window, in window coordinates.
struct FramePaint {
    FrameLayout layout;
    bool active = true;
    skin::State closeState = skin::State::Normal;
    HICON icon = nullptr;
    HFONT font = nullptr;
    std::wstring caption;
    bool highContrast = false;
};
void PaintFrame(const skin::TdxSkinInfo& skin, PaintBuffer& buffer, HDC dc, const FramePaint& frame);

}  // namespace pelvane::ui::win32
