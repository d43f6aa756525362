// The log-off offer, the thank-you entry, the log-off and the links.
#include "Settings.h"
#include "tests/host/Fixture.h"

namespace pelvane::test {
namespace {

constexpr int IDYES = 6, IDNO = 7, IDCANCEL = 2;

// A web page opened as the shell is asked to: by the desktop's shell, or by
// Pelvane's own call owned by the main window; "open", shown normally.
void ExpectOpened(const platform::SimOs::ShellRequest& request, const std::string& address, bool byDesktopShell = true)
{
    EXPECT_EQ(request.file, address);
    EXPECT_EQ(request.parameters, "");
    EXPECT_EQ(request.verb, "open");
    EXPECT_EQ(request.show, platform::SwShowNormal);
    EXPECT_EQ(request.byDesktopShell, byDesktopShell);
    EXPECT_EQ(request.owner, byDesktopShell ? 0 : FakeHost::kWindow);
}

constexpr const char* kOtherUser = "S-1-5-21-1004336348-1177238915-682003330-1001";
const std::string kOtherRunOnce = std::string("HKU\\") + kOtherUser + "\\Software\\Microsoft\\Windows\\CurrentVersion\\RunOnce";
const std::string kThanks = std::string("cmd /c start ") + settings::DonationPage;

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
    ASSERT_GE(os.keyOpens.size(), 5u);
    const std::vector<std::pair<std::string, std::uint32_t>> levels(os.keyOpens.end() - 5, os.keyOpens.end());
    EXPECT_EQ(levels, (std::vector<std::pair<std::string, std::uint32_t>>{
                          {"Software", 0x101}, {"Microsoft", 0x101}, {"Windows", 0x101}, {"CurrentVersion", 0x101},
                          {"RunOnce", 0x103}}))
        << "opened a level at a time, never created, in the 64-bit view; only the entry's value is written";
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

// A user can replace the RunOnce key, or any key above it in their own hive,
// by a link into the machine's hive: the entry is then not written at all.
TEST_F(Logoff, ALinkAtAnyLevelOfTheRunOnceKeyIsNotFollowedAndTheLogOffGoesAhead)
{
    const std::string levels[] = {"Software", "Microsoft", "Windows", "CurrentVersion", "RunOnce"};
    const std::string machine = "HKLM\\Software\\Microsoft\\Windows\\CurrentVersion";
    for (const std::string& hive : {std::string("HKCU"), std::string("HKU\\") + kOtherUser}) {
        for (std::size_t level = 0; level < std::size(levels); ++level) {
            SCOPED_TRACE(hive + " level " + levels[level]);
            os.events.clear();
            os.shellRequests.clear();
            os.shellWindowUser = hive == "HKCU" ? os.processUser : kOtherUser;
            os.RemoveKey(hive + "\\Software");
            os.AddKey(hive + "\\Software\\Microsoft\\Windows\\CurrentVersion\\RunOnce");
            os.AddKey(machine + "\\Run");
            os.AddKey(machine + "\\RunOnce");
            std::string link = hive, target = "HKLM";
            for (std::size_t i = 0; i <= level; ++i) {
                link += "\\" + levels[i];
                target += "\\" + (i == 4 ? std::string("Run") : levels[i]);
            }
            os.RemoveKey(link);
            os.AddKeyLink(link, target);
            ApplyAnswering(IDYES);
            for (const std::string& key : {machine + "\\Run", machine + "\\RunOnce",
                                           hive + "\\Software\\Microsoft\\Windows\\CurrentVersion\\RunOnce"}) {
                EXPECT_EQ(os.FindValue(key, "PelvaneThanks"), nullptr) << key;
            }
            EXPECT_TRUE(os.FindValue(link, "SymbolicLinkValue")) << "the link itself is left as it is";
            const bool loggedOff = hive == "HKCU" ? EventIndex("ExitWindowsEx 16 0") != SIZE_MAX : os.shellRequests.size() == 1;
            EXPECT_TRUE(loggedOff);
            EXPECT_TRUE(os.messageBoxes.empty());
            EXPECT_EQ(os.OpenKeyCount(), 0u);
        }
    }
    EXPECT_TRUE(app.Terminated());
}

// A standard user who elevated with an administrator's credentials: the
// desktop's user is thanked in their own hive and logged off by their shell.
TEST_F(Logoff, YesForADesktopUserOtherThanPelvanesThanksAndLogsOffThatUser)
{
    os.shellWindowUser = kOtherUser;
    os.AddKey(kOtherRunOnce);
    ApplyAnswering(IDYES);
    EXPECT_EQ(StoredText(kOtherRunOnce, "PelvaneThanks"), kThanks);
    EXPECT_EQ(os.FindValue(kRunOnce, "PelvaneThanks"), nullptr) << "not in the administrator's RunOnce";
    EXPECT_EQ(EventIndex("ExitWindowsEx"), SIZE_MAX) << "it would end only Pelvane's own logon session";
    ASSERT_EQ(os.shellRequests.size(), 1u);
    const auto& logOff = os.shellRequests[0];
    EXPECT_TRUE(logOff.byDesktopShell);
    EXPECT_EQ(logOff.file, "C:\\Windows\\System32\\shutdown.exe");
    EXPECT_EQ(logOff.parameters, "/l") << "without /f: programs are asked first";
    EXPECT_EQ(logOff.show, platform::SwHide);
    EXPECT_TRUE(app.Terminated());

    // Without a RunOnce key in that hive: no entry, and still the log-off.
    os.RemoveKey(kOtherRunOnce);
    os.shellRequests.clear();
    ApplyAnswering(IDYES);
    EXPECT_FALSE(os.KeyExists(kOtherRunOnce));
    EXPECT_EQ(os.shellRequests.size(), 1u);
}

TEST_F(Logoff, ALogOffOfTheOtherDesktopUserThatCannotBeRequestedShowsTheSystemsReasonAndKeepsTheWindow)
{
    os.shellWindowUser = kOtherUser;
    os.AddKey(kOtherRunOnce);
    os.Fail("FindWindowSW", platform::err::HresultNotFound);
    ApplyAnswering(IDYES);
    EXPECT_EQ(BoxTexts(), std::vector<std::string>{"Systemfehler.  Code: -2147023728.\nElement not found."});
    EXPECT_TRUE(os.shellRequests.empty());
    EXPECT_EQ(EventIndex("ExitWindowsEx"), SIZE_MAX);
    EXPECT_EQ(StoredText(kOtherRunOnce, "PelvaneThanks"), kThanks) << "it takes effect at the next logon";
    EXPECT_FALSE(app.Terminated());
}

TEST_F(Logoff, WithoutTheSystemFolderNoLogOffProgramIsHandedToTheShell)
{
    os.shellWindowUser = kOtherUser;
    os.systemDirectory.clear();
    ApplyAnswering(IDYES);
    ASSERT_EQ(BoxTexts().size(), 1u);
    EXPECT_EQ(BoxTexts()[0].rfind("Systemfehler.  Code: 3.", 0), 0u) << BoxTexts()[0];
    EXPECT_TRUE(os.shellRequests.empty()) << "a bare name would be looked for in other folders";
    EXPECT_FALSE(app.Terminated());
}

TEST_F(Logoff, TheSameUserNoShellWindowOrAnUnreadableUserLogOffAsBefore)
{
    const struct {
        const char* situation;
        std::optional<std::string> shellUser;
        const char* failing;
    } cases[] = {
        {"the same user", std::nullopt, nullptr},
        {"no shell window", std::nullopt, nullptr},
        {"the shell's process cannot be opened", kOtherUser, "OpenProcess"},
        {"Pelvane's user cannot be read", kOtherUser, "GetTokenInformation(TokenUser)"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.situation);
        os.events.clear();
        os.ClearFailures();
        os.PutString(kRunOnce, "PelvaneThanks", "");
        os.shellWindowUser = std::string(c.situation) == "the same user" ? std::optional(os.processUser) : c.shellUser;
        if (c.failing) os.Fail(c.failing, platform::err::AccessDenied);
        ApplyAnswering(IDYES);
        EXPECT_EQ(Thanks(), kThanks);
        EXPECT_NE(EventIndex("ExitWindowsEx 16 0"), SIZE_MAX);
        EXPECT_TRUE(os.shellRequests.empty());
    }
}

TEST_F(Logoff, WhereAStepOfTheDesktopShellFailsTheLinksOpenThroughPelvanesOwnCallOnce)
{
    for (const std::string& step : platform::SimOs::kDesktopShellSteps) {
        SCOPED_TRACE(step);
        os.shellRequests.clear();
        os.ClearFailures();
        os.Fail(step, 0x80004005u /* E_FAIL */, 1);
        form->Image4->Click();
        ASSERT_EQ(os.shellRequests.size(), 1u);
        ExpectOpened(os.shellRequests[0], settings::HomePage, false);
    }
    EXPECT_TRUE(os.messageBoxes.empty());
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
