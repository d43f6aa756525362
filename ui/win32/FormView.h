#pragma once
// The Win32 view of a form: one real window per windowed control and per
// label (static controls, so screen readers and window inspection can read
// every text), kept in step with the model through the controls' peers.
#include <memory>
#include <optional>
#include <vector>

#include "app/Application.h"
#include "platform/win32/WindowsApi.h"
#include "skin/SkinController.h"
#include "skin/SkinInfo.h"
#include "ui/Form.h"
#include "ui/win32/SkinPainting.h"

namespace pelvane::ui::win32 {

class Picture;

// Owns a GDI object.
struct GdiDeleter {
    void operator()(HGDIOBJ object) const
    {
        if (object) ::DeleteObject(object);
    }
};
using GdiObject = std::unique_ptr<std::remove_pointer_t<HGDIOBJ>, GdiDeleter>;

// Owns an icon loaded without LR_SHARED.
struct IconDeleter {
    void operator()(HICON icon) const
    {
        if (icon) ::DestroyIcon(icon);
    }
};
using OwnedIcon = std::unique_ptr<std::remove_pointer_t<HICON>, IconDeleter>;

GdiObject CreateFontFor(const TFont& font);
class SkinnedFrame;

// Measures text with the real fonts of this system.
class Win32TextMeasurer final : public TextMeasurer {
public:
    int LineHeight(const TFont& font) override;
};

class FormView {
public:
    FormView(TForm& form, TApplication& application, bool ownsTaskbarButton);
    ~FormView();
    FormView(const FormView&) = delete;
    FormView& operator=(const FormView&) = delete;

    HWND Window() const { return window_; }
    void Show();
    // The keys the window handles itself: Tab, the arrows, Enter and Escape.
    bool PreTranslateMessage(const MSG& message);

private:
    class ControlView;
    static LRESULT CALLBACK WindowProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam);
    LRESULT Handle(HWND window, UINT message, WPARAM wParam, LPARAM lParam);
    void CreateControls(TWinControl& parent, HWND parentWindow);
    void Release();
    ControlView* ViewOf(HWND window) const;
    ControlView* ViewOf(const TControl* control) const;
    void Focus(TControl* control);
    void Activated(WPARAM state);
    const skin::TdxSkinInfo* Skin() const;
    Look CurrentLook() const;
    void Restyle();
    void Paint(HWND window, TWinControl* container);
    void PaintPictures(TWinControl& container, HDC dc);
    void DrawLabel(const DRAWITEMSTRUCT& item);
    LRESULT CustomDraw(const NMCUSTOMDRAW& draw);
    TControl* ChildAt(TWinControl& container, POINT point) const;
    bool TrackClick(HWND window, TWinControl* container, UINT message, LPARAM lParam);

    TForm& form_;
    TApplication& application_;
    const skin::TdxSkinController* skinController_ = nullptr;
    // The window's class and its icons, which it uses until it is unregistered.
    ATOM windowClass_ = 0;
    OwnedIcon largeIcon_;
    OwnedIcon smallIcon_;
    HWND window_ = nullptr;
    std::optional<HighContrast> highContrast_;   // read once the window exists
    GdiObject background_;
    PaintBuffer paintBuffer_;   // for the frame and every control: before the frame that uses it
    std::unique_ptr<SkinnedFrame> frame_;
    std::vector<std::unique_ptr<ControlView>> views_;
    std::vector<std::pair<const TControl*, std::unique_ptr<Picture>>> pictures_;
    // A press on a label or picture, clicked when the release is on the same one.
    HWND pressWindow_ = nullptr;
    TControl* pressed_ = nullptr;
};

}  // namespace pelvane::ui::win32
