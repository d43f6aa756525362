#include "ui/win32/FormView.h"

#include "platform/win32/WideText.h"
#include "ui/vantrelLinkLabel.h"
#include "ui/win32/Gdiplus.h"
#include "ui/win32/SkinPainting.h"
#include "ui/win32/SkinnedFrame.h"

namespace pelvane::ui::win32 {

namespace {

constexpr wchar_t kPanelClass[] = L"TPanel";

using platform::WideText;

// The standard controls here have no border or scroll bar, so no non-client
// area to paint. The system's default handling would still fetch a window DC
// for each (under Wine a round of server calls per control as the window shows).
// Everything else goes on to the procedure this one replaced, kept in the
// control's user data (a window property would cost Wine a server call per
// message): that may be a subclass of its own, set while the control was
// created by an accessibility tool, an input method or a hook.
LRESULT CALLBACK FramelessControlProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam)
{
    if (message == WM_NCPAINT) return 0;
    const auto replaced = reinterpret_cast<WNDPROC>(::GetWindowLongPtrW(window, GWLP_USERDATA));
    return replaced ? ::CallWindowProcW(replaced, window, message, wParam, lParam)
                    : ::DefWindowProcW(window, message, wParam, lParam);
}

void MakeFrameless(HWND window)
{
    // Setting the procedure sends nothing, so no message comes before the user data is set.
    const LONG_PTR replaced =
        ::SetWindowLongPtrW(window, GWLP_WNDPROC, reinterpret_cast<LONG_PTR>(FramelessControlProc));
    ::SetWindowLongPtrW(window, GWLP_USERDATA, replaced);
}

}  // namespace

GdiObject CreateFontFor(const TFont& font)
{
    LOGFONTW log = {};
    log.lfHeight = font.Height;
    log.lfWeight = font.Style.bold ? FW_BOLD : FW_NORMAL;
    log.lfItalic = font.Style.italic;
    log.lfUnderline = font.Style.underline;
    log.lfStrikeOut = font.Style.strikeOut;
    log.lfCharSet = static_cast<BYTE>(font.Charset);
    log.lfQuality = DEFAULT_QUALITY;
    const std::wstring face = WideText(font.Name);
    lstrcpynW(log.lfFaceName, face.c_str(), LF_FACESIZE);
    return GdiObject(::CreateFontIndirectW(&log));
}

int Win32TextMeasurer::LineHeight(const TFont& font)
{
    HDC dc = ::GetDC(nullptr);
    GdiObject gdiFont = CreateFontFor(font);
    HGDIOBJ previous = ::SelectObject(dc, gdiFont.get());
    TEXTMETRICW metrics = {};
    ::GetTextMetricsW(dc, &metrics);
    ::SelectObject(dc, previous);
    ::ReleaseDC(nullptr, dc);
    return metrics.tmHeight;
}

// One control's window, following its model.
class FormView::ControlView final : public ControlPeer {
public:
    ControlView(TControl& control, HWND window) : control(control), window(window) {}
    ~ControlView() override { control.SetPeer(nullptr); }

    void TextChanged() override
    {
        ::SetWindowTextW(window, WideText(control.Caption()).c_str());
        ::InvalidateRect(window, nullptr, TRUE);
    }
    void FontChanged() override { SetFont(TRUE); }
    void BoundsChanged() override
    {
        const TRect r = control.Bounds();
        ::MoveWindow(window, r.Left, r.Top, r.Width, r.Height, TRUE);
    }
    void StateChanged() override
    {
        if (auto* radio = dynamic_cast<TcxRadioButton*>(&control)) {
            ::SendMessageW(window, BM_SETCHECK, radio->Checked() ? BST_CHECKED : BST_UNCHECKED, 0);
        }
        const LONG_PTR style = ::GetWindowLongPtrW(window, GWL_STYLE);
        const LONG_PTR wanted =
            control.TabStop() ? (style | WS_TABSTOP) : (style & ~static_cast<LONG_PTR>(WS_TABSTOP));
        if (wanted != style) ::SetWindowLongPtrW(window, GWL_STYLE, wanted);
    }
    void SetFont(BOOL redraw)
    {
        // The control takes the new font before the old one is deleted (as `next` goes).
        GdiObject next = CreateFontFor(control.Font());
        ::SendMessageW(window, WM_SETFONT, reinterpret_cast<WPARAM>(next.get()), redraw);
        font.swap(next);
    }

