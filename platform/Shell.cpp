#include "platform/Shell.h"

namespace pelvane {

using namespace platform;

std::optional<std::string> CommonAppDataFolder(Os& os, Handle owner)
{
    if (!os.SHGetMalloc()) return std::nullopt;
    return os.CommonAppDataPath(owner);
}

namespace {
bool DirectoryExists(Os& os, const std::string& path)
{
    const std::uint32_t attributes = os.GetFileAttributes(path);
    return attributes != file::InvalidAttributes && (attributes & file::AttributeDirectory) != 0;
}
}  // namespace

void ForceDirectories(Os& os, const std::string& folder)
{
    std::string path = folder;
    while (!path.empty() && (path.back() == '\\' || path.back() == '/')) path.pop_back();
    // A drive ("C:") or an empty rest ends the walk up.
    if (path.empty() || (path.size() <= 2 && path.back() == ':') || DirectoryExists(os, path)) return;
    const auto cut = path.find_last_of("\\/");
    if (cut != std::string::npos) ForceDirectories(os, path.substr(0, cut));
    os.CreateDirectory(path, nullptr);
}

void OpenWebAddress(Os& os, Handle owner, const std::string& address)
{
    if (os.DesktopShellExecute(address, "", "open", SwShowNormal) == err::Success) return;
    os.ShellExecute(owner, "open", address, SwShowNormal);
}

std::optional<std::string> OtherDesktopUser(Os& os)
{
    std::string desktopUser;
    std::string processUser;
    const std::optional<Status> shell = os.ShellWindowUser(desktopUser);
    if (!shell || *shell != err::Success || os.ProcessUser(processUser) != err::Success) return std::nullopt;
    if (desktopUser == processUser) return std::nullopt;
    return desktopUser;
}

Status LogOffDesktopUser(Os& os)
{
    // ExitWindowsEx from this process would end only its own logon session,
    // and from there only notifies the desktop's.
    // Only the system's own program, by its full path: never one a relative name finds.
    const std::string system = os.SystemDirectory();
    if (system.empty()) return err::PathNotFound;
    return os.DesktopShellExecute(system + "\\shutdown.exe", "/l", "open", SwHide);
}

}  // namespace pelvane
