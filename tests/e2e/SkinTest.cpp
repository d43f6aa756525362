// The window as the skin draws it, read back from the screen: the white
// content, the frame and caption, the buttons and radio buttons in each state
// the mouse and keyboard reach, and what the frame keeps of the system's.
#include <algorithm>
#include <cstdlib>
#include <initializer_list>
#include <memory>

#include "tests/e2e/E2E.h"

namespace pelvane::e2e {
namespace {

constexpr COLORREF kWhite = RGB(255, 255, 255);
constexpr COLORREF kText = RGB(59, 59, 59);
constexpr COLORREF kAccent = RGB(0, 114, 198);
constexpr COLORREF kSelection = RGB(205, 230, 247);
constexpr COLORREF kGreys[] = {RGB(184, 184, 184), RGB(171, 171, 171), RGB(155, 155, 155)};

bool IsPaletteGrey(COLORREF color) { return std::find(std::begin(kGreys), std::end(kGreys), color) != std::end(kGreys); }

std::string Hex(COLORREF color)
{
    char text[16];
    std::snprintf(text, sizeof(text), "%d,%d,%d", GetRValue(color), GetGValue(color), GetBValue(color));
    return text;
}

RECT ScreenRectOf(HWND window)
{
    RECT rect;
    ::GetWindowRect(window, &rect);
    return rect;
}

POINT Centre(const RECT& rect) { return {(rect.left + rect.right) / 2, (rect.top + rect.bottom) / 2}; }

RECT Inset(RECT rect, LONG by)
{
    ::InflateRect(&rect, -by, -by);
    return rect;
}

// The frame on the screen: the window, its client area, the caption band and
// the close box at its right end.
struct Frame {
    RECT window, client, caption, closeBox;
};

Frame FrameOf(HWND window)
{
    Frame frame;
    frame.window = ScreenRectOf(window);
    ::GetClientRect(window, &frame.client);
    ::MapWindowPoints(window, nullptr, reinterpret_cast<POINT*>(&frame.client), 2);
    const LONG border = frame.client.left - frame.window.left;
    frame.caption = {frame.window.left + border, frame.window.top + border, frame.window.right - border, frame.client.top};
    const LONG height = frame.caption.bottom - frame.caption.top;
    frame.closeBox = {frame.caption.right - height, frame.caption.top, frame.caption.right, frame.caption.bottom};
    return frame;
}

// Whether Pelvane.exe carries the application icon its window class loads.
bool HasApplicationIcon()
{
    HMODULE exe = ::LoadLibraryExW(PelvaneExe().c_str(), nullptr, LOAD_LIBRARY_AS_DATAFILE);
    if (!exe) return false;
    const bool found = ::FindResourceW(exe, L"MAINICON", MAKEINTRESOURCEW(14)) != nullptr;   // RT_GROUP_ICON
    ::FreeLibrary(exe);
    return found;
}

// The pointer out of the way, so nothing is hot.
void ParkPointer(const App& app) { app.MouseTo({2, 2}); }

constexpr COLORREF kBand = RGB(0, 128, 255);

// The lines of text on the band, top to bottom: each run of rows holding a
// pixel other than the band's colour, with the columns those pixels span.
std::vector<RECT> TextLines(const ScreenImage& screen, const RECT& band, COLORREF fill = kBand)
{
    std::vector<RECT> lines;
    bool inLine = false;
    for (LONG y = band.top; y < band.bottom; ++y) {
        LONG left = band.right, right = band.left;
        for (LONG x = band.left; x < band.right; ++x) {
            if (screen.At(x, y) == fill) continue;
            left = std::min(left, x);
            right = std::max(right, x + 1);
        }
        if (left >= right) {
            inLine = false;
            continue;
        }
        if (!inLine) lines.push_back({left, y, right, y + 1});
        RECT& line = lines.back();
        line = {std::min(line.left, left), line.top, std::max(line.right, right), y + 1};
        inLine = true;
    }
    return lines;
}

// The advance of each line of a control's text in the font Pelvane gave it.
std::vector<LONG> LineWidths(const App& app, const Control& control)
{
    const auto fonts = app.Fonts();
    if (!fonts.contains(control.window)) return {};
    const App::Font& f = fonts.at(control.window);
    HFONT font = ::CreateFontW(f.height, 0, 0, 0, f.weight, f.italic, f.underline, FALSE, static_cast<BYTE>(f.charset),
                               OUT_DEFAULT_PRECIS, CLIP_DEFAULT_PRECIS, DEFAULT_QUALITY, DEFAULT_PITCH, f.face.c_str());
    HDC screen = ::GetDC(nullptr);
    HGDIOBJ previous = ::SelectObject(screen, font);
    std::vector<LONG> widths;
    for (std::size_t start = 0; start <= control.text.size();) {
        std::size_t end = control.text.find(L"\r\n", start);
        if (end == std::wstring::npos) end = control.text.size();
        SIZE size = {};
        ::GetTextExtentPoint32W(screen, control.text.c_str() + start, static_cast<int>(end - start), &size);
        widths.push_back(size.cx);
        start = end + 2;
    }
    ::SelectObject(screen, previous);
    ::ReleaseDC(nullptr, screen);
    ::DeleteObject(font);
    return widths;
}

// The band's two lines of text on its fill, centred both ways.
void ExpectTwoCentredLines(const App& app, const Control& control, const ScreenImage& screen, COLORREF fill)
{
    const RECT band = ScreenRectOf(control.window);
    const auto lines = TextLines(screen, band, fill);
    ASSERT_EQ(lines.size(), 2u) << "two lines of text";
    // Each line starts where the system's centring of its advance puts it.
    const auto widths = LineWidths(app, control);
    ASSERT_EQ(widths.size(), 2u);
    for (std::size_t i = 0; i < lines.size(); ++i) {
        const LONG start = band.left + (band.right - band.left - widths[i]) / 2;
        EXPECT_LE(std::abs(lines[i].left - start), 2) << "line " << i + 1 << " starts at " << lines[i].left - band.left
                                                      << ", centred at " << start - band.left;
    }
    EXPECT_LE(std::abs((lines.front().top - band.top) - (band.bottom - lines.back().bottom)), 3)
        << "text from " << lines.front().top - band.top << " to " << lines.back().bottom - band.top << " of "
        << band.bottom - band.top;
}

// Three places of the content where nothing is drawn, in the background colour.
void ExpectEmptyPlaces(const ScreenImage& screen, const RECT& c, COLORREF background)
{
    const POINT empty[] = {{c.left + 4, c.top + 4}, {c.right - 5, c.top + 130}, {c.left + 4, c.bottom - 5}};
    for (const POINT& p : empty) {
        EXPECT_EQ(Hex(screen.At(p.x, p.y)), Hex(background)) << p.x - c.left << "," << p.y - c.top;
    }
}

// What the skin shows in either language.
void ExpectSkinnedWindow(const App& app, const std::wstring& apply, const std::wstring& cancel, const std::wstring& shot)
{
    ParkPointer(app);
    const ScreenImage screen = ScreenImage::Capture();
    screen.Save(shot);
    const Frame frame = FrameOf(app.Window());

    // The content and the panel show white where nothing is drawn on them.
    ExpectEmptyPlaces(screen, frame.client, kWhite);
    for (const Control& control : app.Controls()) {
        if (control.className != L"TPanel") continue;
        const RECT panel = ScreenRectOf(control.window);
        EXPECT_EQ(Hex(screen.At(panel.left + 4, panel.top + 4)), Hex(kWhite)) << "the panel";
        EXPECT_EQ(Hex(screen.At(panel.right - 5, panel.bottom - 5)), Hex(kWhite)) << "the panel";
    }

    // A grey border all round, a white caption bar with the caption in the text colour.
    const POINT middle = Centre(frame.window);
    const POINT edges[] = {{frame.window.left, middle.y}, {frame.window.right - 1, middle.y},
                           {middle.x, frame.window.top}, {middle.x, frame.window.bottom - 1}};
    for (const POINT& p : edges) EXPECT_TRUE(IsPaletteGrey(screen.At(p.x, p.y))) << Hex(screen.At(p.x, p.y));
    EXPECT_EQ(Hex(screen.At(middle.x, (frame.caption.top + frame.caption.bottom) / 2)), Hex(kWhite)) << "caption bar";
    const RECT captionText = {frame.caption.left, frame.caption.top, frame.caption.left + 100, frame.caption.bottom};
    EXPECT_GE(screen.Count(captionText, kText), 5) << "the caption's text";
    EXPECT_GE(screen.Count(frame.closeBox, kText), 4) << "the close box's cross";
    if (HasApplicationIcon()) {
        const LONG size = ::GetSystemMetrics(SM_CXSMICON);
        const LONG top = (frame.caption.top + frame.caption.bottom - size) / 2;
        const RECT icon = {frame.caption.left + 6, top, frame.caption.left + 6 + size, top + size};
        EXPECT_LT(screen.Count(icon, kWhite), size * size) << "the window's icon at the caption's left";
    }
    const COLORREF systemCaption = ::GetSysColor(COLOR_ACTIVECAPTION);
    if (systemCaption != kWhite) {
        EXPECT_EQ(screen.Count(frame.caption, systemCaption), 0) << "no system caption";
    }

    // The buttons' captions in the text colour; the focused "Apply" marked in the accent.
    const RECT applyRect = ScreenRectOf(app.Find(apply).window);
    const RECT cancelRect = ScreenRectOf(app.Find(cancel).window);
    EXPECT_GE(screen.Count(applyRect, kText), 10);
    EXPECT_GE(screen.Count(cancelRect, kText), 10);
    EXPECT_GE(screen.Count(applyRect, kAccent), 20) << "the focus cue";
    EXPECT_EQ(screen.Count(cancelRect, kAccent), 0);
    EXPECT_TRUE(IsPaletteGrey(screen.At(cancelRect.left, Centre(cancelRect).y)));
    EXPECT_EQ(Hex(screen.At(cancelRect.left + 4, cancelRect.top + 4)), Hex(kWhite));

    // The labels keep their layout's colours: the blue band with its light text,
    // two lines centred both ways.
    for (const Control& control : app.Controls()) {
        if (control.text.find(L"\r\n") == std::wstring::npos) continue;
        const RECT band = ScreenRectOf(control.window);
        EXPECT_EQ(Hex(screen.At(band.left + 3, band.top + 3)), Hex(kBand));
        EXPECT_GE(screen.Count(band, RGB(233, 233, 233)), 10);
        ExpectTwoCentredLines(app, control, screen, kBand);
    }
}

class Skin : public E2E {};

TEST_F(Skin, WhiteContentGreyFrameWhiteCaptionAndButtonsInThePalette)
{
    App app;
    ASSERT_TRUE(app.Window());
    ExpectSkinnedWindow(app, L"Apply", L"Cancel", L"pelvane-skin-english.png");
}

// The calls of DwmSetWindowAttribute that a message sent to the window makes,
// each as "window attribute value size", recorded inside Pelvane's process.
std::vector<std::string> DwmCallsOn(const App& app, UINT message)
{
    std::vector<std::string> calls;
    if (!RunProbe(app, "DwmRecordHook", L"PelvaneDwmRecord", L"C:\\pelvane-dwm.txt")) return calls;
    ::SendMessageTimeoutW(app.Window(), message, 0, 0, SMTO_ABORTIFHUNG, 5000, nullptr);
    const std::string text = ReadFileBytes(L"C:\\pelvane-dwm.txt").value_or("");
    for (std::size_t start = 0, end; (end = text.find('\n', start)) != std::string::npos; start = end + 1) {
        calls.push_back(text.substr(start, end - start));
    }
    return calls;
}

// Composition switched on while the window is open (Vista and 7 do that):
// the frame asks again for no frame of the DWM's own and for square corners,
// and stays the skin's.
TEST_F(Skin, CompositionSwitchedOnAsksAgainForTheSkinsFrame)
{
    App app;
    ASSERT_TRUE(app.Window());
    char window[32];
    std::snprintf(window, sizeof(window), "%p", static_cast<void*>(app.Window()));
    EXPECT_EQ(DwmCallsOn(app, WM_DWMCOMPOSITIONCHANGED),
              (std::vector<std::string>{std::string(window) + " 2 1 4", std::string(window) + " 33 1 4"}))
        << "DWMWA_NCRENDERING_POLICY: DWMNCRP_DISABLED; DWMWA_WINDOW_CORNER_PREFERENCE: DWMWCP_DONOTROUND";
    ::Sleep(200);   // the frame is painted again
    ExpectSkinnedWindow(app, L"Apply", L"Cancel", L"pelvane-skin-composition.png");
}

TEST_F(Skin, AButtonInEachStateTheMouseAndTheSystemReach)
{
    App app;
    ASSERT_TRUE(app.Window());
    const HWND cancel = app.Find(L"Cancel").window;
    const HWND apply = app.Find(L"Apply").window;
    const RECT rect = ScreenRectOf(cancel);
    const RECT inner = Inset(rect, 3);

    ParkPointer(app);
    EXPECT_EQ(ScreenImage::Capture().Count(rect, kAccent), 0) << "normal";

    app.MouseTo(Centre(rect));
    ScreenImage screen = ScreenImage::Capture();
    screen.Save(L"pelvane-button-hot.png");
    EXPECT_GE(screen.Count(rect, kAccent), rect.right - rect.left) << "hot: the accent border";
    EXPECT_EQ(screen.Count(inner, kSelection), 0);

    app.MouseButton(Centre(rect), true);
    screen = ScreenImage::Capture();
    screen.Save(L"pelvane-button-pressed.png");
    const LONG area = (inner.right - inner.left) * (inner.bottom - inner.top);
    EXPECT_GE(screen.Count(inner, kSelection), area / 2) << "pressed: light blue";
    EXPECT_GE(screen.Count(rect, kText), 10);
    // Dragged off and released elsewhere: no click, and the focus stays on it.
    const POINT away = {rect.left - 20, Centre(rect).y};
    app.MouseTo(away);
    app.MouseButton(away, false);
    EXPECT_FALSE(app.WaitForExit(300)) << "a press released off the button is no click";
    EXPECT_EQ(app.Focused(), cancel);
    ParkPointer(app);
    screen = ScreenImage::Capture();
    screen.Save(L"pelvane-button-focused.png");
    EXPECT_GE(screen.Count(rect, kAccent), 20) << "focused: the cue";
    EXPECT_EQ(screen.Count(inner, kSelection), 0);
    EXPECT_EQ(screen.Count(ScreenRectOf(apply), kAccent), 0) << "the cue went with the focus";

    ::EnableWindow(cancel, FALSE);
    ::Sleep(300);
    screen = ScreenImage::Capture();
    screen.Save(L"pelvane-button-disabled.png");
    EXPECT_EQ(screen.Count(rect, kText), 0) << "disabled: a lighter caption";
    EXPECT_EQ(screen.Count(rect, kAccent), 0) << "disabled: no cue";
    EXPECT_LT(screen.Count(inner, kWhite), (inner.right - inner.left) * (inner.bottom - inner.top)) << "a caption";
    ::EnableWindow(cancel, TRUE);
    ::Sleep(200);
    app.Click(cancel);
    ASSERT_TRUE(app.WaitForExit());
    EXPECT_EQ(app.ExitCode(), 0u);
}

TEST_F(Skin, ControlsStayRealButtonsAndRadioButtonsWithTheirChecks)
{
    App app;
    ASSERT_TRUE(app.Window());
    for (const Control& control : app.Controls()) {
        SCOPED_TRACE(Narrow(control.text));
        if (control.className == L"Button") {
            const LONG type = control.style & BS_TYPEMASK;
            const bool radio = control.text.find(L"Arrow") != std::wstring::npos;
            EXPECT_EQ(type, radio ? BS_RADIOBUTTON : BS_PUSHBUTTON);
        } else {
            EXPECT_TRUE(control.className == L"Static" || control.className == L"TPanel");
        }
    }
    const HWND arrow = app.Find(L"Arrow").window;
    const HWND small = app.Find(L"Small Arrow").window;
    const HWND none = app.Find(L"No Arrow").window;
    // The circle's middle: the mark of a checked one.
    const auto mark = [](const ScreenImage& screen, HWND radio) {
        const RECT r = ScreenRectOf(radio);
        return screen.At(r.left + 6, (r.top + r.bottom) / 2);
    };
    ParkPointer(app);
    ScreenImage screen = ScreenImage::Capture();
    const COLORREF checked = mark(screen, arrow);
    const COLORREF unchecked = mark(screen, small);
    EXPECT_NE(Hex(checked), Hex(unchecked)) << "a visible mark";
    EXPECT_EQ(Hex(mark(screen, none)), Hex(unchecked));
    EXPECT_GE(screen.Count(ScreenRectOf(arrow), kText), 5) << "the caption in the text colour";
    EXPECT_EQ(screen.Count(ScreenRectOf(none), kAccent), 0);

    app.MouseTo(Centre(ScreenRectOf(none)));
    EXPECT_GT(ScreenImage::Capture().Count(ScreenRectOf(none), kAccent), 0) << "hot";

    app.Click(small);
    ParkPointer(app);
    screen = ScreenImage::Capture();
    screen.Save(L"pelvane-radio-small-arrow.png");
    EXPECT_EQ(Hex(mark(screen, small)), Hex(checked));
    EXPECT_EQ(Hex(mark(screen, arrow)), Hex(unchecked));
    EXPECT_EQ(::SendMessageW(small, BM_GETCHECK, 0, 0), BST_CHECKED);
    EXPECT_EQ(::SendMessageW(arrow, BM_GETCHECK, 0, 0), BST_UNCHECKED);
    EXPECT_EQ(::SendMessageW(none, BM_GETCHECK, 0, 0), BST_UNCHECKED);
    EXPECT_EQ(app.Focused(), small);
    EXPECT_GT(screen.Count(ScreenRectOf(small), kAccent), 0) << "the focus cue";
    EXPECT_EQ(screen.Count(ScreenRectOf(arrow), kAccent), 0);
}

// Another window of this driver takes the activation.
class OtherWindow {
public:
    OtherWindow()
    {
        window_ = ::CreateWindowExW(0, L"STATIC", L"other", WS_OVERLAPPEDWINDOW, 10, 10, 200, 100, nullptr, nullptr,
                                    nullptr, nullptr);
    }
    ~OtherWindow()
    {
        if (window_) ::DestroyWindow(window_);
    }
    OtherWindow(const OtherWindow&) = delete;
    OtherWindow& operator=(const OtherWindow&) = delete;
    void Activate() const
    {
        ::ShowWindow(window_, SW_SHOW);
        ::SetForegroundWindow(window_);
        for (int i = 0; i < 10; ++i) {
            MSG message;
            while (::PeekMessageW(&message, nullptr, 0, 0, PM_REMOVE)) ::DispatchMessageW(&message);
            ::Sleep(30);
        }
    }
    HWND Window() const { return window_; }

private:
    HWND window_ = nullptr;
};

class Focus : public E2E {};

TEST_F(Focus, ComesBackToTheControlThatHadItWhenTheWindowIsActivatedAgain)
{
    App app;
    ASSERT_TRUE(app.Window());
    const HWND apply = app.Find(L"Apply").window;
    const HWND cancel = app.Find(L"Cancel").window;
    ASSERT_EQ(app.Focused(), apply);
    OtherWindow other;
    for (HWND expected : {apply, cancel}) {
        if (expected == cancel) app.Key(VK_TAB);
        ASSERT_EQ(app.WaitForFocus(expected), expected);
        other.Activate();
        ASSERT_EQ(::GetForegroundWindow(), other.Window());
        ::SetForegroundWindow(app.Window());
        EXPECT_TRUE(WaitUntil([&] { return ::GetForegroundWindow() == app.Window(); }));
        EXPECT_EQ(app.WaitForFocus(expected), expected);
        ParkPointer(app);
        EXPECT_GE(ScreenImage::Capture().Count(ScreenRectOf(expected), kAccent), 20) << "and it is marked";
    }
    Screenshot(L"pelvane-focus-back.png");
    app.Key(VK_RETURN);
    ASSERT_TRUE(app.WaitForExit()) << "Enter pressed the focused \"Cancel\"";
    EXPECT_EQ(app.ExitCode(), 0u);
}

TEST_F(Focus, AfterAnErrorBoxFocusIsBackOnApplyAndEnterActsOnlyOnAFocusedButton)
{
    MakeReadOnlyIconFile();
    App app;
    ASSERT_TRUE(app.Window());
    const HWND apply = app.Find(L"Apply").window;
    ASSERT_TRUE(app.Choose(app.Find(L"No Arrow").window));
    app.Click(apply);
    HWND box = app.WaitForDialog(L"Pelvane");
    ASSERT_TRUE(box);
    for (const Control& control : app.DialogControls(box)) {
        if (control.className == L"Button") app.Click(control.window);
    }
    ASSERT_TRUE(App::WaitUntilGone(box));
    EXPECT_EQ(app.WaitForFocus(apply), apply) << "not the window itself";

    // With the focus on the window itself, Enter presses nothing.
    const DWORD own = ::GetCurrentThreadId();
    const DWORD pelvane = ::GetWindowThreadProcessId(app.Window(), nullptr);
    ASSERT_TRUE(::AttachThreadInput(own, pelvane, TRUE));
    ::SetFocus(app.Window());
    ::AttachThreadInput(own, pelvane, FALSE);
    ASSERT_EQ(app.Focused(), app.Window());
    app.Key(VK_RETURN);
    EXPECT_FALSE(app.WaitForDialog(L"Pelvane", 700)) << "Enter re-ran \"Apply\" unseen";
    app.Click(app.Find(L"Cancel").window);
    EXPECT_TRUE(app.WaitForExit());
    ::SetFileAttributesW(IconFile().c_str(), FILE_ATTRIBUTE_NORMAL);
}

class SkinnedFrame : public E2E {};

TEST_F(SkinnedFrame, DraggingTheCaptionMovesTheWindow)
{
    App app;
    ASSERT_TRUE(app.Window());
    const Frame before = FrameOf(app.Window());
    const POINT start = {(before.caption.left + before.caption.right) / 2, (before.caption.top + before.caption.bottom) / 2};
    app.MouseButton(start, true);
    app.MouseTo({start.x + 30, start.y + 20});
    app.MouseTo({start.x + 60, start.y + 40});
    app.MouseButton({start.x + 60, start.y + 40}, false);
    ::Sleep(300);
    const Frame after = FrameOf(app.Window());
    EXPECT_EQ(after.window.left - before.window.left, 60);
    EXPECT_EQ(after.window.top - before.window.top, 40);
    EXPECT_EQ(after.client.right - after.client.left, 537);
    EXPECT_EQ(after.client.bottom - after.client.top, 528);
    ParkPointer(app);
    const ScreenImage screen = ScreenImage::Capture();
    screen.Save(L"pelvane-dragged.png");
    EXPECT_TRUE(IsPaletteGrey(screen.At(after.window.left, Centre(after.window).y))) << "the frame moved with it";
    EXPECT_GE(screen.Count(after.closeBox, kText), 4);
}

TEST_F(SkinnedFrame, AltSpaceAndARightClickOnTheCaptionOpenTheSystemMenu)
{
    App app;
    ASSERT_TRUE(app.Window());
    app.Key(VK_SPACE, false, true);
    HWND menu = app.WaitForClass(L"#32768");
    EXPECT_TRUE(menu) << "Alt+Space";
    Screenshot(L"pelvane-system-menu.png");
    app.Key(VK_ESCAPE);
    app.Key(VK_ESCAPE);
    EXPECT_TRUE(App::WaitUntilGone(menu, 2000));

    const Frame frame = FrameOf(app.Window());
    const POINT caption = {Centre(frame.caption).x, Centre(frame.caption).y};
    app.MouseButton(caption, true, true);
    app.MouseButton(caption, false, true);
    menu = app.WaitForClass(L"#32768");
    ASSERT_TRUE(menu) << "a right click on the caption";
    app.Key('C');   // "Close"
    ASSERT_TRUE(app.WaitForExit());
    EXPECT_EQ(app.ExitCode(), 0u);
}

TEST_F(SkinnedFrame, TheCloseBoxIsHotAndPressedAndClosesOnAClickOnly)
{
    App app;
    ASSERT_TRUE(app.Window());
    const Frame frame = FrameOf(app.Window());
    const POINT centre = Centre(frame.closeBox);
    // A spot of the box's own fill, clear of the cross.
    const POINT fill = {frame.closeBox.left + 2, frame.closeBox.top + 2};
    ParkPointer(app);
    const COLORREF normal = ScreenImage::Capture().At(fill.x, fill.y);
    app.MouseTo(centre);
    ScreenImage screen = ScreenImage::Capture();
    screen.Save(L"pelvane-close-hot.png");
    const COLORREF hot = screen.At(fill.x, fill.y);
    EXPECT_NE(Hex(hot), Hex(normal)) << "hot";
    app.MouseButton(centre, true);
    screen = ScreenImage::Capture();
    screen.Save(L"pelvane-close-pressed.png");
    const COLORREF pressed = screen.At(fill.x, fill.y);
    EXPECT_NE(Hex(pressed), Hex(hot)) << "pressed";
    EXPECT_NE(Hex(pressed), Hex(normal));
    // Released away from it: the window stays.
    const POINT away = Centre(frame.client);
    app.MouseTo(away);
    app.MouseButton(away, false);
    EXPECT_FALSE(app.WaitForExit(500));
    EXPECT_EQ(Hex(ScreenImage::Capture().At(fill.x, fill.y)), Hex(normal));
    app.ClickAt(centre);
    ASSERT_TRUE(app.WaitForExit());
    EXPECT_EQ(app.ExitCode(), 0u);
}

// Whether the caption's text turns to one colour with none of the other left.
bool CaptionTurns(const RECT& text, COLORREF shown, COLORREF gone)
{
    for (int i = 0; i < 40; ++i) {
        const ScreenImage screen = ScreenImage::Capture();
        if (screen.Count(text, shown) >= 5 && screen.Count(text, gone) == 0) return true;
        ::Sleep(50);
    }
    return false;
}

// The caption follows the activation in the skin's colours, never the
// system's; a change to inactive asked of the window itself (as FlashWindow
// asks) goes ahead.
TEST_F(SkinnedFrame, TheCaptionFollowsTheActivationInTheSkinsColours)
{
    constexpr COLORREF kInactiveText = RGB(155, 155, 155);
    App app;
    ASSERT_TRUE(app.Window());
    ParkPointer(app);
    const Frame frame = FrameOf(app.Window());
    const RECT text = {frame.caption.left, frame.caption.top, frame.caption.left + 100, frame.caption.bottom};
    EXPECT_TRUE(CaptionTurns(text, kText, kInactiveText)) << "active";
    {
        OtherWindow other;
        other.Activate();
        ASSERT_EQ(::GetForegroundWindow(), other.Window());
        EXPECT_TRUE(CaptionTurns(text, kInactiveText, kText)) << "inactive";
        const ScreenImage screen = ScreenImage::Capture();
        screen.Save(L"pelvane-caption-inactive.png");
        const COLORREF systemCaption = ::GetSysColor(COLOR_INACTIVECAPTION);
        if (systemCaption != kWhite) {
            EXPECT_EQ(screen.Count(frame.caption, systemCaption), 0) << "no system caption";
        }
        ::SetForegroundWindow(app.Window());
        EXPECT_TRUE(CaptionTurns(text, kText, kInactiveText)) << "active again";
    }
    for (const BOOL active : {FALSE, TRUE}) {
        DWORD_PTR result = 0;
        ASSERT_TRUE(::SendMessageTimeoutW(app.Window(), WM_NCACTIVATE, active, 0, SMTO_ABORTIFHUNG, 5000, &result));
        EXPECT_EQ(result, static_cast<DWORD_PTR>(TRUE)) << active;
        EXPECT_TRUE(active ? CaptionTurns(text, kText, kInactiveText) : CaptionTurns(text, kInactiveText, kText)) << active;
    }
}

class GermanSkin : public E2E {};

TEST_F(GermanSkin, DrawnInTheSameSkinAsEnglish)
{
    App app;
    ASSERT_TRUE(app.Window());
    ASSERT_TRUE(app.FindIf(L"Anwenden")) << "the German window";
    ExpectSkinnedWindow(app, L"Anwenden", L"Abbrechen", L"pelvane-skin-german.png");
}

// ---- The frame while a box or the question of the window is open: drawn
// inactive, its caption's text in the inactive grey, and active again after.
constexpr COLORREF kInactiveText = RGB(155, 155, 155);

// Whether the caption's text, right of the icon, turns to `color` with none of `other` left.
bool CaptionTextTurns(const App& app, COLORREF color, COLORREF other)
{
    for (int i = 0; i < 50; ++i) {
        const Frame frame = FrameOf(app.Window());
        const LONG left = frame.caption.left + 8 + ::GetSystemMetrics(SM_CXSMICON);
        const RECT text = {left, frame.caption.top, left + 80, frame.caption.bottom};
        const ScreenImage screen = ScreenImage::Capture();
        if (screen.Count(text, color) >= 5 && screen.Count(text, other) == 0) return true;
        ::Sleep(100);
    }
    return false;
}

// High contrast: a scheme of the test's own, black and white with a distinct
// highlight, link and caption, and Wine made to report the state (it answers
// "off" always) by the hook library inside Pelvane's process.
constexpr COLORREF kBlack = RGB(0, 0, 0);
constexpr COLORREF kHighlight = RGB(26, 235, 255);
constexpr COLORREF kLink = RGB(255, 255, 0);
constexpr COLORREF kCaption = RGB(0, 0, 160);
constexpr struct {
    int index;
    COLORREF color;
} kScheme[] = {
    {COLOR_WINDOW, kBlack},          {COLOR_WINDOWTEXT, kWhite},      {COLOR_BTNFACE, kBlack},
    {COLOR_BTNTEXT, kWhite},         {COLOR_WINDOWFRAME, kWhite},     {COLOR_ACTIVECAPTION, kCaption},
    {COLOR_CAPTIONTEXT, kWhite},     {COLOR_INACTIVECAPTION, RGB(64, 64, 64)},
    {COLOR_INACTIVECAPTIONTEXT, RGB(192, 192, 192)},                  {COLOR_HIGHLIGHT, kHighlight},
    {COLOR_HIGHLIGHTTEXT, kBlack},   {COLOR_HOTLIGHT, kLink},         {COLOR_GRAYTEXT, RGB(63, 242, 63)},
};
const wchar_t kContrastFlag[] = L"C:\\pelvane-high-contrast";
const wchar_t kContrastReads[] = L"C:\\pelvane-contrast-reads.txt";

// How often Pelvane has asked for the state.
int ContrastReads()
{
    const std::string text = ReadFileBytes(kContrastReads).value_or("");
    return static_cast<int>(std::count(text.begin(), text.end(), '\n'));
}

// Whether a pixel is a mix of two colours, as a smoothed edge of text is.
bool Between(COLORREF pixel, COLORREF a, COLORREF b)
{
    const int channels[3][3] = {{GetRValue(pixel), GetRValue(a), GetRValue(b)},
                                {GetGValue(pixel), GetGValue(a), GetGValue(b)},
                                {GetBValue(pixel), GetBValue(a), GetBValue(b)}};
    // The same share of b in every channel that differs, within rounding.
    double share = -1;
    for (const auto& c : channels) {
        if (std::abs(c[2] - c[1]) < 16) {
            if (std::abs(c[0] - c[1]) > 8) return false;
            continue;
        }
        const double t = static_cast<double>(c[0] - c[1]) / (c[2] - c[1]);
        if (t < -0.05 || t > 1.05 || (share >= 0 && std::abs(t - share) > 0.1)) return false;
        share = t;
    }
    return true;
}

// The pixels of the rectangle that are neither one of these colours nor a
// mix of two of them: empty when there are none, else how many and the first.
std::string OffScheme(const ScreenImage& screen, const RECT& rect, std::initializer_list<COLORREF> colors)
{
    int count = 0;
    std::string first;
    for (LONG y = rect.top; y < rect.bottom; ++y) {
        for (LONG x = rect.left; x < rect.right; ++x) {
            const COLORREF pixel = screen.At(x, y);
            bool mix = false;
            for (const COLORREF a : colors) {
                for (const COLORREF b : colors) mix = mix || pixel == a || (a != b && Between(pixel, a, b));
            }
            if (mix) continue;
            if (count++ == 0) first = Hex(pixel) + " at " + std::to_string(x - rect.left) + "," + std::to_string(y - rect.top);
        }
    }
    return count ? std::to_string(count) + " pixels, first " + first : "";
}

// Until the caption bar, the content and every push button show what is
// expected: the window has been painted again.
bool WaitForLook(const App& app, COLORREF caption, COLORREF content)
{
    for (int i = 0; i < 100; ++i) {
        const ScreenImage screen = ScreenImage::Capture();
        const Frame frame = FrameOf(app.Window());
        const POINT bar = Centre(frame.caption);
        // The close box at rest too, in the caption's colour.
        bool done = screen.At(bar.x, bar.y) == caption && screen.At(frame.client.left + 4, frame.client.top + 4) == content &&
                    screen.At(frame.closeBox.left + 2, frame.closeBox.top + 2) == caption;
        for (const Control& control : app.Controls()) {
            const RECT r = ScreenRectOf(control.window);
            if (control.className == L"Button" && (control.style & BS_TYPEMASK) == BS_PUSHBUTTON &&
                control.window != app.Focused()) {
                done = done && screen.At(r.left + 4, r.top + 4) == content;
            }
        }
        if (done) return true;
        ::Sleep(50);
    }
    return false;
}

TEST_F(Skin, TheCaptionIsInactiveWhileAnErrorBoxOrTheQuestionIsOpen)
{
    MakeReadOnlyIconFile();
    App app;
    ASSERT_TRUE(app.Window());
    ParkPointer(app);
    EXPECT_TRUE(CaptionTextTurns(app, kText, kInactiveText)) << "active at the start";
    ASSERT_TRUE(app.Choose(app.Find(L"No Arrow").window));
    app.Click(app.Find(L"Apply").window);
    const HWND box = app.WaitForDialog(L"Pelvane");
    ASSERT_TRUE(box);
    EXPECT_TRUE(CaptionTextTurns(app, kInactiveText, kText)) << "inactive under the error box";
    Screenshot(L"pelvane-caption-inactive.png");
    for (const Control& control : app.DialogControls(box)) {
        if (control.className == L"Button") app.Click(control.window);
    }
    ASSERT_TRUE(App::WaitUntilGone(box));
    EXPECT_TRUE(CaptionTextTurns(app, kText, kInactiveText)) << "active again once the box is closed";

    ::SetFileAttributesW(IconFile().c_str(), FILE_ATTRIBUTE_NORMAL);
    app.Click(app.Find(L"Apply").window);
    const HWND question = app.WaitForDialog(L"Confirmation");
    ASSERT_TRUE(question);
    EXPECT_TRUE(CaptionTextTurns(app, kInactiveText, kText)) << "inactive under the question";
    ASSERT_TRUE(app.Answer(question, L"No"));
    EXPECT_TRUE(app.WaitForExit());
    AddressesAfter(1);
}

struct Placement {
    RECT window;
    HWND focused;
    HWND checked;
};

Placement PlacementOf(const App& app)
{
    Placement placement = {ScreenRectOf(app.Window()), app.Focused(), nullptr};
    for (const Control& control : app.Controls()) {
        if (::SendMessageW(control.window, BM_GETCHECK, 0, 0) == BST_CHECKED) placement.checked = control.window;
    }
    return placement;
}

// Every element in the scheme's colours, the pictures as they are.
void ExpectHighContrastWindow(const App& app, const std::wstring& shot)
{
    ParkPointer(app);
    const ScreenImage screen = ScreenImage::Capture();
    screen.Save(shot);
    const Frame frame = FrameOf(app.Window());
    ExpectEmptyPlaces(screen, frame.client, kBlack);

    // The frame colour all round, the caption bar with its text and the cross in the caption text colour.
    const POINT middle = Centre(frame.window);
    const POINT edges[] = {{frame.window.left, middle.y}, {frame.window.right - 1, middle.y},
                           {middle.x, frame.window.top}, {middle.x, frame.window.bottom - 1}};
    for (const POINT& p : edges) EXPECT_EQ(Hex(screen.At(p.x, p.y)), Hex(kWhite)) << "the border";
    EXPECT_EQ(Hex(screen.At(middle.x, Centre(frame.caption).y)), Hex(kCaption)) << "caption bar";
    const LONG iconEnd = frame.caption.left + 6 + ::GetSystemMetrics(SM_CXSMICON) + 2;
    const RECT captionText = {iconEnd, frame.caption.top, frame.caption.left + 100, frame.caption.bottom};
    EXPECT_GE(screen.Count(captionText, kWhite), 5) << "the caption's text";
    EXPECT_GE(screen.Count(frame.closeBox, kWhite), 4) << "the close box's cross";
    const RECT bar = {iconEnd, frame.caption.top, frame.caption.right, frame.caption.bottom};
    EXPECT_EQ(OffScheme(screen, bar, {kCaption, kWhite}), "") << "the caption";

    LONG linkTop = 0;
    for (const Control& control : app.Controls()) linkTop = std::max(linkTop, control.className == L"Static" ? control.rect.top : 0L);
    for (const Control& control : app.Controls()) {
        SCOPED_TRACE(Narrow(control.text));
        const RECT r = ScreenRectOf(control.window);
        const LONG type = control.style & BS_TYPEMASK;
        if (control.className == L"Button" && type == BS_PUSHBUTTON) {
            if (control.window == app.Focused()) {
                // The highlight with its text, the focus cue in that text colour.
                EXPECT_GE(screen.Count(Inset(r, 3), kHighlight), (r.right - r.left) * (r.bottom - r.top) / 2);
                EXPECT_GE(screen.Count(Inset(r, 2), kBlack), 10 + 2 * (r.right - r.left)) << "the text and the cue";
                EXPECT_EQ(OffScheme(screen, r, {kHighlight, kBlack, kWhite}), "");
            } else {
                EXPECT_EQ(Hex(screen.At(r.left, Centre(r).y)), Hex(kWhite)) << "the border";
                EXPECT_EQ(Hex(screen.At(r.left + 4, r.top + 4)), Hex(kBlack));
                EXPECT_GE(screen.Count(Inset(r, 1), kWhite), 10) << "the text";
                EXPECT_EQ(OffScheme(screen, r, {kBlack, kWhite}), "");
            }
        } else if (control.className == L"Button" && type == BS_RADIOBUTTON) {
            const bool checked = ::SendMessageW(control.window, BM_GETCHECK, 0, 0) == BST_CHECKED;
            EXPECT_EQ(Hex(screen.At(r.left + 6, Centre(r).y)), Hex(checked ? kWhite : kBlack)) << "the mark";
            EXPECT_GE(screen.Count({r.left + 14, r.top, r.right, r.bottom}, kWhite), 5) << "the caption";
            EXPECT_EQ(OffScheme(screen, r, {kBlack, kWhite, kHighlight}), "");
        } else if (control.className == L"Static" && control.text.find(L"\r\n") != std::wstring::npos) {
            EXPECT_EQ(Hex(screen.At(r.left + 3, r.top + 3)), Hex(kHighlight)) << "the band";
            EXPECT_GE(screen.Count(r, kBlack), 10) << "its text";
            EXPECT_EQ(OffScheme(screen, r, {kHighlight, kBlack}), "");
            ExpectTwoCentredLines(app, control, screen, kHighlight);
        } else if (control.className == L"Static") {
            const COLORREF text = control.rect.top == linkTop ? kLink : kWhite;
            EXPECT_GE(screen.Count(r, text), 5);
            EXPECT_EQ(OffScheme(screen, r, {kBlack, text}), "");
        }
    }
}

class HighContrast : public E2E {
protected:
    void SetUp() override
    {
        E2E::SetUp();
        for (const auto& entry : kScheme) {
            indexes_.push_back(entry.index);
            saved_.push_back(::GetSysColor(entry.index));
        }
        ::DeleteFileW(kContrastFlag);
        ::DeleteFileW(kContrastReads);
    }
    void TearDown() override { SetScheme(false); }

