// "Apply": makes the shell's icon override for the shortcut overlay match the
// checked style.
#include <algorithm>

#include "platform/Registry.h"
#include "platform/Shell.h"
#include "platform/Streams.h"
#include "ui/frmPelvane.h"

namespace pelvane {

namespace {

constexpr std::uint32_t kAccess64 = platform::access::KeyAllAccess | platform::access::Wow64_64Key;   // 0xF013F
const std::string kShellIconsKey = "Software\\Microsoft\\Windows\\CurrentVersion\\Explorer\\Shell Icons";
const std::string kShortcutOverlay = "29";
// The icon's folder below the all-users application-data folder, where
// ordinary users may create folders: each of its levels is checked.
const std::string kIconFolder = "\\vantrel software gmbh\\Pelvane";
const std::size_t kIconFolderLevels = static_cast<std::size_t>(std::ranges::count(kIconFolder, '\\'));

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

// When the key cannot be opened for the removal: whether value "29" may still
// be there. A missing key holds none, nor does one that reads without it.
bool OverrideMayRemain(platform::Os& os)
{
    TRegistry probe(os);
    probe.SetAccess(platform::access::KeyRead | platform::access::Wow64_64Key);
    probe.SetRootKey(platform::hkey::LocalMachine);
    if (!probe.OpenKey(kShellIconsKey, false)) return probe.LastError() != platform::err::FileNotFound;
    return probe.ValueExists(kShortcutOverlay);
}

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
            const std::string path = GetIconFileName();
            // The folders stay held until the shell's value points into them.
            const TFolderHold folders = icon.SaveToFile(path, kIconFolderLevels);
            SetShellIconOverlay(path);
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
    // A missing key is created and stays behind, empty.
    if (!reg.OpenKey(kShellIconsKey, true)) {
        if (OverrideMayRemain(os_)) reg.RaiseDeleteError(kShortcutOverlay);
        return;
    }
    // A value that is not there is nothing to remove.
    if (!reg.DeleteValue(kShortcutOverlay) && reg.LastError() != platform::err::FileNotFound) {
        reg.RaiseDeleteError(kShortcutOverlay);
    }
    reg.CloseKey();
}

void TfrmPelvane::SetShellIconOverlay(const std::string& path)
{
    // A failed folder lookup would point the shell at nothing (the save refuses it first).
    RequireFileName(os_, path);
    TRegistry reg(os_);
    reg.SetAccess(kAccess64);
    reg.SetRootKey(platform::hkey::LocalMachine);
    reg.OpenKey(kShellIconsKey, true);   // a failure shows as the write's error
    reg.WriteString(kShortcutOverlay, path);
    reg.CloseKey();
}

// The icon's path; the save makes its folders.
std::string TfrmPelvane::GetIconFileName()
{
    const auto appData = CommonAppDataFolder(os_, Handle);
    // No allocator, or no folder: an empty path, which the file step refuses.
    if (!appData || appData->empty()) return {};
    return *appData + kIconFolder + "\\Pelvane.ico";
}

}  // namespace pelvane
