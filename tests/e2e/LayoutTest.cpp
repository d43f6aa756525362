// The window as Wine really draws it: frame, rectangles, texts, fonts, keys.
#include "tests/e2e/E2E.h"

namespace pelvane::e2e {
namespace {

struct Expected {
    const wchar_t* text;
    const wchar_t* face;
    LONG fontHeight;
    LONG weight;
    bool underline;
    int charset;
    LONG left, right;
    LONG marginTop;
    LONG height;   // 0: one line of its text, the font's real line height
    LONG gapAbove = 0;   // a control without a window of its own above it (the panel)
};

// The English layout, in the order the controls stack from the top.
const Expected kLayout[] = {
    {L"Pelvane", L"Segoe UI", -21, 400, false, DEFAULT_CHARSET, 3, 534, 3, 0},
    {L"Version 2017.3.6543.48738", L"Segoe UI", -12, 400, false, DEFAULT_CHARSET, 3, 534, 3, 0},
    {L"for Windows Vista, 7, 8 and Windows 10+", L"Segoe UI", -12, 400, false, DEFAULT_CHARSET, 3, 534, 3, 0},
    {L"Remove or change shortcut overlay arrows. Please select your\r\npreferred arrow style.", L"Segoe UI", -16, 400,
     false, ANSI_CHARSET, 3, 534, 20, 55},
    {L"Apply", L"Segoe UI Black", -13, 700, false, ANSI_CHARSET, 50, 487, 3, 35, 111},
    {L"Cancel", L"Segoe UI", -12, 400, false, DEFAULT_CHARSET, 50, 487, 3, 35},
};

class Layout : public E2E {};

TEST_F(Layout, FixedDialogFrameOfTheStoredClientSizeCentredOnTheScreen)
{
    App app;
    ASSERT_TRUE(app.Window());
    RECT client;
    ::GetClientRect(app.Window(), &client);
    EXPECT_EQ(client.right, 537);
    EXPECT_EQ(client.bottom, 528);
    const LONG style = static_cast<LONG>(::GetWindowLongPtrW(app.Window(), GWL_STYLE));
    EXPECT_TRUE(style & WS_CAPTION);
    EXPECT_TRUE(style & WS_SYSMENU);
    EXPECT_FALSE(style & (WS_THICKFRAME | WS_MINIMIZEBOX | WS_MAXIMIZEBOX));
    RECT frame;
    ::GetWindowRect(app.Window(), &frame);
    RECT screen;
    ::GetWindowRect(::GetDesktopWindow(), &screen);
    EXPECT_NEAR(frame.left + frame.right, screen.right, 2);
    EXPECT_NEAR(frame.top + frame.bottom, screen.bottom, 2);
    for (WPARAM command : {SC_MAXIMIZE, SC_MINIMIZE}) {
        ::PostMessageW(app.Window(), WM_SYSCOMMAND, command, 0);
        ::Sleep(300);
        EXPECT_FALSE(::IsZoomed(app.Window()) || ::IsIconic(app.Window()));
        ::GetClientRect(app.Window(), &client);
        EXPECT_EQ(client.right, 537);
        EXPECT_EQ(client.bottom, 528);
    }
}

TEST_F(Layout, ControlsStackWithTheRealLineHeightsAndCarryTheirFonts)
{
    App app;
    ASSERT_TRUE(app.Window());
    const auto fonts = app.Fonts();
    LONG edge = 145;   // the logo: 20 + 105 + 20
    for (const Expected& expected : kLayout) {
        const Control control = app.Find(expected.text);
        SCOPED_TRACE(Narrow(expected.text));
        ASSERT_TRUE(control.window);
        ASSERT_TRUE(fonts.contains(control.window));
        const App::Font& font = fonts.at(control.window);
        EXPECT_EQ(font.face, expected.face);
        EXPECT_EQ(font.height, expected.fontHeight);
        EXPECT_EQ(font.weight, expected.weight);
        EXPECT_EQ(font.underline, expected.underline);
        EXPECT_EQ(font.charset, expected.charset);
        const LONG height = expected.height ? expected.height : font.lineHeight;
        EXPECT_EQ(control.rect.left, expected.left);
        EXPECT_EQ(control.rect.right, expected.right);
        EXPECT_EQ(control.rect.top, edge + expected.gapAbove + expected.marginTop);
        EXPECT_EQ(control.rect.bottom - control.rect.top, height);
        edge = control.rect.bottom + 3;
    }

    const Control link = app.Find(L"Donationware by vantrel software gmbh");
    const App::Font& linkFont = fonts.at(link.window);
    EXPECT_EQ(linkFont.face, L"Tahoma");
    EXPECT_EQ(linkFont.realFace, L"Tahoma") << "the real face, not a stand-in";
    EXPECT_EQ(linkFont.height, -11);
    EXPECT_EQ(linkFont.weight, 700);
    EXPECT_TRUE(linkFont.underline);
    EXPECT_EQ(link.rect.bottom, 528 - 10);
    EXPECT_EQ(link.rect.bottom - link.rect.top, linkFont.lineHeight);

    const struct {
        const wchar_t* text;
        RECT rect;   // in the window, through the panel at its top
    } radios[] = {{L"Arrow", {103, 80, 193, 97}}, {L"No Arrow", {360, 80, 481, 97}}, {L"Small Arrow", {229, 80, 345, 97}}};
    const Control band = app.Find(kLayout[3].text);
    for (const auto& radio : radios) {
        const Control control = app.Find(radio.text);
        SCOPED_TRACE(Narrow(radio.text));
        EXPECT_EQ(control.className, L"Button");
        EXPECT_EQ(control.style & BS_TYPEMASK, BS_RADIOBUTTON);
        EXPECT_EQ(control.rect.left, radio.rect.left);
        EXPECT_EQ(control.rect.right, radio.rect.right);
        EXPECT_EQ(control.rect.top, band.rect.bottom + 3 + radio.rect.top);
        EXPECT_EQ(fonts.at(control.window).face, L"Segoe UI");
        EXPECT_EQ(fonts.at(control.window).height, -13);
    }
    EXPECT_EQ(::SendMessageW(app.Find(L"Arrow").window, BM_GETCHECK, 0, 0), BST_CHECKED);
    Screenshot(L"pelvane-english.png");
}

// The fonts Wine ships, which its window frames and Tahoma texts need, are in the prefix.
TEST(Prefix, CarriesWinesOwnMarlettAndTahoma)
{
    const struct {
        const wchar_t* face;
        BYTE charset;
    } faces[] = {{L"Marlett", SYMBOL_CHARSET}, {L"Tahoma", ANSI_CHARSET}};
    HDC screen = ::GetDC(nullptr);
    for (const auto& [face, charset] : faces) {
        SCOPED_TRACE(Narrow(face));
        HFONT font = ::CreateFontW(-13, 0, 0, 0, FW_NORMAL, FALSE, FALSE, FALSE, charset, OUT_DEFAULT_PRECIS,
                                   CLIP_DEFAULT_PRECIS, DEFAULT_QUALITY, DEFAULT_PITCH, face);
        HGDIOBJ previous = ::SelectObject(screen, font);
        wchar_t chosen[LF_FACESIZE] = {};
        ::GetTextFaceW(screen, LF_FACESIZE, chosen);
        EXPECT_STREQ(chosen, face);
        ::SelectObject(screen, previous);
        ::DeleteObject(font);
    }
    ::ReleaseDC(nullptr, screen);
}

// A preview shows a style; a click on it chooses nothing, whichever style is checked.
TEST_F(Layout, AClickOnAPreviewChangesNoCheck)
{
    App app;
    ASSERT_TRUE(app.Window());
    std::optional<Control> panel;
    for (const Control& control : app.Controls()) {
        if (control.className == L"TPanel") panel = control;
    }
    ASSERT_TRUE(panel);
    const HWND radios[] = {app.Find(L"Arrow").window, app.Find(L"Small Arrow").window, app.Find(L"No Arrow").window};
    const LONG previewLefts[] = {103, 229, 360};   // in the panel, 48 by 48 from its top + 16
    const ScreenImage screen = ScreenImage::Capture();
    std::vector<POINT> previews;
    for (LONG left : previewLefts) {
        POINT centre = {panel->rect.left + left + 24, panel->rect.top + 16 + 24};
        ::ClientToScreen(app.Window(), &centre);
        const RECT picture = {centre.x - 24, centre.y - 24, centre.x + 24, centre.y + 24};
        EXPECT_LT(screen.Count(picture, RGB(255, 255, 255)), 48 * 48 * 9 / 10) << "a picture is drawn there";
        previews.push_back(centre);
    }
    for (HWND checked : radios) {
        ASSERT_TRUE(app.Choose(checked));
        for (const POINT& preview : previews) {
            app.ClickAt(preview);
            ::Sleep(100);
            for (HWND radio : radios) {
                EXPECT_EQ(::SendMessageW(radio, BM_GETCHECK, 0, 0), radio == checked ? BST_CHECKED : BST_UNCHECKED)
                    << "preview at " << preview.x << "," << preview.y << "; " << Narrow(WindowText(radio));
            }
        }
    }
    EXPECT_FALSE(app.WaitForClass(L"#32770", 300)) << "a click on a preview asks nothing";
    EXPECT_TRUE(RecordedAddresses().empty());
}

TEST_F(Layout, FocusStartsOnApplyAndEnterAppliesArrow)
{
    RegistrySetString(HKEY_LOCAL_MACHINE, kShellIcons, L"29", L"C:\\before.ico", KEY_WOW64_64KEY);
    App app;
    ASSERT_TRUE(app.Window());
    EXPECT_EQ(app.Focused(), app.Find(L"Apply").window);
    app.Key(VK_ESCAPE);
    EXPECT_FALSE(app.WaitForExit(300)) << "Escape does nothing";
    EXPECT_FALSE(app.WaitForDialog(L"Confirmation", 300));
    app.Key(VK_RETURN);
    ASSERT_TRUE(app.WaitForDialog(L"Confirmation"));
    EXPECT_FALSE(RegistryString(HKEY_LOCAL_MACHINE, kShellIcons, L"29", KEY_WOW64_64KEY)) << "\"Arrow\" applied";
    app.Key(VK_ESCAPE);   // cancelling the question counts as "No"
    ASSERT_TRUE(app.WaitForExit());
    EXPECT_EQ(app.ExitCode(), 0u);
}

TEST_F(Layout, TabVisitsApplyCancelAndTheCheckedRadioOnlyAndArrowsWalkThePanel)
{
    App app;
    ASSERT_TRUE(app.Window());
    const HWND apply = app.Find(L"Apply").window;
    const HWND cancel = app.Find(L"Cancel").window;
    const HWND arrow = app.Find(L"Arrow").window;
    const HWND noArrow = app.Find(L"No Arrow").window;
    const HWND smallArrow = app.Find(L"Small Arrow").window;
    const HWND forwards[] = {cancel, arrow, apply};
    for (HWND next : forwards) {
        app.Key(VK_TAB);
        EXPECT_EQ(app.WaitForFocus(next), next);
    }
    app.Key(VK_TAB, true);
    EXPECT_EQ(app.WaitForFocus(arrow), arrow) << "Shift+Tab goes back";
    app.Key(VK_RIGHT);
    EXPECT_EQ(app.WaitForFocus(noArrow), noArrow) << "the panel's tab order, not the screen's";
    app.Key(VK_DOWN);
    EXPECT_EQ(app.WaitForFocus(smallArrow), smallArrow);
    EXPECT_EQ(::SendMessageW(smallArrow, BM_GETCHECK, 0, 0), BST_CHECKED);
    EXPECT_EQ(::SendMessageW(arrow, BM_GETCHECK, 0, 0), BST_UNCHECKED);
    app.Key(VK_RIGHT);
    EXPECT_EQ(app.WaitForFocus(arrow), arrow) << "wraps around";
    app.Click(cancel);
    EXPECT_TRUE(app.WaitForExit());
}

// The arrow keys from each radio button: Up and Left back, Down and Right
// forward, in the panel's tab order, wrapping at both ends.
TEST_F(Layout, ArrowKeysWalkThePanelBothWaysFromEachRadioAndWrap)
{
    App app;
    ASSERT_TRUE(app.Window());
    const std::wstring order[] = {L"Arrow", L"No Arrow", L"Small Arrow"};
    const std::pair<WORD, int> keys[] = {{VK_UP, -1}, {VK_LEFT, -1}, {VK_DOWN, 1}, {VK_RIGHT, 1}};
    for (int from = 0; from < 3; ++from) {
        for (const auto& [key, step] : keys) {
            const std::wstring& to = order[(from + step + 3) % 3];
            SCOPED_TRACE(Narrow(order[from] + L" key " + std::to_wstring(key) + L" to " + to));
            app.Click(app.Find(order[from]).window);
            ASSERT_EQ(app.Focused(), app.Find(order[from]).window);
            app.Key(key);
            EXPECT_EQ(WindowText(app.Focused()), to);
        }
    }
    app.Click(app.Find(L"Cancel").window);
    EXPECT_TRUE(app.WaitForExit());
}

TEST_F(Layout, TabFromCancelLandsOnTheCheckedSmallArrow)
{
    App app;
    ASSERT_TRUE(app.Window());
    ASSERT_TRUE(app.Choose(app.Find(L"Small Arrow").window));
    app.Key(VK_TAB);   // Small Arrow -> Apply
    ASSERT_EQ(app.WaitForFocus(app.Find(L"Apply").window), app.Find(L"Apply").window);
    app.Key(VK_TAB);   // -> Cancel
    EXPECT_EQ(app.WaitForFocus(app.Find(L"Cancel").window), app.Find(L"Cancel").window);
    app.Key(VK_TAB);
    EXPECT_EQ(app.WaitForFocus(app.Find(L"Small Arrow").window), app.Find(L"Small Arrow").window);
    EXPECT_FALSE(::GetWindowLongPtrW(app.Find(L"Arrow").window, GWL_STYLE) & WS_TABSTOP);
}

}  // namespace
}  // namespace pelvane::e2e