    TControl& control;
    HWND window;
    GdiObject font;
};

FormView::FormView(TForm& form, TApplication& application, bool ownsTaskbarButton)
    : form_(form), application_(application)
{
    for (const auto& component : form.Components()) {
        if (auto* controller = dynamic_cast<const skin::TdxSkinController*>(component.get())) skinController_ = controller;
    }
    const skin::TdxSkinInfo* skin = Skin();

    const HINSTANCE instance = ::GetModuleHandleW(nullptr);
    const std::wstring className = WideText(form.ClassName());
    WNDCLASSEXW windowClass = {};
    windowClass.cbSize = sizeof(windowClass);
    windowClass.lpfnWndProc = WindowProc;
    windowClass.hInstance = instance;
    windowClass.hCursor = ::LoadCursorW(nullptr, IDC_ARROW);
    // The caption shows the small image, the taskbar and Alt+Tab the large one.
    // Not shared: a shared load gives whichever size of the name was cached
    // first (Wine caches each size apart, so only Windows shows it).
    const auto icon = [instance](int width, int height) {
        return OwnedIcon(static_cast<HICON>(::LoadImageW(instance, L"MAINICON", IMAGE_ICON, ::GetSystemMetrics(width),
                                                         ::GetSystemMetrics(height), 0)));
    };
    largeIcon_ = icon(SM_CXICON, SM_CYICON);
    smallIcon_ = icon(SM_CXSMICON, SM_CYSMICON);
    windowClass.hIcon = largeIcon_.get();
    windowClass.hIconSm = smallIcon_.get();
    windowClass.lpszClassName = className.c_str();
    windowClass_ = ::RegisterClassExW(&windowClass);
    windowClass.lpszClassName = kPanelClass;
    windowClass.hIcon = nullptr;
    windowClass.hIconSm = nullptr;
    ::RegisterClassExW(&windowClass);

    // A fixed dialog frame: the close box, no minimise or maximise box, no sizing.
    const DWORD style = WS_POPUP | WS_CAPTION | WS_SYSMENU | DS_MODALFRAME | WS_CLIPCHILDREN;
    const DWORD exStyle = WS_EX_DLGMODALFRAME | WS_EX_WINDOWEDGE | WS_EX_CONTROLPARENT |
                          (ownsTaskbarButton ? WS_EX_APPWINDOW : 0);
    RECT frame = {0, 0, form.ClientWidth, form.ClientHeight};
    ::AdjustWindowRectEx(&frame, style, FALSE, exStyle);
    const int width = frame.right - frame.left;
    const int height = frame.bottom - frame.top;
    int left = CW_USEDEFAULT;
    int top = CW_USEDEFAULT;
    if (form.Position == TPosition::poScreenCenter) {
        left = (::GetSystemMetrics(SM_CXSCREEN) - width) / 2;
        top = (::GetSystemMetrics(SM_CYSCREEN) - height) / 2;
    }
    window_ = ::CreateWindowExW(exStyle, className.c_str(), WideText(form.Caption()).c_str(), style, left, top, width,
                                height, nullptr, nullptr, instance, this);
    if (!window_) {
        Release();
        throw EOSError("Fenster konnte nicht erstellt werden");
    }
    form.Handle = reinterpret_cast<platform::Handle>(window_);
    if (HMENU menu = ::GetSystemMenu(window_, FALSE)) {
        for (UINT command : {SC_SIZE, SC_MINIMIZE, SC_MAXIMIZE, SC_RESTORE}) ::DeleteMenu(menu, command, MF_BYCOMMAND);
    }
    try {
        highContrast_.emplace(SystemHighContrast);
        background_ = GdiObject(::CreateSolidBrush(ResolveColor(ContentColor(CurrentLook(), form.Color))));
        // The skin draws the frame; without one, the system does.
        if (skin) frame_ = std::make_unique<SkinnedFrame>(window_, paintBuffer_);
        if (frame_) frame_->SetHighContrast(highContrast_->On());
        // The system's modal dialog frame shows a caption icon only when it is
        // set on the window itself. The skinned frame, the taskbar and Alt+Tab
        // take the class's; under Wine each WM_SETICON converts both images for X again.
        if (!frame_) {
            ::SendMessageW(window_, WM_SETICON, ICON_BIG, reinterpret_cast<LPARAM>(largeIcon_.get()));
            ::SendMessageW(window_, WM_SETICON, ICON_SMALL, reinterpret_cast<LPARAM>(smallIcon_.get()));
        }
        CreateControls(form, window_);
    } catch (...) {
        // No window may outlive this view with a pointer to it.
        Release();
        throw;
    }
}

