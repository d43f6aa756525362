// The log-off offer, the thank-you entry, the log-off and the links.
#include "Settings.h"
#include "tests/host/Fixture.h"

namespace pelvane::test {
namespace {

constexpr int IDYES = 6, IDNO = 7, IDCANCEL = 2;

// A web page opened as the shell is asked to: owned by the main window, "open", shown normally.
void ExpectOpened(const platform::SimOs::ShellRequest& request, const std::string& address)
{
    EXPECT_EQ(request.file, address);
    EXPECT_EQ(request.verb, "open");
    EXPECT_EQ(request.show, platform::SwShowNormal);
    EXPECT_EQ(request.owner, FakeHost::kWindow);
}

// The English log-off question with its two buttons.
void ExpectTheQuestion(const platform::DialogRequest& dialog, platform::DialogRequest::Icon icon)
{
    EXPECT_EQ(dialog.title, "Confirmation");
    EXPECT_EQ(dialog.content, "You have to logout to see the changes. Do you want to logout now?");
    EXPECT_EQ(dialog.icon, icon);
    ASSERT_EQ(dialog.buttons.size(), 2u);
    EXPECT_EQ(dialog.buttons[0].caption, "Yes");
    EXPECT_EQ(dialog.buttons[0].id, IDYES);
    EXPECT_EQ(dialog.buttons[1].caption, "No");
    EXPECT_EQ(dialog.buttons[1].id, IDNO);
}

class Logoff : public PelvaneTest {
protected:
    void SetUp() override { Start(); }
    void ApplyAnswering(int answer)
    {
        os.dialogAnswers = {answer};
        app.Guard([this] { form->btnApply->Click(); });
    }
    std::string Thanks() const { return StoredText(kRunOnce, "PelvaneThanks"); }
    // The calls of the log-off, by name only.
    std::vector<std::string> Calls() const
    {
        std::vector<std::string> calls;
        for (const std::string& event : os.events) calls.push_back(event.substr(0, event.find(' ')));
        return calls;
    }
    std::size_t EventIndex(const std::string& prefix) const
    {
        for (std::size_t i = 0; i < os.events.size(); ++i) {
            if (os.events[i].rfind(prefix, 0) == 0) return i;
        }
        return SIZE_MAX;
    }
};

TEST_F(Logoff, QuestionIsATaskDialogWithTheTablesTitleButtonsAndText)
{
    ApplyAnswering(IDNO);
    ASSERT_EQ(os.taskDialogs.size(), 1u);
    const auto& dialog = os.taskDialogs[0];
    ExpectTheQuestion(dialog, platform::DialogRequest::Icon::Information);
    EXPECT_EQ(dialog.defaultButton, 1) << "the automatic choice: no button carries 1, so the first is default";
    EXPECT_TRUE(dialog.allowCancel);
    EXPECT_EQ(dialog.owner, FakeHost::kWindow);
}

TEST_F(Logoff, YesWritesTheThankYouEntryThenLogsOffAndCloses)
{
    ApplyAnswering(IDYES);
    EXPECT_EQ(Thanks(), std::string("cmd /c start ") + settings::DonationPage);
    ASSERT_NE(os.FindValue(kRunOnce, "PelvaneThanks"), nullptr);
    EXPECT_EQ(os.FindValue(kRunOnce, "PelvaneThanks")->data.size(), (Thanks().size() + 1) * 2);
    EXPECT_EQ(os.events, (std::vector<std::string>{"OpenProcessToken 40", "LookupPrivilegeValue SeShutdownPrivilege",
                                                   "AdjustTokenPrivileges 0 16", "ExitWindowsEx 16 0"}));
    ASSERT_EQ(os.adjustments.size(), 1u);
    EXPECT_EQ(os.adjustments[0].privilegeCount, 1u);
    EXPECT_EQ(os.adjustments[0].luid, os.shutdownLuid);
    EXPECT_EQ(os.adjustments[0].attributes, 2u);
    EXPECT_EQ(os.OpenTokenCount(), 0u) << "the token is closed";
    EXPECT_EQ(AccessesTo("Software\\Microsoft\\Windows\\CurrentVersion\\RunOnce"), std::vector<std::uint32_t>{kAllAccess64})
        << "opened, never created, in the 64-bit view";
    EXPECT_TRUE(app.Terminated());
    EXPECT_TRUE(os.shellRequests.empty()) << "the page opens at the next logon, not now";
}

TEST_F(Logoff, TheLogOffIsRequestedAfterTheEntryIsWrittenAndBeforeTheWindowCloses)
{
    std::string entryWhenRequested;
    bool closedWhenRequested = true;
    os.onExitWindowsEx = [&] {
        entryWhenRequested = Thanks();
        closedWhenRequested = app.Terminated();
    };
    ApplyAnswering(IDYES);
    EXPECT_EQ(entryWhenRequested, std::string("cmd /c start ") + settings::DonationPage);
    EXPECT_FALSE(closedWhenRequested);
    EXPECT_TRUE(app.Terminated());
}

TEST_F(Logoff, YesWithoutARunOnceKeyStillLogsOff)
{
    os.RemoveKey(kRunOnce);
    ApplyAnswering(IDYES);
    EXPECT_FALSE(os.KeyExists(kRunOnce)) << "the key is never created";
    EXPECT_NE(EventIndex("ExitWindowsEx 16 0"), SIZE_MAX);
    EXPECT_TRUE(app.Terminated());
}

TEST_F(Logoff, RunOnceKeyThatCannotBeOpenedForWritingIsPassedOver)
{
    os.SetKeyReadOnly(kRunOnce);
    ApplyAnswering(IDYES);
    EXPECT_EQ(os.FindValue(kRunOnce, "PelvaneThanks"), nullptr);
    EXPECT_NE(EventIndex("ExitWindowsEx 16 0"), SIZE_MAX);
    EXPECT_TRUE(os.messageBoxes.empty());
}

TEST_F(Logoff, RefusedThankYouEntryStopsBeforeTheLogOffAndKeepsTheWindow)
{
    form->rbtnArrow->SetChecked(true);   // "Arrow" writes nothing before the entry
    os.Fail("RegSetValueEx", platform::err::AccessDenied);
    ApplyAnswering(IDYES);
    EXPECT_EQ(BoxTexts(), std::vector<std::string>{"Fehler beim Setzen der Daten für 'PelvaneThanks'"});
    EXPECT_EQ(EventIndex("ExitWindowsEx"), SIZE_MAX);
    EXPECT_FALSE(app.Terminated());
    EXPECT_EQ(os.OpenKeyCount(), 0u);
}

TEST_F(Logoff, TokenFailuresSkipOnlyWhatNeedsThemAndARefusedLogOffStillCloses)
{
    const struct {
        const char* failing;
        std::vector<std::string> calls;
    } cases[] = {
        {"OpenProcessToken", {"OpenProcessToken", "ExitWindowsEx"}},
        {"LookupPrivilegeValue", {"OpenProcessToken", "LookupPrivilegeValue", "ExitWindowsEx"}},
        {"AdjustTokenPrivileges", {"OpenProcessToken", "LookupPrivilegeValue", "AdjustTokenPrivileges", "ExitWindowsEx"}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.failing);
        os.events.clear();
        os.ClearFailures();
        os.Fail(c.failing, 1);
        os.exitWindowsAccepted = false;
        app.Guard([this] {
            os.dialogAnswers = {IDYES};
            form->btnApply->Click();
        });
        EXPECT_EQ(Calls(), c.calls);
        EXPECT_EQ(os.OpenTokenCount(), 0u) << "the token is closed whatever failed after it";
        EXPECT_NE(EventIndex("ExitWindowsEx 16 0"), SIZE_MAX);
        EXPECT_TRUE(os.messageBoxes.empty());
    }
    EXPECT_TRUE(app.Terminated());
}

TEST_F(Logoff, ARefusedLogOffLeavesTheThankYouEntryInPlace)
{
    os.exitWindowsAccepted = false;
    ApplyAnswering(IDYES);
    EXPECT_EQ(Thanks(), std::string("cmd /c start ") + settings::DonationPage) << "it takes effect at the next logon";
    ASSERT_FALSE(Calls().empty());
    EXPECT_EQ(Calls().back(), "ExitWindowsEx");
    EXPECT_TRUE(os.messageBoxes.empty());
    EXPECT_TRUE(os.shellRequests.empty());
    EXPECT_TRUE(app.Terminated());
}

TEST_F(Logoff, NoEscapeOrClosingTheDialogOpenTheDonationPageOnce)
{
    for (int answer : {IDNO, IDCANCEL}) {
        os.shellRequests.clear();
        ApplyAnswering(answer);
        ASSERT_EQ(os.shellRequests.size(), 1u);
        ExpectOpened(os.shellRequests[0], settings::DonationPage);
    }
    EXPECT_EQ(os.FindValue(kRunOnce, "PelvaneThanks"), nullptr);
    EXPECT_TRUE(os.events.empty());
    EXPECT_TRUE(app.Terminated());
}

struct LinkCase {
    const char* language;
    const char* localeName;
    const char* linkCaption;
};

class Links : public PelvaneTest, public ::testing::WithParamInterface<LinkCase> {};

TEST_P(Links, LogoOpensTheHomePageOnEveryClickAndTheLinkTheDonationPage)
{
    os.PutString("HKCU\\Control Panel\\International", "LocaleName", GetParam().localeName);
    Start();
    EXPECT_EQ(form->vantrelLinkLabel1->Caption(), GetParam().linkCaption);
    form->Image4->Click();
    form->Image4->Click();
    form->vantrelLinkLabel1->Click();
    ASSERT_EQ(os.shellRequests.size(), 3u);
    ExpectOpened(os.shellRequests[0], settings::HomePage);
    ExpectOpened(os.shellRequests[1], settings::HomePage);
    ExpectOpened(os.shellRequests[2], settings::DonationPage);
    EXPECT_FALSE(app.Terminated());
}

INSTANTIATE_TEST_SUITE_P(BothLanguages, Links,
                         ::testing::Values(LinkCase{"English", "en-US", "Donationware by vantrel software gmbh"},
                                           LinkCase{"German", "de-DE", "Freeware von vantrel software gmbh"}),
                         [](const auto& info) { return std::string(info.param.language); });

TEST_F(Logoff, WithoutATaskDialogTheOwnMessageWindowAsksTheSame)
{
    os.taskDialogAvailable = false;
    ApplyAnswering(IDYES);
    ASSERT_EQ(os.messageWindows.size(), 1u);
    const auto& window = os.messageWindows[0];
    ExpectTheQuestion(window, platform::DialogRequest::Icon::Question);
    EXPECT_EQ(window.defaultButton, IDYES);
    EXPECT_EQ(window.cancelResult, IDNO) << "Escape answers No";
    EXPECT_NE(EventIndex("ExitWindowsEx"), SIZE_MAX);

    os.dialogAnswers.clear();   // Escape
    app.Guard([this] { form->btnApply->Click(); });
    EXPECT_EQ(os.shellRequests.size(), 1u) << "counted as No: the donation page";
}

TEST(LinkLabel, ANewOneIsAnUnderlinedHandCursorLinkInTheLinkColour)
{
    const ui::TvantrelLinkLabel label("link");
    EXPECT_EQ(label.Cursor, ui::crHandPoint);
    EXPECT_EQ(label.Font().Color, 0x996F00u);
    EXPECT_TRUE(label.Font().Style.underline);
    EXPECT_FALSE(label.Font().Style.bold);
}

}  // namespace
}  // namespace pelvane::test