    // The state and the scheme's colours for Pelvanes started from now on;
    // off: the colours the prefix had.
    void SetScheme(bool on) const
    {
        std::vector<COLORREF> colors = saved_;
        if (on) {
            ::CloseHandle(::CreateFileW(kContrastFlag, GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS, 0, nullptr));
            colors.clear();
            for (const auto& entry : kScheme) colors.push_back(entry.color);
        } else {
            ::DeleteFileW(kContrastFlag);
        }
        ::SetSysColors(static_cast<int>(indexes_.size()), indexes_.data(), colors.data());
    }
    // A switch while the window is open, as Windows makes it: the new state
    // and colours, then the notice to the window; until it is painted again.
    void Switch(const App& app, bool on) const
    {
        SetScheme(on);
        // Wine keeps the colours per process: they are set inside Pelvane's too.
        std::string pairs;
        for (const int index : indexes_) {
            const std::int32_t pair[2] = {index, static_cast<std::int32_t>(::GetSysColor(index))};
            pairs.append(reinterpret_cast<const char*>(pair), sizeof(pair));
        }
        HANDLE file = ::CreateFileW(L"C:\\pelvane-scheme.bin", GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS, 0, nullptr);
        DWORD written = 0;
        ::WriteFile(file, pairs.data(), static_cast<DWORD>(pairs.size()), &written, nullptr);
        ::CloseHandle(file);
        EXPECT_TRUE(RunProbe(app, "SchemeHook", L"PelvaneScheme", L"C:\\pelvane-scheme-set.txt"));
        ::SendMessageTimeoutW(app.Window(), WM_SETTINGCHANGE, SPI_SETHIGHCONTRAST, 0, SMTO_ABORTIFHUNG, 5000, nullptr);
        ParkPointer(app);
        EXPECT_TRUE(WaitForLook(app, on ? kCaption : kWhite, on ? kBlack : kWhite)) << "painted again";
    }
    // Pelvane with its question for the state answered by the hook library.
    static std::unique_ptr<App> Start()
    {
        auto hook = reinterpret_cast<HOOKPROC>(reinterpret_cast<void*>(::GetProcAddress(ProbeLibrary(), "HighContrastHook")));
        EXPECT_TRUE(hook);
        ::SetCursorPos(2, 2);   // not where the last test left it, over the close box perhaps
        HHOOK installed = nullptr;
        auto app = std::make_unique<App>(L"", L"", true, [&](DWORD thread) {
            installed = ::SetWindowsHookExW(WH_CBT, hook, ProbeLibrary(), thread);
        });
        if (installed) ::UnhookWindowsHookEx(installed);
        return app;
    }

private:
    std::vector<int> indexes_;
    std::vector<COLORREF> saved_;
};

TEST_F(HighContrast, OnAtStartTheWindowTakesTheSchemeAndReadsTheStateOnlyOnAChange)
{
    SetScheme(true);
    const auto app = Start();
    ASSERT_TRUE(app->Window());
    ASSERT_TRUE(WaitForLook(*app, kCaption, kBlack));
    ExpectHighContrastWindow(*app, L"pelvane-high-contrast-english.png");
    EXPECT_EQ(ContrastReads(), 1) << "read once at start";

    // Painting again, all of it or one hot button, asks nothing.
    ::RedrawWindow(app->Window(), nullptr, nullptr, RDW_FRAME | RDW_INVALIDATE | RDW_ALLCHILDREN | RDW_UPDATENOW);
    const RECT cancel = ScreenRectOf(app->Find(L"Cancel").window);
    app->MouseTo(Centre(cancel));
    for (int i = 0; i < 40 && ScreenImage::Capture().Count(Inset(cancel, 3), kHighlight) == 0; ++i) ::Sleep(50);
    const ScreenImage hot = ScreenImage::Capture();
    hot.Save(L"pelvane-high-contrast-hot.png");
    EXPECT_GE(hot.Count(Inset(cancel, 3), kHighlight), (cancel.right - cancel.left) * (cancel.bottom - cancel.top) / 2)
        << "hot: the highlight";
    EXPECT_GE(hot.Count(cancel, kBlack), 10) << "with its text";
    EXPECT_EQ(ContrastReads(), 1) << "not at each paint";
    ::SendMessageTimeoutW(app->Window(), WM_THEMECHANGED, 0, 0, SMTO_ABORTIFHUNG, 5000, nullptr);
    EXPECT_EQ(ContrastReads(), 2) << "once per change";

    // Inactive: the caption and its close box in the inactive pair.
    {
        OtherWindow other;
        other.Activate();
        ParkPointer(*app);
        EXPECT_TRUE(WaitForLook(*app, RGB(64, 64, 64), kBlack)) << "the inactive caption";
        const Frame frame = FrameOf(app->Window());
        EXPECT_GE(ScreenImage::Capture().Count(frame.closeBox, RGB(192, 192, 192)), 4) << "the cross";
    }
    ::SetForegroundWindow(app->Window());
    EXPECT_TRUE(WaitForLook(*app, kCaption, kBlack)) << "active again";

    // Switched off: the skin again, nothing else moved.
    const Placement before = PlacementOf(*app);
    Switch(*app, false);
    ExpectSkinnedWindow(*app, L"Apply", L"Cancel", L"pelvane-high-contrast-off.png");
    const Placement after = PlacementOf(*app);
    EXPECT_TRUE(::EqualRect(&after.window, &before.window));
    EXPECT_EQ(after.focused, before.focused);
    EXPECT_EQ(after.checked, before.checked);
}

TEST_F(HighContrast, SwitchedOnWhileOpenRepaintsEverythingAndKeepsFocusCheckAndPlace)
{
    const auto app = Start();
    ASSERT_TRUE(app->Window());
    app->Click(app->Find(L"Small Arrow").window);
    app->Key(VK_TAB);
    ASSERT_EQ(app->Focused(), app->Find(L"Apply").window);
    ExpectSkinnedWindow(*app, L"Apply", L"Cancel", L"pelvane-high-contrast-before.png");
    const Placement before = PlacementOf(*app);
    ASSERT_EQ(before.checked, app->Find(L"Small Arrow").window);

    Switch(*app, true);
    ExpectHighContrastWindow(*app, L"pelvane-high-contrast-switched.png");
    const Placement after = PlacementOf(*app);
    EXPECT_TRUE(::EqualRect(&after.window, &before.window));
    EXPECT_EQ(after.focused, before.focused);
    EXPECT_EQ(after.checked, before.checked);

    Switch(*app, false);
    ExpectSkinnedWindow(*app, L"Apply", L"Cancel", L"pelvane-high-contrast-back.png");
}

class GermanHighContrast : public HighContrast {};

TEST_F(GermanHighContrast, OnAtStartOffAndOnAgain)
{
    SetScheme(true);
    const auto app = Start();
    ASSERT_TRUE(app->Window());
    ASSERT_TRUE(app->FindIf(L"Anwenden")) << "the German window";
    ASSERT_TRUE(WaitForLook(*app, kCaption, kBlack));
    ExpectHighContrastWindow(*app, L"pelvane-high-contrast-german.png");
    Switch(*app, false);
    ExpectSkinnedWindow(*app, L"Anwenden", L"Abbrechen", L"pelvane-high-contrast-german-off.png");
    Switch(*app, true);
    ExpectHighContrastWindow(*app, L"pelvane-high-contrast-german-again.png");
}

}  // namespace
}  // namespace pelvane::e2e
