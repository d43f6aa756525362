#pragma once
// The thin layer over the Windows operations the program uses. Each call
// mirrors one Windows API call (or a fixed short sequence of them) and reports
// what Windows reports; the objects above it (TRegistry, TResourceStream, ...)
// are written once against this interface. Two backends implement it: the real
// Win32 one and a simulated Windows for host tests.
#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <variant>
#include <vector>

namespace pelvane::platform {

using Handle = std::uintptr_t;   // HKEY, HWND, HANDLE values
using Status = std::uint32_t;    // a Win32 error code

namespace err {
constexpr Status Success = 0;
constexpr Status InvalidFunction = 1;
constexpr Status FileNotFound = 2;
constexpr Status PathNotFound = 3;
constexpr Status AccessDenied = 5;
constexpr Status InvalidHandle = 6;
constexpr Status NotEnoughMemory = 8;
constexpr Status SharingViolation = 32;
constexpr Status HandleDiskFull = 39;
constexpr Status NotSupported = 50;
constexpr Status FileExists = 80;
constexpr Status InvalidParameter = 87;
constexpr Status DiskFull = 112;
constexpr Status InvalidName = 123;
constexpr Status AlreadyExists = 183;
constexpr Status MoreData = 234;
constexpr Status NoToken = 1008;
constexpr Status ChildMustBeVolatile = 1021;
constexpr Status NoSuchPrivilege = 1313;
constexpr Status CantResolveFileName = 1921;
constexpr Status HresultNotFound = 0x80070490u;   // HRESULT_FROM_WIN32(ERROR_NOT_FOUND)
}  // namespace err

namespace hkey {
constexpr Handle CurrentUser = 0x80000001u;
constexpr Handle LocalMachine = 0x80000002u;
constexpr Handle Users = 0x80000003u;
}  // namespace hkey

namespace access {
constexpr std::uint32_t KeyAllAccess = 0xF003F;
constexpr std::uint32_t Wow64_64Key = 0x0100;
constexpr std::uint32_t Wow64_32Key = 0x0200;
constexpr std::uint32_t KeyRead = 0x20019;
constexpr std::uint32_t KeySetValue = 0x0002;
constexpr std::uint32_t KeyQueryValue = 0x0001;
}  // namespace access

namespace regtype {
constexpr std::uint32_t None = 0;
constexpr std::uint32_t Sz = 1;
constexpr std::uint32_t ExpandSz = 2;
constexpr std::uint32_t Binary = 3;
constexpr std::uint32_t Dword = 4;
}  // namespace regtype

// RegCreateKeyExW's dwOptions: a volatile key lives only until the system restarts.
namespace regoption {
constexpr std::uint32_t NonVolatile = 0;
constexpr std::uint32_t Volatile = 1;
}  // namespace regoption

// CreateFileW arguments the program uses.
namespace file {
constexpr std::uint32_t GenericRead = 0x80000000u;
constexpr std::uint32_t GenericWrite = 0x40000000u;
constexpr std::uint32_t Delete = 0x00010000;
constexpr std::uint32_t ReadControl = 0x00020000;
constexpr std::uint32_t WriteDac = 0x00040000;
constexpr std::uint32_t ReadAttributes = 0x0080;
constexpr std::uint32_t ListDirectory = 0x0001;   // FILE_LIST_DIRECTORY: a folder's data access, so share modes apply
constexpr std::uint32_t ShareRead = 0x1;
constexpr std::uint32_t ShareWrite = 0x2;
constexpr std::uint32_t ShareDelete = 0x4;
constexpr std::uint32_t CreateNew = 1;
constexpr std::uint32_t CreateAlways = 2;
constexpr std::uint32_t OpenExisting = 3;
constexpr std::uint32_t AttributeReadOnly = 0x01;
constexpr std::uint32_t AttributeDirectory = 0x10;
constexpr std::uint32_t AttributeNormal = 0x80;
constexpr std::uint32_t AttributeReparsePoint = 0x400;
constexpr std::uint32_t InvalidAttributes = 0xFFFFFFFFu;
constexpr std::uint32_t FlagOpenReparsePoint = 0x00200000;
constexpr std::uint32_t FlagBackupSemantics = 0x02000000;   // needed to open a folder
constexpr std::uint32_t AllAccess = 0x001F01FF;               // FILE_ALL_ACCESS
constexpr std::uint32_t ReadAndExecute = 0x001200A9;          // FILE_GENERIC_READ | FILE_GENERIC_EXECUTE
// FILE_RENAME_INFO's Flags for FileRenameInfoEx.
constexpr std::uint32_t RenameReplaceIfExists = 0x1;
constexpr std::uint32_t RenamePosixSemantics = 0x2;
}  // namespace file

// What GetFileInformationByHandle tells the program.
struct FileInformation {
    std::uint32_t attributes = 0;
    std::uint32_t links = 0;   // nNumberOfLinks
};

// Security identifiers, in their string form ("S-1-5-32-544").
namespace sid {
inline const std::string Administrators = "S-1-5-32-544";
inline const std::string System = "S-1-5-18";
inline const std::string Users = "S-1-5-32-545";
inline const std::string TrustedInstaller = "S-1-5-80-956008885-3418522649-1831038044-1853292631-2271478464";
}  // namespace sid

// One access-allowed entry of a DACL.
struct Ace {
    std::string sid;
    std::uint32_t mask = 0;
    std::uint32_t flags = 0;   // inheritance
    bool operator==(const Ace&) const = default;
};
using Dacl = std::vector<Ace>;
namespace ace {
constexpr std::uint32_t ObjectInherit = 0x1;
constexpr std::uint32_t ContainerInherit = 0x2;
constexpr std::uint32_t Inherited = 0x10;   // INHERITED_ACE: given by the parent, not set on the object
}  // namespace ace

// A resource name or type: a number (MAKEINTRESOURCE) or a text.
using ResId = std::variant<std::uint16_t, std::string>;
constexpr std::uint16_t RtRcData = 10;

// The fixed part of a version resource, as VerQueryValueW(L"\\") gives it.
struct FixedFileInfo {
    std::uint32_t signature = 0, strucVersion = 0;
    std::uint32_t fileVersionMS = 0, fileVersionLS = 0;
    std::uint32_t productVersionMS = 0, productVersionLS = 0;
    std::uint32_t flagsMask = 0, flags = 0, os = 0, fileType = 0, fileSubtype = 0;
    std::uint32_t fileDateMS = 0, fileDateLS = 0;
};

// TOKEN_PRIVILEGES with one entry: 16 bytes on the wire.
struct TokenPrivileges {
    std::uint32_t privilegeCount = 0;
    std::uint64_t luid = 0;
    std::uint32_t attributes = 0;
};
constexpr std::uint32_t kTokenPrivilegesSize = 16;   // as Windows lays it out: count, LUID, attributes
constexpr std::uint32_t SePrivilegeEnabled = 2;
constexpr std::uint32_t TokenAdjustPrivileges = 0x20;
constexpr std::uint32_t TokenQuery = 0x08;
constexpr std::uint32_t VerPlatformWin32Nt = 2;

constexpr int SwShowNormal = 1;
constexpr int SwHide = 0;

// One push button of a dialog, identified by the result it gives.
struct DialogButton {
    int id = 0;
    std::string caption;
};
// A modal question: for the task dialog, or for the program's own message window.
struct DialogRequest {
    Handle owner = 0;
    std::string title;
    std::string content;
    enum class Icon { None, Warning, Error, Information, Question } icon = Icon::None;
    std::vector<DialogButton> buttons;
    int defaultButton = 0;
    bool allowCancel = true;
    int cancelResult = 2;   // the own message window: what Escape and the close box answer
};

class Os {
public:
    virtual ~Os() = default;