FormView::~FormView() { Release(); }

void FormView::Release()
{
    // Messages sent while the windows go are no longer this view's. A
    // frameless control's user data is the procedure it forwards to until its end.
    const auto self = reinterpret_cast<LONG_PTR>(this);
    if (window_) ::SetWindowLongPtrW(window_, GWLP_USERDATA, 0);
    for (const auto& view : views_) {
        const HWND window = view->window;
        if (::GetWindowLongPtrW(window, GWLP_USERDATA) == self) ::SetWindowLongPtrW(window, GWLP_USERDATA, 0);
    }
    // The controls go first, then the fonts they hold.
    if (window_) ::DestroyWindow(window_);
    window_ = nullptr;
    views_.clear();
    form_.Handle = 0;
    // Neither the window nor its class uses the icons any more.
    if (windowClass_) ::UnregisterClassW(MAKEINTATOM(windowClass_), ::GetModuleHandleW(nullptr));
    windowClass_ = 0;
    largeIcon_.reset();
    smallIcon_.reset();
}

const skin::TdxSkinInfo* FormView::Skin() const
{
    return skinController_ ? skin::CurrentSkinInfo(skinController_->SkinName) : nullptr;
}

Look FormView::CurrentLook() const { return {Skin(), highContrast_ && highContrast_->On()}; }

void FormView::Restyle()
{
    background_ = GdiObject(::CreateSolidBrush(ResolveColor(ContentColor(CurrentLook(), form_.Color))));
    if (frame_) frame_->SetHighContrast(highContrast_->On());
    // The frame and every control at once, in the new colours.
    ::RedrawWindow(window_, nullptr, nullptr, RDW_FRAME | RDW_INVALIDATE | RDW_ALLCHILDREN | RDW_UPDATENOW);
}

void FormView::CreateControls(TWinControl& parent, HWND parentWindow)
{
    const HINSTANCE instance = ::GetModuleHandleW(nullptr);
    // Windowed controls are made in tab order, so the window order matches it;
    // labels before them. Pictures are drawn by their parent.
    std::vector<TControl*> order;
    for (TControl* child : parent.Controls()) {
        if (!child->IsWindowed() && dynamic_cast<TLabel*>(child)) order.push_back(child);
    }
    for (TControl* child : parent.TabList()) order.push_back(child);
    for (TControl* child : order) {
        const TRect r = child->Bounds();
        const wchar_t* windowClass = L"STATIC";
        DWORD style = WS_CHILD | WS_VISIBLE;
        DWORD exStyle = 0;
        if (dynamic_cast<TLabel*>(child)) {
            // No SS_NOTIFY: the mouse goes through to the parent, which sees
            // the press and the release of a click.
            style |= SS_OWNERDRAW;
        } else if (dynamic_cast<TcxButton*>(child)) {
            windowClass = L"BUTTON";
            style |= BS_PUSHBUTTON;
        } else if (dynamic_cast<TcxRadioButton*>(child)) {
            windowClass = L"BUTTON";
            style |= BS_RADIOBUTTON;
        } else if (dynamic_cast<TPanel*>(child)) {
            windowClass = kPanelClass;
            style |= WS_CLIPCHILDREN;
            exStyle |= WS_EX_CONTROLPARENT;
        }
        if (child->TabStop()) style |= WS_TABSTOP;
        HWND window = ::CreateWindowExW(exStyle, windowClass, WideText(child->Caption()).c_str(), style, r.Left, r.Top,
                                        r.Width, r.Height, parentWindow, nullptr, instance, this);
        if (!window) throw EOSError("Steuerelement " + child->Name() + " konnte nicht erstellt werden");
        if (windowClass != kPanelClass) MakeFrameless(window);
        // In views_ before the control gets its font: should anything below
        // fail, Release destroys the control before the font.
        ControlView& view = *views_.emplace_back(std::make_unique<ControlView>(*child, window));
        view.SetFont(FALSE);   // created hidden or before its parent shows: nothing to redraw yet
        child->SetPeer(&view);
        view.StateChanged();
        if (auto* container = dynamic_cast<TWinControl*>(child)) CreateControls(*container, window);
    }
    // Pictures have no window of their own: their parent draws them.
    for (TControl* child : parent.Controls()) {
        if (dynamic_cast<TImage*>(child) && !child->Picture.empty()) {
            pictures_.emplace_back(child, std::make_unique<Picture>(child->Picture));
        }
    }
}

