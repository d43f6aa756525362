#pragma once
// The real backend: each call goes to the Windows API with the arguments given.
#include <memory>

#include "platform/Platform.h"

namespace pelvane::platform {

namespace win32 {
class SystemLibrary;
}

class Win32Os final : public Os {
public:
    Win32Os();
    ~Win32Os() override;
    Win32Os(const Win32Os&) = delete;
    Win32Os& operator=(const Win32Os&) = delete;

    Status RegCreateKeyEx(Handle root, const std::string& subKey, std::uint32_t options, std::uint32_t access,
                          Handle& key) override;
    Status RegOpenKeyEx(Handle root, const std::string& subKey, std::uint32_t access, Handle& key) override;
    Status RegSetValueEx(Handle key, const std::string& name, std::uint32_t type,
                         std::span<const std::uint8_t> data) override;
    Status RegQueryValueEx(Handle key, const std::string& name, std::uint32_t* type, std::vector<std::uint8_t>* data,
                           std::uint32_t* size) override;
    Status RegDeleteValue(Handle key, const std::string& name) override;
    Status RegCloseKey(Handle key) override;
    std::uint32_t GetFileAttributes(const std::string& path) override;
    Status CreateDirectory(const std::string& path, const Dacl* dacl) override;
    Status CreateFile(const std::string& path, std::uint32_t access, std::uint32_t share, std::uint32_t disposition,
                      std::uint32_t flags, Handle& file) override;
    Status WriteFile(Handle file, std::span<const std::uint8_t> data, std::uint32_t& written) override;
    Status FlushFileBuffers(Handle file) override;
    Status GetFileInformationByHandle(Handle file, FileInformation& info) override;
    Status SetFileInformationByHandle(Handle file, const std::string& to, bool replaceIfExists) override;
    Status SetFileRenameInfoEx(Handle file, const std::string& to, std::uint32_t flags) override;
    Status SetFileDispositionInfo(Handle file, bool deleteFile) override;
    Status GetFinalPathNameByHandle(Handle file, std::string& path) override;
    Status CloseHandle(Handle handle) override;
    Status DeleteFile(const std::string& path) override;
    Status GetSecurityInfo(Handle object, std::string& owner, std::optional<Dacl>* dacl) override;
    Status SetSecurityInfo(Handle object, const Dacl& dacl) override;
    Status SetKernelObjectSecurity(Handle object, const Dacl& dacl) override;
    std::string GetFullPathName(const std::string& path) override;
    std::string SystemErrorMessage(Status code) override;
    std::optional<std::span<const std::uint8_t>> FindResource(const ResId& name, const ResId& type) override;
    std::string ModuleFileName() override;
    bool SHGetMalloc() override;
    std::string CommonAppDataPath(Handle owner) override;
    void ShellExecute(Handle owner, const std::string& verb, const std::string& file, int show) override;
    std::uint32_t GetFileVersionInfoSize(const std::string& path) override;
    bool GetFileVersionInfo(const std::string& path, std::vector<std::uint8_t>& buffer) override;
    bool VerQueryRoot(std::span<const std::uint8_t> buffer, FixedFileInfo& info) override;
    std::uint32_t PlatformId() override;
    bool OpenProcessToken(std::uint32_t desiredAccess, Handle& token) override;
    Status GetTokenInformation(Handle token, std::string& owner) override;
    bool LookupPrivilegeValue(const std::string& name, std::uint64_t& luid) override;
    bool AdjustTokenPrivileges(Handle token, bool disableAll, const TokenPrivileges& newState,
                               std::uint32_t bufferLength, TokenPrivileges& previous,
                               std::uint32_t& returnLength) override;
    bool ExitWindowsEx(std::uint32_t flags, std::uint32_t reason) override;
    int MessageBox(Handle owner, const std::string& text, const std::string& caption, std::uint32_t flags) override;
    std::optional<int> TaskDialogIndirect(const DialogRequest& request) override;
    int MessageWindow(const DialogRequest& request) override;
    Handle GetActiveWindow() override;
    std::string CharLowerBuff(const std::string& text) override;
    bool GdiplusCheck() override;

    Status RegOpenLinkKey(Handle root, const std::string& subKey, std::uint32_t access, Handle& key) override;
    Status ProcessUser(std::string& user) override;
    std::optional<Status> ShellWindowUser(std::string& user) override;
    Status DesktopShellExecute(const std::string& file, const std::string& parameters, const std::string& verb,
                               int show) override;
    std::string SystemDirectory() override;

private:
    const win32::SystemLibrary& VersionLibrary();

    std::unique_ptr<win32::SystemLibrary> version_;   // loaded on the first version query
};

}  // namespace pelvane::platform
