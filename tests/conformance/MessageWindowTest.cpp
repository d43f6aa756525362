// The program's own message window, on the real API: Enter gives the default
// button, Escape and the close box the cancel answer, a click that button.
#include <gtest/gtest.h>

#include <vector>

#include "platform/win32/Win32Os.h"
#include "platform/win32/WindowsApi.h"
#include "tests/support/Thread.h"

namespace pelvane::conformance {
namespace {

using platform::DialogRequest;

// Waits for the window titled `title` and does `act` to it, on a thread of its own.
test::Thread Answer(const wchar_t* title, void (*act)(HWND))
{
    return test::Thread([title, act] {
        for (int i = 0; i < 200; ++i) {
            if (HWND window = ::FindWindowW(nullptr, title)) {
                ::Sleep(200);
                act(window);
                return;
            }
            ::Sleep(50);
        }
    });
}

DialogRequest Question(const char* title)
{
    DialogRequest request;
    request.title = title;
    request.content = "Wollen Sie den aktuellen Benutzer jetzt abmelden?";
    request.icon = DialogRequest::Icon::Question;
    request.buttons = {{IDYES, "Ja"}, {IDNO, "Nein"}};
    request.defaultButton = IDYES;
    request.cancelResult = IDNO;
    return request;
}

TEST(MessageWindow, AnswersByKeyCloseBoxAndClick)
{
    platform::Win32Os os;
    const struct {
        const char* title;
        const wchar_t* wideTitle;
        void (*act)(HWND);
        int expected;
    } cases[] = {
        {"Enter", L"Enter", [](HWND w) { ::PostMessageW(::GetFocus() ? ::GetFocus() : w, WM_KEYDOWN, VK_RETURN, 0); }, IDYES},
        {"Escape", L"Escape", [](HWND w) { ::PostMessageW(w, WM_KEYDOWN, VK_ESCAPE, 0); }, IDNO},
        {"Close", L"Close", [](HWND w) { ::PostMessageW(w, WM_SYSCOMMAND, SC_CLOSE, 0); }, IDNO},
        {"Click", L"Click",
         [](HWND w) { ::PostMessageW(::GetDlgItem(w, IDNO), BM_CLICK, 0, 0); }, IDNO},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.title);
        test::Thread answer = Answer(c.wideTitle, c.act);
        EXPECT_EQ(os.MessageWindow(Question(c.title)), c.expected);
        answer.Join();
    }
}

TEST(MessageWindow, ShowsTheTextAndTheButtonsCaptionedInOrder)
{
    platform::Win32Os os;
    static std::wstring seen;
    test::Thread answer = Answer(L"Bestätigung", [](HWND w) {
        for (HWND child = ::GetWindow(w, GW_CHILD); child; child = ::GetWindow(child, GW_HWNDNEXT)) {
            wchar_t text[256] = {};
            ::GetWindowTextW(child, text, 256);
            if (*text) seen += std::wstring(text) + L"|";
        }
        ::PostMessageW(w, WM_KEYDOWN, VK_ESCAPE, 0);
    });
    os.MessageWindow(Question("Bestätigung"));
    answer.Join();
    EXPECT_EQ(seen, L"Wollen Sie den aktuellen Benutzer jetzt abmelden?|Ja|Nein|");
}

// The type of the font each control of the window still held as it went
// (0: a deleted one), seen by a subclass of this thread's child windows.
std::vector<DWORD> fontsAsControlsWent;

LRESULT CALLBACK WatchControl(HWND window, UINT message, WPARAM wParam, LPARAM lParam)
{
    const auto replaced = reinterpret_cast<WNDPROC>(::GetPropW(window, L"WatchReplaced"));
    if (message == WM_NCDESTROY) {
        if (const auto font = reinterpret_cast<HGDIOBJ>(::SendMessageW(window, WM_GETFONT, 0, 0))) {
            fontsAsControlsWent.push_back(::GetObjectType(font));
        }
        ::RemovePropW(window, L"WatchReplaced");
    }
    return ::CallWindowProcW(replaced, window, message, wParam, lParam);
}

LRESULT CALLBACK WatchChildren(int code, WPARAM wParam, LPARAM lParam)
{
    if (code == HCBT_CREATEWND && (reinterpret_cast<const CBT_CREATEWNDW*>(lParam)->lpcs->style & WS_CHILD)) {
        const auto window = reinterpret_cast<HWND>(wParam);
        const LONG_PTR replaced = ::SetWindowLongPtrW(window, GWLP_WNDPROC, reinterpret_cast<LONG_PTR>(WatchControl));
        ::SetPropW(window, L"WatchReplaced", reinterpret_cast<HANDLE>(replaced));
    }
    return ::CallNextHookEx(nullptr, code, wParam, lParam);
}

TEST(MessageWindow, TheFontOutlivesTheControlsThatHoldIt)
{
    platform::Win32Os os;
    fontsAsControlsWent.clear();
    HHOOK hook = ::SetWindowsHookExW(WH_CBT, WatchChildren, nullptr, ::GetCurrentThreadId());
    ASSERT_TRUE(hook);
    test::Thread answer = Answer(L"Schrift", [](HWND w) { ::PostMessageW(w, WM_KEYDOWN, VK_ESCAPE, 0); });
    os.MessageWindow(Question("Schrift"));
    answer.Join();
    ::UnhookWindowsHookEx(hook);
    EXPECT_EQ(fontsAsControlsWent, std::vector<DWORD>(3, OBJ_FONT)) << "the text and both buttons";
}

}  // namespace
}  // namespace pelvane::conformance
