#include "ui/win32/SkinnedFrame.h"

#include <vector>

#include "platform/win32/SystemLibrary.h"

namespace pelvane::ui::win32 {

namespace {

// Sent by the visual styles to draw the caption and the frame; a skinned
// frame draws them itself.
constexpr UINT WM_NCUAHDRAWCAPTION = 0x00AE;
constexpr UINT WM_NCUAHDRAWFRAME = 0x00AF;

// What the skinned frame asks of the desktop composition: no frame of its own
// (DWMWA_NCRENDERING_POLICY, DWMNCRP_DISABLED), and square corners like the
// skin's (DWMWA_WINDOW_CORNER_PREFERENCE, DWMWCP_DONOTROUND), which Windows 11
// knows from build 22000 on and earlier systems refuse as an unknown attribute.
struct DwmAttribute {
    DWORD attribute;
    int value;
};
constexpr DwmAttribute kDwmAttributes[] = {{2, 1}, {33, 1}};

LRESULT HitCode(FramePart part)
{
    switch (part) {
    case FramePart::Client: return HTCLIENT;
    case FramePart::Caption: return HTCAPTION;
    case FramePart::CloseBox: return HTCLOSE;
    case FramePart::SystemMenu: return HTSYSMENU;
    case FramePart::Border: return HTBORDER;
    case FramePart::Outside: return HTNOWHERE;
    }
    return HTNOWHERE;
}

// The DC of the whole window, frame included.
class WindowDc {
public:
    explicit WindowDc(HWND window) : window_(window), dc_(::GetWindowDC(window)) {}
    ~WindowDc()
    {
        if (dc_) ::ReleaseDC(window_, dc_);
    }
    WindowDc(const WindowDc&) = delete;
    WindowDc& operator=(const WindowDc&) = delete;
    HDC Get() const { return dc_; }

private:
    HWND window_;
    HDC dc_;
};

POINT PointOf(LPARAM lParam) { return {static_cast<short>(LOWORD(lParam)), static_cast<short>(HIWORD(lParam))}; }

}  // namespace

SkinnedFrame::SkinnedFrame(HWND window, PaintBuffer& buffer) : window_(window), buffer_(buffer)
{
    NONCLIENTMETRICSW metrics = {};
    metrics.cbSize = sizeof(metrics);
    if (::SystemParametersInfoW(SPI_GETNONCLIENTMETRICS, sizeof(metrics), &metrics, 0)) {
        font_ = GdiObject(::CreateFontIndirectW(&metrics.lfCaptionFont));
    }
    SetDwmAttributes();
}

void SkinnedFrame::SetDwmAttributes() const
{
    // Loaded when needed and from the system folder only: systems before
    // Vista have no dwmapi.dll. A system without composition has no frame of
    // its own to switch off, so a failed call changes nothing.
    const platform::win32::SystemLibrary dwmapi(L"dwmapi.dll");
    using SetAttribute = HRESULT(WINAPI*)(HWND, DWORD, LPCVOID, DWORD);
    if (auto set = dwmapi.Proc<SetAttribute>("DwmSetWindowAttribute")) {
        for (const DwmAttribute& attribute : kDwmAttributes) {
            set(window_, attribute.attribute, &attribute.value, sizeof(attribute.value));
        }
    }
}

HICON SkinnedFrame::SmallIcon() const
{
    // The window's own icon first, as the system's caption shows it; then the
    // class's, which is the one a skinned window has.
    auto icon = reinterpret_cast<HICON>(::SendMessageW(window_, WM_GETICON, ICON_SMALL, 0));
    if (!icon) icon = reinterpret_cast<HICON>(::GetClassLongPtrW(window_, GCLP_HICONSM));
    if (!icon) icon = reinterpret_cast<HICON>(::GetClassLongPtrW(window_, GCLP_HICON));
    return icon;
}

FrameLayout SkinnedFrame::Layout() const
{
    RECT window;
    RECT client;
    ::GetWindowRect(window_, &window);
    ::GetClientRect(window_, &client);
    ::MapWindowPoints(window_, nullptr, reinterpret_cast<POINT*>(&client), 2);
    const TRect inWindow = {client.left - window.left, client.top - window.top, client.right - client.left,
                            client.bottom - client.top};
    return LayOutFrame(window.right - window.left, window.bottom - window.top, inWindow,
                       SmallIcon() ? ::GetSystemMetrics(SM_CXSMICON) : 0);
}

void SkinnedFrame::Paint(const skin::TdxSkinInfo& skin)
{
    FramePaint frame;
    frame.layout = Layout();
    frame.active = active_;
    frame.closeState = closePressed_ && closeHot_ ? skin::State::Pressed
                       : closeHot_ || closePressed_ ? skin::State::Hot
                                                    : skin::State::Normal;
    frame.icon = SmallIcon();
    frame.font = static_cast<HFONT>(font_.get());
    std::vector<wchar_t> text(static_cast<std::size_t>(::GetWindowTextLengthW(window_)) + 1);
    ::GetWindowTextW(window_, text.data(), static_cast<int>(text.size()));
    frame.caption = text.data();
    frame.highContrast = highContrast_;

    const WindowDc dc(window_);
    if (!dc.Get()) return;
    const TRect& client = frame.layout.client;
    ::ExcludeClipRect(dc.Get(), client.Left, client.Top, client.Right(), client.Bottom());
    PaintFrame(skin, buffer_, dc.Get(), frame);
}

LRESULT SkinnedFrame::WithoutSystemPainting(UINT message, WPARAM wParam, LPARAM lParam)
{
    // The system's default handling, which paints nothing of a window without WS_VISIBLE.
    const LONG_PTR style = ::GetWindowLongPtrW(window_, GWL_STYLE);
    ::SetWindowLongPtrW(window_, GWL_STYLE, style & ~static_cast<LONG_PTR>(WS_VISIBLE));
    const LRESULT result = ::DefWindowProcW(window_, message, wParam, lParam);
    ::SetWindowLongPtrW(window_, GWL_STYLE, style);
    return result;
}

void SkinnedFrame::SetCloseBox(const skin::TdxSkinInfo& skin, bool hot, bool pressed)
{
    if (hot == closeHot_ && pressed == closePressed_) return;
    closeHot_ = hot;
    closePressed_ = pressed;
    Paint(skin);
}

POINT SkinnedFrame::ScreenPointOf(LPARAM clientPoint) const
{
    POINT point = PointOf(clientPoint);
    ::ClientToScreen(window_, &point);
    return point;
}

bool SkinnedFrame::OverCloseBox(POINT cursor) const
{
    RECT window;
    ::GetWindowRect(window_, &window);
    return HitTest(Layout(), cursor.x - window.left, cursor.y - window.top) == FramePart::CloseBox;
}

void SkinnedFrame::ShowSystemMenu(POINT screen)
{
    HMENU menu = ::GetSystemMenu(window_, FALSE);
    if (!menu) return;
    const UINT command = static_cast<UINT>(
        ::TrackPopupMenu(menu, TPM_RETURNCMD | TPM_RIGHTBUTTON | TPM_LEFTALIGN | TPM_TOPALIGN, screen.x, screen.y, 0,
                         window_, nullptr));
    if (command) ::PostMessageW(window_, WM_SYSCOMMAND, command, 0);
}

std::optional<LRESULT> SkinnedFrame::Handle(const skin::TdxSkinInfo& skin, UINT message, WPARAM wParam, LPARAM lParam)
{
    switch (message) {
    case WM_NCPAINT:
        painted_ = true;
        Paint(skin);
        return 0;
    case WM_NCACTIVATE:
        active_ = wParam != FALSE;
        // The system keeps its activation state; -1 asks it to paint nothing,
        // which it ignores with visual styles on.
        WithoutSystemPainting(WM_NCACTIVATE, wParam, -1);
        // Showing the window activates it and then sends the frame's first
        // WM_NCPAINT, which draws this state: painting here too would draw it twice.
        if (painted_) Paint(skin);
        return TRUE;   // the change goes ahead, also to inactive
    case WM_NCUAHDRAWCAPTION:
    case WM_NCUAHDRAWFRAME:
        return 0;
    case WM_SETTEXT: {
        // The system would paint its own caption with the new text.
        const LRESULT result = WithoutSystemPainting(message, wParam, lParam);
        Paint(skin);
        return result;
    }
    case WM_NCHITTEST: {
        RECT window;
        ::GetWindowRect(window_, &window);
        const POINT point = PointOf(lParam);
        return HitCode(HitTest(Layout(), point.x - window.left, point.y - window.top));
    }
    case WM_NCMOUSEMOVE:
        if (!tracking_) {
            TRACKMOUSEEVENT track = {sizeof(track), TME_LEAVE | TME_NONCLIENT, window_, 0};
            tracking_ = ::TrackMouseEvent(&track) != FALSE;
        }
        SetCloseBox(skin, wParam == HTCLOSE, closePressed_);
        return 0;
    case WM_NCMOUSELEAVE:
        tracking_ = false;
        SetCloseBox(skin, false, closePressed_);
        return 0;
    case WM_NCLBUTTONDOWN:
    case WM_NCLBUTTONDBLCLK:
        if (wParam == HTCLOSE) {
            ::SetCapture(window_);
            SetCloseBox(skin, true, true);
            return 0;
        }
        if (wParam == HTSYSMENU) {
            if (message == WM_NCLBUTTONDBLCLK) {
                ::PostMessageW(window_, WM_SYSCOMMAND, SC_CLOSE, 0);
            } else {
                const TRect icon = Layout().icon;
                RECT window;
                ::GetWindowRect(window_, &window);
                ShowSystemMenu({window.left + icon.Left, window.top + icon.Bottom()});
            }
            return 0;
        }
        return std::nullopt;   // the caption: the system moves the window
    case WM_MOUSEMOVE:
        if (!closePressed_) return std::nullopt;
        SetCloseBox(skin, OverCloseBox(ScreenPointOf(lParam)), true);
        return 0;
    case WM_LBUTTONUP:
        // Where the button went up, not where the pointer is by now.
        if (!closePressed_) return std::nullopt;
        {
            const bool close = OverCloseBox(ScreenPointOf(lParam));
            ::ReleaseCapture();
            if (close) ::SendMessageW(window_, WM_SYSCOMMAND, SC_CLOSE, lParam);
        }
        return 0;
    case WM_CAPTURECHANGED:
        if (closePressed_) {
            POINT cursor;
            ::GetCursorPos(&cursor);
            SetCloseBox(skin, OverCloseBox(cursor), false);
        }
        return std::nullopt;
    case WM_NCRBUTTONDOWN:
        if (wParam == HTCAPTION || wParam == HTSYSMENU) return 0;
        return std::nullopt;
    case WM_NCRBUTTONUP:
        if (wParam != HTCAPTION && wParam != HTSYSMENU) return std::nullopt;
        ShowSystemMenu(PointOf(lParam));
        return 0;
    case WM_DWMCOMPOSITIONCHANGED:
        // Vista and 7 switch composition on while the window is open (the Basic
        // theme, Remote Desktop): its frame is the DWM's until asked again.
        SetDwmAttributes();
        ::RedrawWindow(window_, nullptr, nullptr, RDW_FRAME | RDW_INVALIDATE);
        return std::nullopt;
    case WM_EXITMENULOOP:
    case WM_EXITSIZEMOVE:
    case WM_SETICON:
        // The system may have drawn into the frame meanwhile.
        ::RedrawWindow(window_, nullptr, nullptr, RDW_FRAME | RDW_INVALIDATE);
        return std::nullopt;
    default:
        return std::nullopt;
    }
}

}  // namespace pelvane::ui::win32
