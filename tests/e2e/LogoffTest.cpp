// The log-off question, its answers, and the publisher's links.
#include <fstream>

#include "tests/e2e/E2E.h"

namespace pelvane::e2e {
namespace {

// The addresses the build was given, passed in by the test runner, as the
// browser receives them: a bare site gets its root path.
std::string Setting(const char* name)
{
    char value[512] = {};
    ::GetEnvironmentVariableA(name, value, sizeof(value));
    std::string address = value;
    const auto host = address.find("://");
    if (host != std::string::npos && address.find('/', host + 3) == std::string::npos) address += '/';
    return address;
}

// The stand-in browser runs on its own; wait for it to have recorded `count` addresses.
std::vector<std::string> AddressesAfter(std::size_t count)
{
    for (int i = 0; i < 100 && RecordedAddresses().size() < count; ++i) ::Sleep(100);
    ::Sleep(300);   // and no more than that
    return RecordedAddresses();
}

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
    EXPECT_EQ(app.Focused(), question.buttons[0].window) << "\"Yes\" is the default";
    app.Click(question.buttons[1].window);
    ASSERT_TRUE(app.WaitForExit());
    EXPECT_EQ(app.ExitCode(), 0u);
    EXPECT_EQ(AddressesAfter(1), std::vector<std::string>{Setting("PELVANE_DONATION_PAGE")});
    EXPECT_FALSE(RegistryString(HKEY_CURRENT_USER, kRunOnce, L"PelvaneThanks", KEY_WOW64_64KEY));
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

// Run alone, last: "Yes" ends every process of the prefix, this one included.
// The runner then checks the registry and the next logon (tests/e2e/logoff-yes).
TEST_F(Logoff, DISABLED_EnterAnswersYesAndLogsOff)
{
    App app;
    const Question question = AskAfterApply(app);
    ASSERT_TRUE(question.dialog);
    std::ofstream("C:\\pelvane-yes-pressed") << "pressed\n";
    app.Key(VK_RETURN);
    ::Sleep(10000);   // the log-off ends this process meanwhile
    ADD_FAILURE() << "still running after \"Yes\"";
}

}  // namespace
}  // namespace pelvane::e2e
