// "Apply": makes the shell's icon override for the shortcut overlay match the
// checked style.
#include "platform/Registry.h"
#include "platform/Shell.h"
#include "platform/Streams.h"
#include "ui/frmPelvane.h"

namespace pelvane {

namespace {

constexpr std::uint32_t kAccess64 = platform::access::KeyAllAccess | platform::access::Wow64_64Key;   // 0xF013F
const std::string kShellIconsKey = "Software\\Microsoft\\Windows\\CurrentVersion\\Explorer\\Shell Icons";
const std::string kShortcutOverlay = "29";

struct StyleChoice {
    ui::TcxRadioButton* TfrmPelvane::*button;
    const char* icon;   // the embedded icon file; none removes the override
};

// Tested in this order; the first checked one decides.
constexpr StyleChoice kStyles[] = {
    {&TfrmPelvane::rbtnArrow, nullptr},
    {&TfrmPelvane::rbtnSmallArrow, "SmallArrow"},
    {&TfrmPelvane::rbtnNoArrow, "NoArrow"},
};

}  // namespace

void TfrmPelvane::btnApplyClick(ui::TComponent&)
{
    for (const StyleChoice& style : kStyles) {
        if (!(this->*style.button)->Checked()) continue;
        if (!style.icon) {
            RemoveShellIconOverlay();
        } else {
            // The resource comes first: a missing one stops before anything is touched.
            const TResourceStream icon(os_, style.icon, platform::RtRcData);
            icon.SaveToFile(GetIconFileName());
            SetShellIconOverlay();
        }
        break;
    }
    AskForLogout();
}

void TfrmPelvane::RemoveShellIconOverlay()
{
    TRegistry reg(os_);
    reg.SetAccess(kAccess64);
    reg.SetRootKey(platform::hkey::LocalMachine);
    reg.OpenKey(kShellIconsKey, true);   // a missing key is created and stays behind, empty
    if (reg.ValueExists(kShortcutOverlay)) reg.DeleteValue(kShortcutOverlay);
    reg.CloseKey();
}

void TfrmPelvane::SetShellIconOverlay()
{
    TRegistry reg(os_);
    reg.SetAccess(kAccess64);
    reg.SetRootKey(platform::hkey::LocalMachine);
    reg.OpenKey(kShellIconsKey, true);   // a failure shows as the write's error
    reg.WriteString(kShortcutOverlay, GetIconFileName());
    reg.CloseKey();
}

std::string TfrmPelvane::GetIconFileName()
{
    const auto appData = CommonAppDataFolder(os_, Handle);
    // No allocator, or no folder: an empty path, which the file step refuses.
    if (!appData || appData->empty()) return {};
    const std::string folder = *appData + "\\vantrel software gmbh\\Pelvane";
    ForceDirectories(os_, folder);
    return folder + "\\Pelvane.ico";
}

}  // namespace pelvane
