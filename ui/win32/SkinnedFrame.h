#pragma once
// The skinned frame of a top-level window: it paints the border, the caption
// and the close box itself, and keeps what the system's frame does: moving by
// the caption, the system menu, the close box, activation.
#include <optional>

#include "ui/win32/FormView.h"
#include "ui/win32/SkinPainting.h"

namespace pelvane::ui::win32 {

class SkinnedFrame {
public:
    // Turns off the desktop composition's own frame for the window, so that
    // it is not drawn twice, now and whenever composition comes on.
    SkinnedFrame(HWND window, PaintBuffer& buffer);

    // A result when the frame handled the message; nothing when the window
    // procedure should go on with it.
    std::optional<LRESULT> Handle(const skin::TdxSkinInfo& skin, UINT message, WPARAM wParam, LPARAM lParam);
    // Drawn in the system's colours from the next paint on.
    void SetHighContrast(bool on) { highContrast_ = on; }

private:
    void SetDwmAttributes() const;
    FrameLayout Layout() const;
    HICON SmallIcon() const;
    void Paint(const skin::TdxSkinInfo& skin);
    LRESULT WithoutSystemPainting(UINT message, WPARAM wParam, LPARAM lParam);
    void SetCloseBox(const skin::TdxSkinInfo& skin, bool hot, bool pressed);
    bool OverCloseBox(POINT screen) const;
    POINT ScreenPointOf(LPARAM clientPoint) const;
    void ShowSystemMenu(POINT screen);

    HWND window_;
    PaintBuffer& buffer_;
    GdiObject font_;
    bool active_ = false;
    bool painted_ = false;   // the first WM_NCPAINT has come
    bool closeHot_ = false;
    bool closePressed_ = false;
    bool tracking_ = false;
    bool highContrast_ = false;
};

}  // namespace pelvane::ui::win32
