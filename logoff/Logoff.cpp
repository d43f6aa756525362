// The log-off offer after every successful "Apply": the shell shows a changed
// overlay only in a new logon session.
#include "Settings.h"
#include "platform/Errors.h"
#include "platform/Registry.h"
#include "platform/Shell.h"
#include "ui/frmPelvane.h"

namespace pelvane {

using namespace platform;

namespace {
// The entry's value is all that is written: the key and those above it are
// only looked at (OpenKeyWithoutLinks adds that).
constexpr std::uint32_t kAccess64 = access::KeySetValue | access::Wow64_64Key;
constexpr const char* kRunOnce = "Software\\Microsoft\\Windows\\CurrentVersion\\RunOnce";
constexpr std::uint32_t EWX_LOGOFF = 0;
// Not EWX_FORCE: that ends other programs without asking, losing their unsaved
// work. They are asked and may save; only those that do not answer are ended.
constexpr std::uint32_t EWX_FORCEIFHUNG = 0x10;
constexpr int IDYES = 6;
}  // namespace

void TfrmPelvane::AskForLogout()
{
    const std::string question = siLang->GetText("sLogout");
    const int answer = siLang->MessageDlg(question, i18n::TMsgDlgType::mtConfirmation,
                                          {i18n::TMsgDlgBtn::mbYes, i18n::TMsgDlgBtn::mbNo}, 0);
    if (answer == IDYES) {
        // Who elevated with another account's credentials is the one to thank
        // and to log off, not the account the process runs as.
        const std::optional<std::string> desktopUser = OtherDesktopUser(os_);
        AddRunOnceDonation(desktopUser);
        if (!desktopUser) {
            ExitWindowsSession(EWX_LOGOFF | EWX_FORCEIFHUNG);
        } else if (const Status failed = LogOffDesktopUser(os_)) {
            throw EOSError(FormatMessage("Systemfehler.  Code: %s.\n%s",
                                         {std::to_string(static_cast<std::int32_t>(failed)), os_.SystemErrorMessage(failed)}));
        }
    } else {
        ShowDonation();
    }
    Close();
}

void TfrmPelvane::AddRunOnceDonation(const std::optional<std::string>& desktopUser)
{
    TRegistry reg(os_);
    reg.SetAccess(kAccess64);
    reg.SetRootKey(desktopUser ? hkey::Users : hkey::CurrentUser);
    if (reg.OpenKeyWithoutLinks(desktopUser ? *desktopUser + "\\" + kRunOnce : kRunOnce)) {
        reg.WriteString("PelvaneThanks", std::string("cmd /c start ") + settings::DonationPage);
        reg.CloseKey();
    }
}

bool TfrmPelvane::ExitWindowsSession(std::uint32_t flags)
{
    if (os_.PlatformId() == VerPlatformWin32Nt) {
        platform::Handle token = 0;
        if (os_.OpenProcessToken(TokenAdjustPrivileges | TokenQuery, token)) {
            TokenPrivileges privileges;
            TokenPrivileges previous;
            std::uint32_t returned = 0;
            if (os_.LookupPrivilegeValue("SeShutdownPrivilege", privileges.luid)) {
                privileges.privilegeCount = 1;
                privileges.attributes = SePrivilegeEnabled;
                // The result does not matter: the request below tells.
                os_.AdjustTokenPrivileges(token, false, privileges, kTokenPrivilegesSize, previous, returned);
            }
            os_.CloseHandle(token);
        }
    }
    return os_.ExitWindowsEx(flags, 0);
}

void TfrmPelvane::ShowDonation() { OpenWebAddress(os_, Handle, settings::DonationPage); }

}  // namespace pelvane