    // advapi32 registry. `data == nullptr` asks without a data buffer; a given
    // buffer's size is what may be written (as lpcbData), and it is left holding
    // what was written. MoreData when the value does not fit: the buffer is then
    // emptied and `size` tells the value's size.
    virtual Status RegCreateKeyEx(Handle root, const std::string& subKey, std::uint32_t options, std::uint32_t access,
                                  Handle& key) = 0;
    virtual Status RegOpenKeyEx(Handle root, const std::string& subKey, std::uint32_t access, Handle& key) = 0;
    virtual Status RegSetValueEx(Handle key, const std::string& name, std::uint32_t type,
                                 std::span<const std::uint8_t> data) = 0;
    virtual Status RegQueryValueEx(Handle key, const std::string& name, std::uint32_t* type,
                                   std::vector<std::uint8_t>* data, std::uint32_t* size) = 0;
    virtual Status RegDeleteValue(Handle key, const std::string& name) = 0;
    virtual Status RegCloseKey(Handle key) = 0;

    // kernel32 files. Each returns a Status; a handle of 0 means none.
    virtual std::uint32_t GetFileAttributes(const std::string& path) = 0;
    // `dacl`: the new folder's protected DACL; nullptr inherits its parent's.
    virtual Status CreateDirectory(const std::string& path, const Dacl* dacl) = 0;
    // `flags`: dwFlagsAndAttributes.
    virtual Status CreateFile(const std::string& path, std::uint32_t access, std::uint32_t share,
                              std::uint32_t disposition, std::uint32_t flags, Handle& file) = 0;
    virtual Status WriteFile(Handle file, std::span<const std::uint8_t> data, std::uint32_t& written) = 0;
    virtual Status FlushFileBuffers(Handle file) = 0;
    virtual Status GetFileInformationByHandle(Handle file, FileInformation& info) = 0;
    // FileRenameInfo: renames the open file to the full path `to`.
    virtual Status SetFileInformationByHandle(Handle file, const std::string& to, bool replaceIfExists) = 0;
    // FileRenameInfoEx with `flags` (file::Rename...). Systems and file
    // systems without it refuse it with InvalidFunction, NotSupported or
    // InvalidParameter.
    virtual Status SetFileRenameInfoEx(Handle file, const std::string& to, std::uint32_t flags) = 0;
    // FileDispositionInfo: the open file's name goes when its last handle closes.
    virtual Status SetFileDispositionInfo(Handle file, bool deleteFile) = 0;
    // GetFinalPathNameByHandleW (normalized, with its drive letter), without the "\\?\" prefix.
    virtual Status GetFinalPathNameByHandle(Handle file, std::string& path) = 0;
    virtual Status CloseHandle(Handle handle) = 0;
    virtual Status DeleteFile(const std::string& path) = 0;
    // advapi32 security of an open file or folder: GetSecurityInfo asks for
    // its owner and, given `dacl`, its DACL too, which reads as nothing unless
    // it is protected and allows only; SetSecurityInfo gives it `dacl` as a
    // protected DACL and passes the inheritable entries on to all it holds.
    virtual Status GetSecurityInfo(Handle object, std::string& owner, std::optional<Dacl>* dacl) = 0;
    virtual Status SetSecurityInfo(Handle object, const Dacl& dacl) = 0;
    // SetKernelObjectSecurity(DACL_SECURITY_INFORMATION) with `dacl` in a
    // descriptor marked SE_DACL_PROTECTED: the object alone gets it. Unlike
    // SetSecurityInfo, nothing the folder already holds is touched; what is
    // created in it later inherits the inheritable entries.
    virtual Status SetKernelObjectSecurity(Handle object, const Dacl& dacl) = 0;
    virtual std::string GetFullPathName(const std::string& path) = 0;
    virtual std::string SystemErrorMessage(Status code) = 0;   // FormatMessageW, without trailing line break