FormView::ControlView* FormView::ViewOf(HWND window) const
{
    for (const auto& view : views_) {
        if (view->window == window) return view.get();
    }
    return nullptr;
}

FormView::ControlView* FormView::ViewOf(const TControl* control) const
{
    for (const auto& view : views_) {
        if (&view->control == control) return view.get();
    }
    return nullptr;
}

void FormView::Show()
{
    ::ShowWindow(window_, SW_SHOWNORMAL);
    ::UpdateWindow(window_);
    Focus(form_.ActiveControl());
}

void FormView::Focus(TControl* control)
{
    if (ControlView* view = ViewOf(control)) {
        form_.SetActiveControl(control);
        ::SetFocus(view->window);
    }
}

void FormView::Activated(WPARAM state)
{
    // As the dialog manager does: the focused control is remembered when
    // another window takes the activation, and gets the focus back with it.
    if (LOWORD(state) == WA_INACTIVE) {
        if (ControlView* focused = ViewOf(::GetFocus())) form_.SetActiveControl(&focused->control);
    } else if (!HIWORD(state)) {
        Focus(form_.ActiveControl());
    }
}

bool FormView::PreTranslateMessage(const MSG& message)
{
    if (message.hwnd != window_ && !::IsChild(window_, message.hwnd)) return false;
    // Whatever moved the focus (a click, the system), the form knows where it is.
    if (ControlView* focused = ViewOf(::GetFocus())) form_.SetActiveControl(&focused->control);
    if (message.message != WM_KEYDOWN) return false;
    switch (message.wParam) {
    case VK_TAB:
        form_.SelectNext(::GetKeyState(VK_SHIFT) >= 0, true);
        Focus(form_.ActiveControl());
        return true;
    case VK_LEFT:
    case VK_UP:
    case VK_RIGHT:
    case VK_DOWN:
        form_.SelectNext(message.wParam == VK_RIGHT || message.wParam == VK_DOWN, false);
        Focus(form_.ActiveControl());
        return true;
    case VK_RETURN:
        // No default button: Enter acts on the push button that has the focus,
        // and on nothing when the focus is elsewhere.
        if (ControlView* focused = ViewOf(::GetFocus())) {
            if (auto* button = dynamic_cast<TcxButton*>(&focused->control)) {
                application_.Guard([button] { button->Click(); });
            }
        }
        return true;
    case VK_ESCAPE:
        return true;   // no cancel button
    default:
        return false;
    }
}

void FormView::Paint(HWND window, TWinControl* container)
{
    PAINTSTRUCT paint;
    HDC dc = ::BeginPaint(window, &paint);
    {
        BufferedDc buffer(paintBuffer_, dc, paint.rcPaint);
        ::FillRect(buffer.Dc(), &paint.rcPaint, static_cast<HBRUSH>(background_.get()));
        if (container) PaintPictures(*container, buffer.Dc());
    }
    ::EndPaint(window, &paint);
}

void FormView::PaintPictures(TWinControl& container, HDC dc)
{
    for (const auto& [control, picture] : pictures_) {
        if (control->Parent() != &container) continue;
        const TRect r = control->Bounds();
        int left = r.Left;
        int top = r.Top;
        if (control->Center) {
            left += (r.Width - picture->Width()) / 2;
            top += (r.Height - picture->Height()) / 2;
        }
        picture->Draw(dc, left, top);
    }
}

