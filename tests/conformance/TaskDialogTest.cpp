// The task dialog on the real API: each icon a request can name is shown, and
// a request without one shows none.
#include <gtest/gtest.h>

#include <thread>

#include "platform/win32/Win32Os.h"
#include "platform/win32/WindowsApi.h"

namespace pelvane::conformance {
namespace {

using platform::DialogRequest;

// The icon the dialog titled `title` shows once it is open, read on a thread of
// its own; then the dialog is cancelled.
std::thread ReadIcon(const wchar_t* title, HICON& shown, bool& found)
{
    return std::thread([title, &shown, &found] {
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
        std::thread reader = ReadIcon(c.wideTitle, shown, found);
        const std::optional<int> answer = os.TaskDialogIndirect(request);
        reader.join();
        ASSERT_TRUE(answer) << "no task dialog in the loaded common controls";
        EXPECT_EQ(*answer, IDCANCEL);
        ASSERT_TRUE(found);
        EXPECT_EQ(shown != nullptr, c.icon != DialogRequest::Icon::None);
    }
}

}  // namespace
}  // namespace pelvane::conformance