    // kernel32 resources of the running module: the whole block, or nothing.
    virtual std::optional<std::span<const std::uint8_t>> FindResource(const ResId& name, const ResId& type) = 0;
    virtual std::string ModuleFileName() = 0;   // argument 0: the running executable's full path

    // shell32. SHGetMalloc's result; then SHGetSpecialFolderLocation +
    // SHGetPathFromIDListW into 261 units + IMalloc::Free, results not examined.
    virtual bool SHGetMalloc() = 0;
    virtual std::string CommonAppDataPath(Handle owner) = 0;
    virtual void ShellExecute(Handle owner, const std::string& verb, const std::string& file, int show) = 0;

    // version.dll
    virtual std::uint32_t GetFileVersionInfoSize(const std::string& path) = 0;
    virtual bool GetFileVersionInfo(const std::string& path, std::vector<std::uint8_t>& buffer) = 0;
    virtual bool VerQueryRoot(std::span<const std::uint8_t> buffer, FixedFileInfo& info) = 0;

    // Token and log-off (advapi32, user32).
    virtual std::uint32_t PlatformId() = 0;
    virtual bool OpenProcessToken(std::uint32_t desiredAccess, Handle& token) = 0;
    // GetTokenInformation(TokenOwner): the owner the token gives what it creates.
    virtual Status GetTokenInformation(Handle token, std::string& owner) = 0;
    virtual bool LookupPrivilegeValue(const std::string& name, std::uint64_t& luid) = 0;
    virtual bool AdjustTokenPrivileges(Handle token, bool disableAll, const TokenPrivileges& newState,
                                       std::uint32_t bufferLength, TokenPrivileges& previous,
                                       std::uint32_t& returnLength) = 0;
    virtual bool ExitWindowsEx(std::uint32_t flags, std::uint32_t reason) = 0;