void FormView::DrawLabel(const DRAWITEMSTRUCT& item)
{
    ControlView* view = ViewOf(item.hwndItem);
    if (!view) return;
    const TControl& label = view->control;
    BufferedDc buffer(paintBuffer_, item.hDC, item.rcItem);
    const HDC dc = buffer.Dc();
    RECT area = item.rcItem;
    const LabelRole role = RoleOf(dynamic_cast<const TvantrelLinkLabel*>(&label) != nullptr, label.Transparent);
    const LabelColors colors = LabelStyle(CurrentLook(), role, {label.Transparent, label.Color, label.Font().Color});
    GdiObject fill(colors.transparent ? nullptr : ::CreateSolidBrush(ResolveColor(colors.fill)));
    ::FillRect(dc, &area, fill ? static_cast<HBRUSH>(fill.get()) : static_cast<HBRUSH>(background_.get()));
    HGDIOBJ previous = ::SelectObject(dc, view->font.get());
    ::SetBkMode(dc, TRANSPARENT);
    ::SetTextColor(dc, ResolveColor(colors.text));
    const std::wstring text = WideText(label.Caption());
    UINT format = DT_NOPREFIX | (label.WordWrap ? DT_WORDBREAK : 0);
    format |= label.Alignment == TAlignment::taCenter       ? DT_CENTER
              : label.Alignment == TAlignment::taRightJustify ? DT_RIGHT
                                                              : DT_LEFT;
    if (label.Layout != TTextLayout::tlTop) {
        RECT measured = area;
        ::DrawTextW(dc, text.c_str(), -1, &measured, format | DT_CALCRECT);
        const int spare = (area.bottom - area.top) - (measured.bottom - measured.top);
        area.top += label.Layout == TTextLayout::tlCenter ? spare / 2 : spare;
    }
    ::DrawTextW(dc, text.c_str(), -1, &area, format);
    ::SelectObject(dc, previous);
}

LRESULT FormView::CustomDraw(const NMCUSTOMDRAW& draw)
{
    ControlView* view = ViewOf(draw.hdr.hwndFrom);
    // The whole control is drawn at the first stage the control reports, and
    // again if it asks for a later one: each draw is buffered, so never seen half done.
    if (!view || (draw.dwDrawStage != CDDS_PREERASE && draw.dwDrawStage != CDDS_PREPAINT)) return CDRF_DODEFAULT;
    ButtonPaint button;
    button.dc = draw.hdc;
    ::GetClientRect(draw.hdr.hwndFrom, &button.rect);
    button.flags.disabled = (draw.uItemState & CDIS_DISABLED) || !::IsWindowEnabled(draw.hdr.hwndFrom);
    button.flags.pressed = draw.uItemState & CDIS_SELECTED;
    button.flags.hot = draw.uItemState & CDIS_HOT;
    // The focus is always marked, whether or not the keyboard was used.
    button.flags.focused = (draw.uItemState & CDIS_FOCUS) || ::GetFocus() == draw.hdr.hwndFrom;
    button.font = static_cast<HFONT>(view->font.get());
    button.text = WideText(view->control.Caption());
    const Look look = CurrentLook();
    if (auto* radio = dynamic_cast<const TcxRadioButton*>(&view->control)) {
        button.checked = radio->Checked();
        button.background = ResolveColor(ContentColor(look, form_.Color));
        PaintRadioButton(look, paintBuffer_, button);
    } else {
        PaintPushButton(look, paintBuffer_, button);
    }
    return CDRF_SKIPDEFAULT;
}

TControl* FormView::ChildAt(TWinControl& container, POINT point) const
{
    // Labels and pictures, drawn by their parent: the one drawn last is on top.
    const auto& children = container.Controls();
    for (auto it = children.rbegin(); it != children.rend(); ++it) {
        TControl* child = *it;
        const TRect r = child->Bounds();
        if (!child->IsWindowed() && point.x >= r.Left && point.x < r.Right() && point.y >= r.Top && point.y < r.Bottom()) {
            return child;
        }
    }
    return nullptr;
}

bool FormView::TrackClick(HWND window, TWinControl* container, UINT message, LPARAM lParam)
{
    if (!container) return false;
    const POINT point = {static_cast<short>(LOWORD(lParam)), static_cast<short>(HIWORD(lParam))};
    TControl* under = ChildAt(*container, point);
    if (message == WM_LBUTTONDOWN) {
        if (!under || !under->OnClick) return false;
        pressWindow_ = window;
        pressed_ = under;
        ::SetCapture(window);
        return true;
    }
    if (window != pressWindow_ || !pressed_) return false;
    TControl* pressed = pressed_;
    pressed_ = nullptr;
    pressWindow_ = nullptr;
    ::ReleaseCapture();
    if (under == pressed) application_.Guard([pressed] { pressed->Click(); });
    return true;
}

