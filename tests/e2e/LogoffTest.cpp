// The log-off question, its answers, and the publisher's links.
#include <algorithm>
#include <fstream>
#include <functional>

#include "tests/e2e/E2E.h"

namespace pelvane::e2e {
namespace {

struct Question {
    HWND dialog = nullptr;
    std::wstring text;
    std::vector<Control> buttons;
};

Question WaitForQuestion(const App& app, const std::wstring& title)
{
    Question question;
    question.dialog = app.WaitForDialog(title);
    if (!question.dialog) return question;
    for (const Control& control : app.DialogControls(question.dialog)) {
        if (control.className == L"Button" && !control.text.empty()) question.buttons.push_back(control);
        if (control.className != L"Button" && control.text.size() > question.text.size()) question.text = control.text;
    }
    return question;
}

// Starts Pelvane and clicks "Apply", which leads to the question.
Question AskAfterApply(App& app)
{
    if (!app.Window()) return {};
    app.Click(app.Find(L"Apply").window);
    return WaitForQuestion(app, L"Confirmation");
}

struct CaptionCount {
    DWORD process;
    const std::wstring* caption;
    int count;
};

BOOL CALLBACK CountCaptioned(HWND window, LPARAM param)
{
    auto* args = reinterpret_cast<CaptionCount*>(param);
    DWORD process = 0;
    ::GetWindowThreadProcessId(window, &process);
    if (process == args->process && ::IsWindowVisible(window) && WindowText(window) == *args->caption) ++args->count;
    return TRUE;
}

// The most visible windows of the process that bore `caption` at once within `milliseconds`.
int WindowsCaptioned(const App& app, const std::wstring& caption, DWORD milliseconds)
{
    int most = 0;
    for (DWORD waited = 0; waited <= milliseconds; waited += 50) {
        CaptionCount args{app.ProcessId(), &caption, 0};
        ::EnumWindows(CountCaptioned, reinterpret_cast<LPARAM>(&args));
        most = std::max(most, args.count);
        ::Sleep(50);
    }
    return most;
}

class Logoff : public E2E {};

TEST_F(Logoff, ApplyAsksInATaskDialogAndNoOpensTheDonationPageOnce)
{
    App app;
    const Question question = AskAfterApply(app);
    ASSERT_TRUE(question.dialog);
    EXPECT_EQ(question.text, L"You have to logout to see the changes. Do you want to logout now?");
    ASSERT_EQ(question.buttons.size(), 2u);
    EXPECT_EQ(question.buttons[0].text, L"Yes");
    EXPECT_EQ(question.buttons[1].text, L"No");
    EXPECT_EQ(app.WaitForFocus(question.buttons[0].window), question.buttons[0].window) << "\"Yes\" is the default";
    // Owned by the window, which takes no input meanwhile: a click on "Apply" asks nothing more.
    EXPECT_EQ(::GetWindow(question.dialog, GW_OWNER), app.Window());
    EXPECT_FALSE(::IsWindowEnabled(app.Window()));
    RECT dialog;
    ::GetWindowRect(question.dialog, &dialog);
    ::SetWindowPos(question.dialog, nullptr, 0, ::GetSystemMetrics(SM_CYSCREEN) - (dialog.bottom - dialog.top), 0, 0,
                   SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE);   // away from "Apply"
    app.ClickRegardless(app.Find(L"Apply").window);
    EXPECT_EQ(WindowsCaptioned(app, L"Confirmation", 700), 1) << "a second question";
    ASSERT_TRUE(app.Answer(question.dialog, L"No"));
    ASSERT_TRUE(app.WaitForExit());
    EXPECT_EQ(app.ExitCode(), 0u);
    EXPECT_EQ(AddressesAfter(1), std::vector<std::string>{Setting("PELVANE_DONATION_PAGE")});
    EXPECT_FALSE(RegistryString(HKEY_CURRENT_USER, kRunOnce, L"PelvaneThanks", KEY_WOW64_64KEY));
}

// Anything but "Yes" answers no: the question cancelled in each way a user can.
TEST_F(Logoff, EscapeTheCloseBoxAndAltF4CountAsNo)
{
    const struct {
        const char* way;
        std::function<void(const App&, HWND)> cancel;
    } ways[] = {
        {"Escape", [](const App& app, HWND) { app.Key(VK_ESCAPE); }},
        {"close box", [](const App& app, HWND dialog) { app.ClickAt(CloseBox(dialog)); }},
        {"Alt+F4", [](const App& app, HWND) { app.Key(VK_F4, false, true); }},
    };
    for (const auto& way : ways) {
        SCOPED_TRACE(way.way);
        ClearRecordedAddresses();
        App app;
        const Question question = AskAfterApply(app);
        ASSERT_TRUE(question.dialog);
        way.cancel(app, question.dialog);
        ASSERT_TRUE(app.WaitForExit()) << "the question was not cancelled";
        EXPECT_EQ(app.ExitCode(), 0u);
        EXPECT_EQ(AddressesAfter(1), std::vector<std::string>{Setting("PELVANE_DONATION_PAGE")});
        EXPECT_FALSE(RegistryString(HKEY_CURRENT_USER, kRunOnce, L"PelvaneThanks", KEY_WOW64_64KEY));
    }
}

TEST_F(Logoff, TheLogoOpensTheHomePageOnEveryClickAndTheLinkTheDonationPage)
{
    App app;
    ASSERT_TRUE(app.Window());
    POINT logo = {537 / 2, 20 + 105 / 2};
    ::ClientToScreen(app.Window(), &logo);
    for (int click = 0; click < 2; ++click) {
        app.ClickAt(logo);
        ::Sleep(200);   // two clicks, not a double click
    }
    EXPECT_EQ(AddressesAfter(2), (std::vector<std::string>{Setting("PELVANE_HOME_PAGE"), Setting("PELVANE_HOME_PAGE")}));
    app.Click(app.Find(L"Donationware by vantrel software gmbh").window);
    EXPECT_EQ(AddressesAfter(3).back(), Setting("PELVANE_DONATION_PAGE"));
    EXPECT_FALSE(app.WaitForExit(200)) << "the links leave the window open";
}

TEST_F(Logoff, TheWindowAgreesToEndTheSessionAndAQueryClosesNothing)
{
    App app;
    ASSERT_TRUE(app.Window());
    DWORD_PTR agreed = FALSE;
    ASSERT_TRUE(::SendMessageTimeoutW(app.Window(), WM_QUERYENDSESSION, 0, ENDSESSION_LOGOFF, SMTO_ABORTIFHUNG, 5000,
                                      &agreed));
    EXPECT_EQ(agreed, static_cast<DWORD_PTR>(TRUE));
    // Another program refused: the session goes on, and so does Pelvane.
    ::SendMessageTimeoutW(app.Window(), WM_ENDSESSION, FALSE, ENDSESSION_LOGOFF, SMTO_ABORTIFHUNG, 5000, nullptr);
    EXPECT_FALSE(app.WaitForExit(500));
    EXPECT_TRUE(::IsWindowVisible(app.Window()));
}

// While it lives, no program is registered for web addresses: the stand-in
// browser's commands are taken away, and put back also when the test fails.
class NoProgramForWebAddresses {
public:
    NoProgramForWebAddresses()
    {
        for (const wchar_t* scheme : {L"http", L"https"}) {
            const std::wstring key = std::wstring(L"Software\\Classes\\") + scheme + L"\\shell\\open\\command";
            if (auto command = RegistryString(HKEY_LOCAL_MACHINE, key, L"", KEY_WOW64_64KEY)) saved_.emplace_back(key, *command);
            RegistryDeleteValue(HKEY_LOCAL_MACHINE, key, L"", KEY_WOW64_64KEY);
        }
    }
    ~NoProgramForWebAddresses()
    {
        for (const auto& [key, command] : saved_) RegistrySetString(HKEY_LOCAL_MACHINE, key, L"", command, KEY_WOW64_64KEY);
    }
    NoProgramForWebAddresses(const NoProgramForWebAddresses&) = delete;
    NoProgramForWebAddresses& operator=(const NoProgramForWebAddresses&) = delete;
    bool TookAway() const { return saved_.size() == 2; }

private:
    std::vector<std::pair<std::wstring, std::wstring>> saved_;
};

TEST_F(Logoff, WithNoProgramForWebAddressesTheLinksAndNoShowNothingAndTheWindowStaysUsable)
{
    const NoProgramForWebAddresses none;
    ASSERT_TRUE(none.TookAway());
    App app;
    ASSERT_TRUE(app.Window());
    POINT logo = {537 / 2, 20 + 105 / 2};
    ::ClientToScreen(app.Window(), &logo);
    app.ClickAt(logo);
    EXPECT_FALSE(app.WaitForClass(L"#32770", 1500)) << "the logo showed a box";
    app.Click(app.Find(L"Donationware by vantrel software gmbh").window);
    EXPECT_FALSE(app.WaitForClass(L"#32770", 1500)) << "the link showed a box";
    EXPECT_FALSE(app.WaitForExit(200));

    const HWND noArrow = app.Find(L"No Arrow").window;
    EXPECT_TRUE(app.Choose(noArrow)) << "the window still takes clicks";
    const Question question = AskAfterApply(app);
    ASSERT_TRUE(question.dialog);
    ASSERT_EQ(question.buttons.size(), 2u);
    EXPECT_TRUE(app.Answer(question.dialog, L"No"));   // the donation page, which nothing opens
    EXPECT_TRUE(app.WaitForExit()) << "still open after \"No\"";
    EXPECT_EQ(app.ExitCode(), 0u);
    EXPECT_TRUE(RecordedAddresses().empty());
}

// A program of the user's with work to save: it notes each end-of-session
// message in C:\pelvane-session-asked and agrees.
LRESULT CALLBACK UnsavedWork(HWND window, UINT message, WPARAM wParam, LPARAM lParam)
{
    if (message == WM_QUERYENDSESSION) {
        std::ofstream("C:\\pelvane-session-asked", std::ios::app) << "query\n";
        return TRUE;
    }
    if (message == WM_ENDSESSION) {
        std::ofstream("C:\\pelvane-session-asked", std::ios::app) << "end " << (wParam ? 1 : 0) << "\n";
        return 0;
    }
    return ::DefWindowProcW(window, message, wParam, lParam);
}

TEST_F(Logoff, ALinkActsOnAPressAndAReleaseOnItselfAndADoubleClickIsTwoClicks)
{
    App app;
    ASSERT_TRUE(app.Window());
    POINT logo = {537 / 2, 20 + 105 / 2};
    ::ClientToScreen(app.Window(), &logo);
    const RECT linkRect = [&] {
        RECT rect;
        ::GetWindowRect(app.Find(L"Donationware by vantrel software gmbh").window, &rect);
        return rect;
    }();
    const POINT link = {(linkRect.left + linkRect.right) / 2, (linkRect.top + linkRect.bottom) / 2};
    POINT background = {10, 140};   // between the logo and the name
    ::ClientToScreen(app.Window(), &background);
    const struct {
        POINT press, release;
    } strays[] = {{background, logo}, {logo, background}, {background, link}, {link, background}, {logo, link}};
    for (const auto& stray : strays) {
        app.MouseButton(stray.press, true);
        app.MouseTo(stray.release);
        app.MouseButton(stray.release, false);
    }
    ::Sleep(1000);
    EXPECT_TRUE(RecordedAddresses().empty()) << "a press and a release on different places open nothing";
    app.DoubleClickAt(link);
    EXPECT_EQ(AddressesAfter(2),
              (std::vector<std::string>{Setting("PELVANE_DONATION_PAGE"), Setting("PELVANE_DONATION_PAGE")}));
}

// Run alone, last: "Yes" ends every program of the prefix that has a window,
// this one included, after asking it. The runner then checks what was left
// behind (tests/e2e/logoff-yes).
TEST_F(Logoff, DISABLED_EnterAnswersYesAndLogsOff)
{
    WNDCLASSW windowClass = {};
    windowClass.lpfnWndProc = UnsavedWork;
    windowClass.hInstance = ::GetModuleHandleW(nullptr);
    windowClass.lpszClassName = L"PelvaneUnsavedWork";
    ::RegisterClassW(&windowClass);
    HWND other = ::CreateWindowExW(0, windowClass.lpszClassName, L"Unsaved work", WS_OVERLAPPEDWINDOW, 0, 0, 200, 100,
                                   nullptr, nullptr, windowClass.hInstance, nullptr);
    ASSERT_TRUE(other);

    App app;
    const Question question = AskAfterApply(app);
    ASSERT_TRUE(question.dialog);
    std::ofstream("C:\\pelvane-yes-pressed") << "pressed\n";
    app.Key(VK_RETURN);
    // The log-off asks this program and then ends it meanwhile.
    for (const DWORD start = ::GetTickCount(); ::GetTickCount() - start < 10000;) {
        ::MsgWaitForMultipleObjects(0, nullptr, FALSE, 100, QS_ALLINPUT);
        MSG message;
        while (::PeekMessageW(&message, nullptr, 0, 0, PM_REMOVE)) ::DispatchMessageW(&message);
    }
    ADD_FAILURE() << "still running after \"Yes\"";
}

}  // namespace
}  // namespace pelvane::e2e