    // user32 / comctl32 dialogs. TaskDialogIndirect gives nothing when the
    // loaded common controls do not offer it; MessageWindow is a modal window
    // of the program's own, centred on the screen.
    virtual int MessageBox(Handle owner, const std::string& text, const std::string& caption, std::uint32_t flags) = 0;
    virtual std::optional<int> TaskDialogIndirect(const DialogRequest& request) = 0;
    virtual int MessageWindow(const DialogRequest& request) = 0;
    virtual Handle GetActiveWindow() = 0;
    // user32 CharLowerBuffW over the whole text: lower-cased as the system
    // lower-cases, unit by unit, the length unchanged.
    virtual std::string CharLowerBuff(const std::string& text) = 0;

    // gdiplus.dll: the availability check. Its first call loads the library
    // from the system folder and starts it; every call says whether it is
    // usable. It shows nothing.
    virtual bool GdiplusCheck() = 0;

    // ---- Whose desktop it is, and acting for its user.
    // RegOpenKeyExW with REG_OPTION_OPEN_LINK: a registry link at the end of
    // `subKey` is opened itself, not followed (links above it still are).
    virtual Status RegOpenLinkKey(Handle root, const std::string& subKey, std::uint32_t access, Handle& key) = 0;
    // The string SID of a token's user (GetTokenInformation(TokenUser)): of
    // this process, and of the desktop shell's process (GetShellWindow,
    // GetWindowThreadProcessId, OpenProcess, OpenProcessToken, with
    // SeDebugPrivilege enabled for them). Nothing for the shell without a
    // shell window; each failure gives its system code.
    virtual Status ProcessUser(std::string& user) = 0;
    virtual std::optional<Status> ShellWindowUser(std::string& user) = 0;
    // The desktop shell's own ShellExecute, which runs `file` as the desktop's
    // user: IShellWindows::FindWindowSW(SWC_DESKTOP), its IShellBrowser's
    // active view, that view's IShellFolderViewDual, its Application as
    // IShellDispatch2, and ShellExecute. The HRESULT of the first step that
    // fails, HRESULT_FROM_WIN32(ERROR_NOT_FOUND) when no desktop window answers;
    // 0 when it was handed over.
    virtual Status DesktopShellExecute(const std::string& file, const std::string& parameters,
                                       const std::string& verb, int show) = 0;
    virtual std::string SystemDirectory() = 0;   // GetSystemDirectoryW
};

}  // namespace pelvane::platform
