// The task dialog on the real API: each icon a request can name is shown, and
// a request without one shows none; a cancel goes to the dialog first.
#include <gtest/gtest.h>

#include "platform/win32/Win32Os.h"
#include "platform/win32/WindowsApi.h"
#include "tests/support/Thread.h"

namespace pelvane::conformance {
namespace {

using platform::DialogRequest;

// The icon the dialog titled `title` shows once it is open, read on a thread of
// its own; then the dialog is cancelled.
test::Thread ReadIconAndCancel(const wchar_t* title, HICON& shown, bool& found)
{
    return test::Thread([title, &shown, &found] {
        for (int i = 0; i < 200 && !found; ++i) {
            ::Sleep(50);
            HWND dialog = ::FindWindowW(nullptr, title);
            if (!dialog) continue;
            ::Sleep(200);
            found = true;
            for (HWND child = ::GetWindow(dialog, GW_CHILD); child; child = ::GetWindow(child, GW_HWNDNEXT)) {
                wchar_t className[32] = {};
                ::GetClassNameW(child, className, 32);
                const auto style = ::GetWindowLongPtrW(child, GWL_STYLE);
                if (::lstrcmpiW(className, L"Static") == 0 && (style & SS_TYPEMASK) == SS_ICON) {
                    shown = reinterpret_cast<HICON>(::SendMessageW(child, STM_GETICON, 0, 0));
                }
            }
            ::PostMessageW(dialog, WM_COMMAND, IDCANCEL, 0);
        }
    });
}

TEST(TaskDialog, ShowsTheIconOfEveryKindAndNoneWithoutOne)
{
    platform::Win32Os os;
    const struct {
        DialogRequest::Icon icon;
        const char* title;
        const wchar_t* wideTitle;
    } cases[] = {
        {DialogRequest::Icon::None, "None", L"None"},
        {DialogRequest::Icon::Warning, "Warning", L"Warning"},
        {DialogRequest::Icon::Error, "Error", L"Error"},
        {DialogRequest::Icon::Information, "Information", L"Information"},
        {DialogRequest::Icon::Question, "Question", L"Question"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.title);
        DialogRequest request;
        request.title = c.title;
        request.content = "Text";
        request.icon = c.icon;
        request.buttons = {{IDYES, "Yes"}, {IDNO, "No"}};
        request.defaultButton = IDYES;
        HICON shown = nullptr;
        bool found = false;
        test::Thread reader = ReadIconAndCancel(c.wideTitle, shown, found);
        const std::optional<int> answer = os.TaskDialogIndirect(request);
        reader.Join();
        ASSERT_TRUE(answer) << "no task dialog in the loaded common controls";
        EXPECT_EQ(*answer, IDCANCEL);
        ASSERT_TRUE(found);
        EXPECT_EQ(shown != nullptr, c.icon != DialogRequest::Icon::None);
    }
}

// Stands in for the dialog's own handling of IDCANCEL, beneath the platform
// layer's subclass: it notes the cancel and, when asked to, answers it itself
// with a click on "No", as a dialog with a cancel path of its own would.
struct StandIn {
    bool answerNo = false;
    bool sawCancel = false;
};
StandIn* gStandIn = nullptr;

LRESULT CALLBACK StandInProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam, UINT_PTR, DWORD_PTR)
{
    if (message == WM_COMMAND && LOWORD(wParam) == IDCANCEL && gStandIn) {
        gStandIn->sawCancel = true;
        if (gStandIn->answerNo) {
            return ::DefSubclassProc(window, WM_COMMAND, MAKEWPARAM(IDNO, BN_CLICKED),
                                     reinterpret_cast<LPARAM>(::GetDlgItem(window, IDNO)));
        }
    }
    if (message == WM_NCDESTROY) ::RemoveWindowSubclass(window, StandInProc, 7);
    return ::DefSubclassProc(window, message, wParam, lParam);
}

// Subclasses the dialog when it is created, before the platform layer's own.
LRESULT CALLBACK SubclassDialogs(int code, WPARAM wParam, LPARAM lParam)
{
    if (code == HCBT_CREATEWND) {
        const auto window = reinterpret_cast<HWND>(wParam);
        wchar_t className[16] = {};
        ::GetClassNameW(window, className, 16);
        if (::lstrcmpW(className, L"#32770") == 0) ::SetWindowSubclass(window, StandInProc, 7, 0);
    }
    return ::CallNextHookEx(nullptr, code, wParam, lParam);
}

TEST(TaskDialog, ACancelGoesToTheDialogFirstAndItsOwnAnswerStands)
{
    platform::Win32Os os;
    for (const bool answerNo : {false, true}) {
        SCOPED_TRACE(answerNo ? "the dialog answers \"No\"" : "the dialog ignores the cancel");
        StandIn standIn;
        standIn.answerNo = answerNo;
        gStandIn = &standIn;
        HHOOK hook = ::SetWindowsHookExW(WH_CBT, SubclassDialogs, nullptr, ::GetCurrentThreadId());
        ASSERT_TRUE(hook);
        DialogRequest request;
        request.title = "Cancelled";
        request.content = "Text";
        request.buttons = {{IDYES, "Yes"}, {IDNO, "No"}};
        request.defaultButton = IDYES;
        HICON shown = nullptr;
        bool found = false;
        test::Thread canceller = ReadIconAndCancel(L"Cancelled", shown, found);
        const std::optional<int> answer = os.TaskDialogIndirect(request);
        canceller.Join();
        ::UnhookWindowsHookEx(hook);
        gStandIn = nullptr;
        ASSERT_TRUE(answer);
        ASSERT_TRUE(found);
        EXPECT_TRUE(standIn.sawCancel);
        EXPECT_EQ(*answer, answerNo ? IDNO : IDCANCEL);
    }
}

}  // namespace
}  // namespace pelvane::conformance