LRESULT CALLBACK FormView::WindowProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam)
{
    if (message == WM_NCCREATE) {
        auto* create = reinterpret_cast<CREATESTRUCTW*>(lParam);
        ::SetWindowLongPtrW(window, GWLP_USERDATA, reinterpret_cast<LONG_PTR>(create->lpCreateParams));
    }
    auto* self = reinterpret_cast<FormView*>(::GetWindowLongPtrW(window, GWLP_USERDATA));
    return self ? self->Handle(window, message, wParam, lParam) : ::DefWindowProcW(window, message, wParam, lParam);
}

LRESULT FormView::Handle(HWND window, UINT message, WPARAM wParam, LPARAM lParam)
{
    TWinControl* container = window == window_ ? static_cast<TWinControl*>(&form_) : nullptr;
    if (!container) {
        if (ControlView* view = ViewOf(window)) container = dynamic_cast<TWinControl*>(&view->control);
    }
    if (window == window_ && highContrast_ && highContrast_->Update(message, wParam)) Restyle();
    if (window == window_ && frame_) {
        if (const skin::TdxSkinInfo* skin = Skin()) {
            if (auto handled = frame_->Handle(*skin, message, wParam, lParam)) return *handled;
        }
    }
    switch (message) {
    case WM_CLOSE:
        application_.Guard([this] { form_.Close(); });
        return 0;
    case WM_QUERYENDSESSION:
        // Nothing is left unsaved: the window agrees to end the session, also
        // the one its own log-off asks for.
        return TRUE;
    case WM_ACTIVATE:
        if (window != window_) break;
        Activated(wParam);
        return 0;
    case WM_SYSCOMMAND:
        // A fixed dialog frame: it is never sized, minimised or maximised.
        switch (wParam & 0xFFF0) {
        case SC_SIZE:
        case SC_MINIMIZE:
        case SC_MAXIMIZE:
            if (window == window_) return 0;
            break;
        default:
            break;
        }
        break;
    case WM_NCPAINT:
        if (window != window_) return 0;   // a panel: no border
        break;
    case WM_ERASEBKGND:
        return 1;   // painted with the rest in WM_PAINT, in one go
    case WM_PAINT:
        Paint(window, container);
        return 0;
    case WM_CTLCOLORSTATIC:
    case WM_CTLCOLORBTN:
        ::SetBkMode(reinterpret_cast<HDC>(wParam), TRANSPARENT);
        return reinterpret_cast<LRESULT>(background_.get());
    case WM_DRAWITEM:
        DrawLabel(*reinterpret_cast<const DRAWITEMSTRUCT*>(lParam));
        return TRUE;
    case WM_NOTIFY: {
        const auto* header = reinterpret_cast<const NMHDR*>(lParam);
        if (header->code == NM_CUSTOMDRAW) return CustomDraw(*reinterpret_cast<const NMCUSTOMDRAW*>(lParam));
        break;
    }
    case WM_COMMAND: {
        ControlView* view = ViewOf(reinterpret_cast<HWND>(lParam));
        if (!view || HIWORD(wParam) != BN_CLICKED) break;
        TControl* control = &view->control;
        application_.Guard([this, control] {
            if (auto* radio = dynamic_cast<TcxRadioButton*>(control)) {
                radio->SetChecked(true);
                form_.SetActiveControl(radio);
            }
            control->Click();
        });
        return 0;
    }
    case WM_LBUTTONDOWN:
    case WM_LBUTTONUP:
        if (TrackClick(window, container, message, lParam)) return 0;
        break;
    case WM_CAPTURECHANGED:
        if (window == pressWindow_) {
            pressed_ = nullptr;
            pressWindow_ = nullptr;
        }
        break;
    case WM_SETCURSOR: {
        // The hand over a label or picture whose cursor asks for it.
        const auto under = reinterpret_cast<HWND>(wParam);
        if (under != window || !container || LOWORD(lParam) != HTCLIENT) break;
        POINT point;
        ::GetCursorPos(&point);
        ::ScreenToClient(window, &point);
        const TControl* control = ChildAt(*container, point);
        if (control && control->Cursor == crHandPoint) {
            ::SetCursor(::LoadCursorW(nullptr, IDC_HAND));
            return TRUE;
        }
        break;
    }
    default:
        break;
    }
    return ::DefWindowProcW(window, message, wParam, lParam);
}

}  // namespace pelvane::ui::win32
