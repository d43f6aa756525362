#include "platform/win32/Win32Os.h"

#include "platform/win32/WindowsApi.h"

#include <exdisp.h>
#include <servprov.h>
#include <shlguid.h>

#include <algorithm>
#include <cstddef>
#include <cstring>
#include <memory>

#include "platform/win32/GdiplusLibrary.h"
#include "platform/win32/SystemLibrary.h"
#include "platform/win32/WideText.h"

namespace pelvane::platform {

namespace {

HKEY Key(Handle handle) { return reinterpret_cast<HKEY>(handle); }
HWND Window(Handle handle) { return reinterpret_cast<HWND>(handle); }

// A resource id as the W functions take it: MAKEINTRESOURCE or a text.
class ResName {
public:
    explicit ResName(const ResId& id)
    {
        if (const auto* number = std::get_if<std::uint16_t>(&id)) {
            number_ = *number;
        } else {
            text_ = WideText(std::get<std::string>(id));
        }
    }
    LPCWSTR Get() const { return text_.empty() ? MAKEINTRESOURCEW(number_) : text_.c_str(); }

private:
    std::uint16_t number_ = 0;
    std::wstring text_;
};

// What a task dialog's callback and its subclass share.
struct TaskDialogState {
    bool allowCancel = false;
    bool answered = false;   // a button click went through: the dialog is ending
};

// Escape, Alt+F4 and the close box send IDCANCEL to a task dialog, which with
// TDF_ALLOW_DIALOG_CANCELLATION ends with that answer. The dialog sees it
// first; only when no click went through (Wine ignores IDCANCEL without a
// Cancel button) is it ended here: by the documented TDM_CLICK_BUTTON, and
// where that finds no such button either (Wine again), as the dialog box that
// Wine's task dialog is.
LRESULT CALLBACK CancellableDialog(HWND window, UINT message, WPARAM wParam, LPARAM lParam, UINT_PTR, DWORD_PTR data)
{
    const LRESULT result = ::DefSubclassProc(window, message, wParam, lParam);
    if (message == WM_COMMAND && LOWORD(wParam) == IDCANCEL) {
        const auto& state = *reinterpret_cast<const TaskDialogState*>(data);
        if (!state.answered) ::SendMessageW(window, TDM_CLICK_BUTTON, IDCANCEL, 0);
        if (!state.answered) ::EndDialog(window, IDCANCEL);
    }
    return result;
}

// Every icon a request can name: the task dialog's own where it has one, and
// the system's, which the own message window shows and the task dialog shows
// for a question.
struct DialogIcon {
    DialogRequest::Icon kind;
    PCWSTR taskDialog;
    LPCWSTR system;
};

const DialogIcon* IconOf(DialogRequest::Icon kind)
{
    static const DialogIcon icons[] = {{DialogRequest::Icon::Warning, TD_WARNING_ICON, IDI_WARNING},
                                       {DialogRequest::Icon::Error, TD_ERROR_ICON, IDI_ERROR},
                                       {DialogRequest::Icon::Information, TD_INFORMATION_ICON, IDI_INFORMATION},
                                       {DialogRequest::Icon::Question, nullptr, IDI_QUESTION}};
    for (const DialogIcon& icon : icons) {
        if (icon.kind == kind) return &icon;
    }
    return nullptr;   // Icon::None
}

HRESULT CALLBACK TaskDialogEvents(HWND window, UINT notification, WPARAM, LPARAM, LONG_PTR data)
{
    auto& state = *reinterpret_cast<TaskDialogState*>(data);
    if (notification == TDN_CREATED && state.allowCancel) {
        ::SetWindowSubclass(window, CancellableDialog, 1, reinterpret_cast<DWORD_PTR>(&state));
    }
    // S_OK to a click: the dialog closes with that button's id.
    if (notification == TDN_BUTTON_CLICKED) state.answered = true;
    if (notification == TDN_DESTROYED) ::RemoveWindowSubclass(window, CancellableDialog, 1);
    return S_OK;
}

}  // namespace

Status Win32Os::RegCreateKeyEx(Handle root, const std::string& subKey, std::uint32_t options, std::uint32_t access,
                               Handle& key)
{
    HKEY opened = nullptr;
    const LONG status =
        ::RegCreateKeyExW(Key(root), WideText(subKey).c_str(), 0, nullptr, options, access, nullptr, &opened, nullptr);
    key = reinterpret_cast<Handle>(opened);
    return static_cast<Status>(status);
}

Status Win32Os::RegOpenKeyEx(Handle root, const std::string& subKey, std::uint32_t access, Handle& key)
{
    HKEY opened = nullptr;
    const LONG status = ::RegOpenKeyExW(Key(root), WideText(subKey).c_str(), 0, access, &opened);
    key = reinterpret_cast<Handle>(opened);
    return static_cast<Status>(status);
}

Status Win32Os::RegSetValueEx(Handle key, const std::string& name, std::uint32_t type,
                              std::span<const std::uint8_t> data)
{
    return static_cast<Status>(::RegSetValueExW(Key(key), WideText(name).c_str(), 0, type, data.data(),
                                                static_cast<DWORD>(data.size())));
}

Status Win32Os::RegQueryValueEx(Handle key, const std::string& name, std::uint32_t* type,
                                std::vector<std::uint8_t>* data, std::uint32_t* size)
{
    DWORD valueType = 0;
    DWORD length = data ? static_cast<DWORD>(data->size()) : 0;
    BYTE none = 0;   // an empty buffer is still a buffer, not a size query
    const LONG status = ::RegQueryValueExW(Key(key), WideText(name).c_str(), nullptr, &valueType,
                                           data ? (data->empty() ? &none : data->data()) : nullptr, &length);
    if (data) data->resize(status == ERROR_SUCCESS ? length : 0);
    if (type) *type = valueType;
    if (size) *size = length;
    return static_cast<Status>(status);
}

Status Win32Os::RegDeleteValue(Handle key, const std::string& name)
{
    return static_cast<Status>(::RegDeleteValueW(Key(key), WideText(name).c_str()));
}

Status Win32Os::RegCloseKey(Handle key) { return static_cast<Status>(::RegCloseKey(Key(key))); }

std::uint32_t Win32Os::GetFileAttributes(const std::string& path) { return ::GetFileAttributesW(WideText(path).c_str()); }

namespace {

// A DACL built from its entries, in its own buffer.
class BuiltAcl {
public:
    explicit BuiltAcl(const Dacl& dacl)
    {
        std::vector<std::unique_ptr<void, decltype(&::LocalFree)>> sids;
        DWORD size = sizeof(ACL);
        for (const Ace& entry : dacl) {
            PSID sid = nullptr;
            if (!::ConvertStringSidToSidW(WideText(entry.sid).c_str(), &sid)) {
                status_ = ::GetLastError();
                return;
            }
            sids.emplace_back(sid, &::LocalFree);
            size += sizeof(ACCESS_ALLOWED_ACE) - sizeof(DWORD) + ::GetLengthSid(sid);
        }
        buffer_.assign(size, 0);
        if (!::InitializeAcl(Get(), size, ACL_REVISION)) {
            status_ = ::GetLastError();
            return;
        }
        for (std::size_t i = 0; i < dacl.size(); ++i) {
            if (!::AddAccessAllowedAceEx(Get(), ACL_REVISION, dacl[i].flags, dacl[i].mask, sids[i].get())) {
                status_ = ::GetLastError();
                return;
            }
        }
    }
    Status Result() const { return status_; }
    PACL Get() { return reinterpret_cast<PACL>(buffer_.data()); }

private:
    std::vector<std::uint8_t> buffer_;
    Status status_ = err::Success;
};

// A security descriptor with only a protected DACL built from `dacl`.
class ProtectedDescriptor {
public:
    explicit ProtectedDescriptor(const Dacl& dacl) : acl_(dacl), status_(acl_.Result())
    {
        if (status_ == err::Success &&
            (!::InitializeSecurityDescriptor(&descriptor_, SECURITY_DESCRIPTOR_REVISION) ||
             !::SetSecurityDescriptorDacl(&descriptor_, TRUE, acl_.Get(), FALSE) ||
             !::SetSecurityDescriptorControl(&descriptor_, SE_DACL_PROTECTED, SE_DACL_PROTECTED))) {
            status_ = ::GetLastError();
        }
    }
    ProtectedDescriptor(const ProtectedDescriptor&) = delete;   // it points into its own ACL
    ProtectedDescriptor& operator=(const ProtectedDescriptor&) = delete;
    Status Result() const { return status_; }
    PSECURITY_DESCRIPTOR Get() { return &descriptor_; }

private:
    BuiltAcl acl_;
    SECURITY_DESCRIPTOR descriptor_ = {};
    Status status_;
};

std::string SidText(PSID sid)
{
    LPWSTR text = nullptr;
    if (!::ConvertSidToStringSidW(sid, &text)) return {};
    std::string result = NarrowText(text);
    ::LocalFree(text);
    return result;
}

}  // namespace

Status Win32Os::CreateDirectory(const std::string& path, const Dacl* dacl)
{
    if (!dacl) return ::CreateDirectoryW(WideText(path).c_str(), nullptr) ? err::Success : ::GetLastError();
    ProtectedDescriptor descriptor(*dacl);
    if (descriptor.Result() != err::Success) return descriptor.Result();
    SECURITY_ATTRIBUTES security = {sizeof(security), descriptor.Get(), FALSE};
    return ::CreateDirectoryW(WideText(path).c_str(), &security) ? err::Success : ::GetLastError();
}

Status Win32Os::CreateFile(const std::string& path, std::uint32_t access, std::uint32_t share,
                           std::uint32_t disposition, std::uint32_t flags, Handle& file)
{
    const HANDLE handle = ::CreateFileW(WideText(path).c_str(), access, share, nullptr, disposition, flags, nullptr);
    if (handle == INVALID_HANDLE_VALUE) {
        file = 0;
        return ::GetLastError();
    }
    file = reinterpret_cast<Handle>(handle);
    return err::Success;
}

Status Win32Os::WriteFile(Handle file, std::span<const std::uint8_t> data, std::uint32_t& written)
{
    DWORD count = 0;
    const BOOL ok = ::WriteFile(reinterpret_cast<HANDLE>(file), data.data(), static_cast<DWORD>(data.size()), &count,
                                nullptr);
    written = count;
    return ok ? err::Success : ::GetLastError();
}

Status Win32Os::CloseHandle(Handle handle)
{
    return ::CloseHandle(reinterpret_cast<HANDLE>(handle)) ? err::Success : ::GetLastError();
}

Status Win32Os::FlushFileBuffers(Handle file)
{
    return ::FlushFileBuffers(reinterpret_cast<HANDLE>(file)) ? err::Success : ::GetLastError();
}

Status Win32Os::GetFileInformationByHandle(Handle file, FileInformation& info)
{
    BY_HANDLE_FILE_INFORMATION found = {};
    if (!::GetFileInformationByHandle(reinterpret_cast<HANDLE>(file), &found)) return ::GetLastError();
    info = {found.dwFileAttributes, found.nNumberOfLinks};
    return err::Success;
}

namespace {

// FILE_RENAME_INFO for `to`: its first field is ReplaceIfExists for
// FileRenameInfo and Flags for FileRenameInfoEx, one DWORD either way.
std::vector<std::uint8_t> RenameInfo(const std::string& to, DWORD first)
{
    const std::wstring name = WideText(to);
    const std::size_t nameBytes = name.size() * sizeof(wchar_t);
    std::vector<std::uint8_t> buffer(offsetof(FILE_RENAME_INFO, FileName) + nameBytes + sizeof(wchar_t), 0);
    auto* rename = reinterpret_cast<FILE_RENAME_INFO*>(buffer.data());
    std::memcpy(buffer.data(), &first, sizeof(first));
    rename->RootDirectory = nullptr;
    rename->FileNameLength = static_cast<DWORD>(nameBytes);
    std::copy(name.begin(), name.end(), rename->FileName);
    return buffer;
}

Status SetInformation(Handle file, FILE_INFO_BY_HANDLE_CLASS kind, void* data, std::size_t size)
{
    return ::SetFileInformationByHandle(reinterpret_cast<HANDLE>(file), kind, data, static_cast<DWORD>(size))
               ? err::Success
               : ::GetLastError();
}

}  // namespace

Status Win32Os::SetFileInformationByHandle(Handle file, const std::string& to, bool replaceIfExists)
{
    auto buffer = RenameInfo(to, replaceIfExists ? TRUE : FALSE);
    return SetInformation(file, FileRenameInfo, buffer.data(), buffer.size());
}

Status Win32Os::SetFileRenameInfoEx(Handle file, const std::string& to, std::uint32_t flags)
{
    constexpr auto kFileRenameInfoEx = static_cast<FILE_INFO_BY_HANDLE_CLASS>(22);   // Windows 10 1607 and later
    auto buffer = RenameInfo(to, flags);
    return SetInformation(file, kFileRenameInfoEx, buffer.data(), buffer.size());
}

Status Win32Os::SetFileDispositionInfo(Handle file, bool deleteFile)
{
    FILE_DISPOSITION_INFO disposition = {static_cast<BOOLEAN>(deleteFile ? TRUE : FALSE)};
    return SetInformation(file, FileDispositionInfo, &disposition, sizeof(disposition));
}

Status Win32Os::GetFinalPathNameByHandle(Handle file, std::string& path)
{
    const auto handle = reinterpret_cast<HANDLE>(file);
    const DWORD needed = ::GetFinalPathNameByHandleW(handle, nullptr, 0, FILE_NAME_NORMALIZED | VOLUME_NAME_DOS);
    if (needed == 0) return ::GetLastError();
    std::wstring name(needed, L'\0');
    const DWORD length = ::GetFinalPathNameByHandleW(handle, name.data(), needed, FILE_NAME_NORMALIZED | VOLUME_NAME_DOS);
    if (length == 0 || length >= needed) return length == 0 ? ::GetLastError() : err::MoreData;
    name.resize(length);
    if (name.rfind(L"\\\\?\\UNC\\", 0) == 0) {
        name = L"\\\\" + name.substr(8);
    } else if (name.rfind(L"\\\\?\\", 0) == 0) {
        name = name.substr(4);
    }
    path = NarrowText(name.c_str());
    return err::Success;
}

Status Win32Os::DeleteFile(const std::string& path)
{
    return ::DeleteFileW(WideText(path).c_str()) ? err::Success : ::GetLastError();
}

namespace {

// A protected DACL of access-allowed entries as the program writes them;
// nothing for any other.
std::optional<Dacl> ProtectedAllowDacl(PSECURITY_DESCRIPTOR descriptor, PACL acl)
{
    SECURITY_DESCRIPTOR_CONTROL control = 0;
    DWORD revision = 0;
    if (!acl || !::GetSecurityDescriptorControl(descriptor, &control, &revision) || (control & SE_DACL_PROTECTED) == 0) {
        return std::nullopt;
    }
    Dacl entries;
    for (DWORD i = 0; i < acl->AceCount; ++i) {
        void* entry = nullptr;
        if (!::GetAce(acl, i, &entry) || static_cast<ACE_HEADER*>(entry)->AceType != ACCESS_ALLOWED_ACE_TYPE) {
            return std::nullopt;
        }
        auto* allowed = static_cast<ACCESS_ALLOWED_ACE*>(entry);
        entries.push_back({SidText(&allowed->SidStart), allowed->Mask, allowed->Header.AceFlags});
    }
    return entries;
}

}  // namespace

Status Win32Os::GetSecurityInfo(Handle object, std::string& owner, std::optional<Dacl>* dacl)
{
    PSID sid = nullptr;
    PACL acl = nullptr;
    PSECURITY_DESCRIPTOR descriptor = nullptr;
    const DWORD status = ::GetSecurityInfo(reinterpret_cast<HANDLE>(object), SE_FILE_OBJECT,
                                           OWNER_SECURITY_INFORMATION | (dacl ? DACL_SECURITY_INFORMATION : 0), &sid,
                                           nullptr, dacl ? &acl : nullptr, nullptr, &descriptor);
    if (status != ERROR_SUCCESS) return status;
    owner = SidText(sid);
    if (dacl) *dacl = ProtectedAllowDacl(descriptor, acl);
    ::LocalFree(descriptor);
    return err::Success;
}

Status Win32Os::SetSecurityInfo(Handle object, const Dacl& dacl)
{
    BuiltAcl acl(dacl);
    if (acl.Result() != err::Success) return acl.Result();
    return ::SetSecurityInfo(reinterpret_cast<HANDLE>(object), SE_FILE_OBJECT,
                             DACL_SECURITY_INFORMATION | PROTECTED_DACL_SECURITY_INFORMATION, nullptr, nullptr, acl.Get(),
                             nullptr);
}

Status Win32Os::SetKernelObjectSecurity(Handle object, const Dacl& dacl)
{
    ProtectedDescriptor descriptor(dacl);
    if (descriptor.Result() != err::Success) return descriptor.Result();
    // The object alone gets the descriptor: unlike SetSecurityInfo it passes
    // no entries on to what a folder holds, which is why the documentation
    // steers file objects to SetSecurityInfo, and why it is used here.
    // SetFileSecurity, alike in that, takes a name instead of the held handle.
    return ::SetKernelObjectSecurity(reinterpret_cast<HANDLE>(object), DACL_SECURITY_INFORMATION, descriptor.Get())
               ? err::Success
               : ::GetLastError();
}

std::string Win32Os::GetFullPathName(const std::string& path)
{
    if (path.empty()) return {};
    const std::wstring wide = WideText(path);
    const DWORD needed = ::GetFullPathNameW(wide.c_str(), 0, nullptr, nullptr);
    if (needed == 0) return path;
    std::wstring full(needed, L'\0');
    const DWORD length = ::GetFullPathNameW(wide.c_str(), needed, full.data(), nullptr);
    full.resize(length);
    return NarrowText(full.c_str());
}

std::string Win32Os::SystemErrorMessage(Status code)
{
    wchar_t buffer[512] = {};
    const DWORD length = ::FormatMessageW(FORMAT_MESSAGE_FROM_SYSTEM | FORMAT_MESSAGE_IGNORE_INSERTS |
                                              FORMAT_MESSAGE_ARGUMENT_ARRAY,
                                          nullptr, code, 0, buffer, static_cast<DWORD>(std::size(buffer)), nullptr);
    if (length == 0) return {};
    std::string text = NarrowText(buffer);
    while (!text.empty() && (text.back() == '\n' || text.back() == '\r' || text.back() == ' ')) text.pop_back();
    return text;
}

std::optional<std::span<const std::uint8_t>> Win32Os::FindResource(const ResId& name, const ResId& type)
{
    const ResName resName(name);
    const ResName resType(type);
    HRSRC info = ::FindResourceW(nullptr, resName.Get(), resType.Get());
    if (!info) return std::nullopt;
    HGLOBAL loaded = ::LoadResource(nullptr, info);
    const DWORD size = ::SizeofResource(nullptr, info);
    const void* bytes = loaded ? ::LockResource(loaded) : nullptr;
    if (!bytes) return std::nullopt;
    return std::span<const std::uint8_t>(static_cast<const std::uint8_t*>(bytes), size);
}

std::string Win32Os::ModuleFileName()
{
    wchar_t path[MAX_PATH + 1] = {};
    ::GetModuleFileNameW(nullptr, path, MAX_PATH);
    return NarrowText(path);
}

bool Win32Os::SHGetMalloc()
{
    IMalloc* allocator = nullptr;
    if (FAILED(::SHGetMalloc(&allocator)) || !allocator) return false;
    allocator->Release();
    return true;
}

std::string Win32Os::CommonAppDataPath(Handle owner)
{
    IMalloc* allocator = nullptr;
    if (FAILED(::SHGetMalloc(&allocator)) || !allocator) return {};
    LPITEMIDLIST items = nullptr;
    wchar_t buffer[MAX_PATH + 1] = {};
    ::SHGetSpecialFolderLocation(Window(owner), CSIDL_COMMON_APPDATA, &items);
    if (items) {
        ::SHGetPathFromIDListW(items, buffer);
        allocator->Free(items);
    }
    allocator->Release();
    return NarrowText(buffer);
}

void Win32Os::ShellExecute(Handle owner, const std::string& verb, const std::string& file, int show)
{
    ::ShellExecuteW(Window(owner), WideText(verb).c_str(), WideText(file).c_str(), nullptr, nullptr, show);
}

Win32Os::Win32Os() = default;
Win32Os::~Win32Os() = default;

// version.dll is not among the libraries Windows always takes from the system
// folder, so it is never imported: the first query loads it from there by its
// path, and the three calls of one query share it.
const win32::SystemLibrary& Win32Os::VersionLibrary()
{
    if (!version_) version_ = std::make_unique<win32::SystemLibrary>(L"version.dll");
    return *version_;
}

std::uint32_t Win32Os::GetFileVersionInfoSize(const std::string& path)
{
    const auto function = VersionLibrary().Proc<decltype(&::GetFileVersionInfoSizeW)>("GetFileVersionInfoSizeW");
    if (!function) return 0;
    DWORD unused = 0;
    return function(WideText(path).c_str(), &unused);
}

bool Win32Os::GetFileVersionInfo(const std::string& path, std::vector<std::uint8_t>& buffer)
{
    const auto function = VersionLibrary().Proc<decltype(&::GetFileVersionInfoW)>("GetFileVersionInfoW");
    return function &&
           function(WideText(path).c_str(), 0, static_cast<DWORD>(buffer.size()), buffer.data()) != FALSE;
}

bool Win32Os::VerQueryRoot(std::span<const std::uint8_t> buffer, FixedFileInfo& info)
{
    const auto function = VersionLibrary().Proc<decltype(&::VerQueryValueW)>("VerQueryValueW");
    void* fixed = nullptr;
    UINT length = 0;
    if (!function || !function(buffer.data(), L"\\", &fixed, &length) || !fixed || length < sizeof(VS_FIXEDFILEINFO)) {
        return false;
    }
    const auto* source = static_cast<const VS_FIXEDFILEINFO*>(fixed);
    info = {source->dwSignature,        source->dwStrucVersion,     source->dwFileVersionMS, source->dwFileVersionLS,
            source->dwProductVersionMS, source->dwProductVersionLS, source->dwFileFlagsMask, source->dwFileFlags,
            source->dwFileOS,           source->dwFileType,         source->dwFileSubtype,   source->dwFileDateMS,
            source->dwFileDateLS};
    return true;
}

std::uint32_t Win32Os::PlatformId()
{
    OSVERSIONINFOW version = {};
    version.dwOSVersionInfoSize = sizeof(version);
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wdeprecated-declarations"
    ::GetVersionExW(&version);
#pragma GCC diagnostic pop
    return version.dwPlatformId;
}

bool Win32Os::OpenProcessToken(std::uint32_t desiredAccess, Handle& token)
{
    HANDLE opened = nullptr;
    const BOOL ok = ::OpenProcessToken(::GetCurrentProcess(), desiredAccess, &opened);
    token = reinterpret_cast<Handle>(opened);
    return ok != FALSE;
}

Status Win32Os::GetTokenInformation(Handle token, std::string& owner)
{
    DWORD size = 0;
    ::GetTokenInformation(reinterpret_cast<HANDLE>(token), TokenOwner, nullptr, 0, &size);
    if (size == 0) return ::GetLastError();
    std::vector<std::uint8_t> buffer(size);
    if (!::GetTokenInformation(reinterpret_cast<HANDLE>(token), TokenOwner, buffer.data(), size, &size)) {
        return ::GetLastError();
    }
    owner = SidText(reinterpret_cast<const TOKEN_OWNER*>(buffer.data())->Owner);
    return err::Success;
}

bool Win32Os::LookupPrivilegeValue(const std::string& name, std::uint64_t& luid)
{
    LUID id = {};
    if (!::LookupPrivilegeValueW(nullptr, WideText(name).c_str(), &id)) return false;
    luid = (static_cast<std::uint64_t>(static_cast<std::uint32_t>(id.HighPart)) << 32) | id.LowPart;
    return true;
}

bool Win32Os::AdjustTokenPrivileges(Handle token, bool disableAll, const TokenPrivileges& newState,
                                    std::uint32_t bufferLength, TokenPrivileges& previous,
                                    std::uint32_t& returnLength)
{
    static_assert(sizeof(TOKEN_PRIVILEGES) == 16);
    TOKEN_PRIVILEGES state = {};
    state.PrivilegeCount = newState.privilegeCount;
    state.Privileges[0].Luid.LowPart = static_cast<DWORD>(newState.luid);
    state.Privileges[0].Luid.HighPart = static_cast<LONG>(newState.luid >> 32);
    state.Privileges[0].Attributes = newState.attributes;
    TOKEN_PRIVILEGES before = {};
    DWORD length = returnLength;
    const BOOL ok = ::AdjustTokenPrivileges(reinterpret_cast<HANDLE>(token), disableAll, &state, bufferLength,
                                            &before, &length);
    previous = {before.PrivilegeCount,
                (static_cast<std::uint64_t>(static_cast<std::uint32_t>(before.Privileges[0].Luid.HighPart)) << 32) |
                    before.Privileges[0].Luid.LowPart,
                before.Privileges[0].Attributes};
    returnLength = length;
    return ok != FALSE;
}

bool Win32Os::ExitWindowsEx(std::uint32_t flags, std::uint32_t reason)
{
    return ::ExitWindowsEx(flags, reason) != FALSE;
}

int Win32Os::MessageBox(Handle owner, const std::string& text, const std::string& caption, std::uint32_t flags)
{
    return ::MessageBoxW(Window(owner), WideText(text).c_str(), WideText(caption).c_str(), flags);
}

std::optional<int> Win32Os::TaskDialogIndirect(const DialogRequest& request)
{
    using TaskDialogIndirectFn = HRESULT(WINAPI*)(const TASKDIALOGCONFIG*, int*, int*, BOOL*);
    HMODULE comctl = ::GetModuleHandleW(L"comctl32.dll");
    const auto function =
        comctl ? reinterpret_cast<TaskDialogIndirectFn>(
                     reinterpret_cast<void*>(::GetProcAddress(comctl, "TaskDialogIndirect")))
               : nullptr;
    if (!function) return std::nullopt;

    const std::wstring title = WideText(request.title);
    const std::wstring content = WideText(request.content);
    std::vector<std::wstring> captions;
    for (const auto& button : request.buttons) captions.push_back(WideText(button.caption));
    std::vector<TASKDIALOG_BUTTON> buttons;
    for (std::size_t i = 0; i < request.buttons.size(); ++i) {
        buttons.push_back({request.buttons[i].id, captions[i].c_str()});
    }
    TASKDIALOGCONFIG config = {};
    config.cbSize = sizeof(config);
    config.hwndParent = Window(request.owner);
    config.hInstance = ::GetModuleHandleW(nullptr);
    config.dwFlags = request.allowCancel ? TDF_ALLOW_DIALOG_CANCELLATION : 0;
    config.pszWindowTitle = title.c_str();
    if (const DialogIcon* icon = IconOf(request.icon)) {
        if (icon->taskDialog) {
            config.pszMainIcon = icon->taskDialog;
        } else {
            config.dwFlags |= TDF_USE_HICON_MAIN;
            config.hMainIcon = ::LoadIconW(nullptr, icon->system);   // shared: never destroyed
        }
    }
    config.pszContent = content.c_str();
    config.cButtons = static_cast<UINT>(buttons.size());
    config.pButtons = buttons.data();
    config.nDefaultButton = request.defaultButton;
    TaskDialogState state;
    state.allowCancel = request.allowCancel;
    config.pfCallback = TaskDialogEvents;
    config.lpCallbackData = reinterpret_cast<LONG_PTR>(&state);
    int pressed = IDCANCEL;
    if (FAILED(function(&config, &pressed, nullptr, nullptr))) return IDCANCEL;
    return pressed;
}

namespace {

// The own message window: a dialog made from an empty template, laid out to
// its text when it opens.
struct MessageWindowState {
    const DialogRequest* request;
    std::wstring content;
    std::vector<std::wstring> captions;
    HFONT font = nullptr;
    // Deleted once the call returns: after the window and the controls that hold it.
    ~MessageWindowState()
    {
        if (font) ::DeleteObject(font);
    }
};

constexpr int kTextId = 0xFFF0;
constexpr int kIconId = 0xFFF1;

INT_PTR CALLBACK MessageWindowProc(HWND dialog, UINT message, WPARAM wParam, LPARAM lParam)
{
    auto* state = reinterpret_cast<MessageWindowState*>(::GetWindowLongPtrW(dialog, DWLP_USER));
    switch (message) {
    case WM_INITDIALOG: {
        state = reinterpret_cast<MessageWindowState*>(lParam);
        ::SetWindowLongPtrW(dialog, DWLP_USER, lParam);
        const DialogRequest& request = *state->request;
        const HINSTANCE instance = ::GetModuleHandleW(nullptr);
        NONCLIENTMETRICSW metrics = {};
        metrics.cbSize = sizeof(metrics);
        ::SystemParametersInfoW(SPI_GETNONCLIENTMETRICS, sizeof(metrics), &metrics, 0);
        state->font = ::CreateFontIndirectW(&metrics.lfMessageFont);

        int left = 12;
        if (const DialogIcon* kind = IconOf(request.icon)) {
            HWND icon = ::CreateWindowExW(0, L"STATIC", nullptr, WS_CHILD | WS_VISIBLE | SS_ICON, 12, 12, 32, 32, dialog,
                                          reinterpret_cast<HMENU>(static_cast<INT_PTR>(kIconId)), instance, nullptr);
            ::SendMessageW(icon, STM_SETICON, reinterpret_cast<WPARAM>(::LoadIconW(nullptr, kind->system)), 0);
            left = 56;
        }
        HDC dc = ::GetDC(dialog);
        HGDIOBJ previous = ::SelectObject(dc, state->font);
        RECT text = {0, 0, 360, 0};
        ::DrawTextW(dc, state->content.c_str(), -1, &text, DT_CALCRECT | DT_WORDBREAK | DT_NOPREFIX);
        ::SelectObject(dc, previous);
        ::ReleaseDC(dialog, dc);
        HWND label = ::CreateWindowExW(0, L"STATIC", state->content.c_str(), WS_CHILD | WS_VISIBLE | SS_NOPREFIX, left, 16,
                                       text.right, text.bottom, dialog,
                                       reinterpret_cast<HMENU>(static_cast<INT_PTR>(kTextId)), instance, nullptr);
        ::SendMessageW(label, WM_SETFONT, reinterpret_cast<WPARAM>(state->font), FALSE);

        constexpr int buttonWidth = 88, buttonHeight = 26, gap = 8;
        const int count = static_cast<int>(request.buttons.size());
        const int clientWidth = std::max<int>(left + text.right + 12, count * (buttonWidth + gap) + 24);
        const int buttonsTop = std::max<int>(16 + text.bottom, 44) + 16;
        HWND focus = nullptr;
        for (int i = 0; i < count; ++i) {
            const DialogButton& button = request.buttons[static_cast<std::size_t>(i)];
            const bool isDefault = button.id == request.defaultButton;
            const int x = clientWidth - 12 - (count - i) * (buttonWidth + gap) + gap;
            HWND control = ::CreateWindowExW(0, L"BUTTON", state->captions[static_cast<std::size_t>(i)].c_str(),
                                             WS_CHILD | WS_VISIBLE | WS_TABSTOP | (isDefault ? BS_DEFPUSHBUTTON : BS_PUSHBUTTON),
                                             x, buttonsTop, buttonWidth, buttonHeight, dialog,
                                             reinterpret_cast<HMENU>(static_cast<INT_PTR>(button.id)), instance, nullptr);
            ::SendMessageW(control, WM_SETFONT, reinterpret_cast<WPARAM>(state->font), FALSE);
            if (isDefault) focus = control;
        }
        RECT frame = {0, 0, clientWidth, buttonsTop + buttonHeight + 12};
        ::AdjustWindowRectEx(&frame, static_cast<DWORD>(::GetWindowLongPtrW(dialog, GWL_STYLE)), FALSE,
                             static_cast<DWORD>(::GetWindowLongPtrW(dialog, GWL_EXSTYLE)));
        const int width = frame.right - frame.left;
        const int height = frame.bottom - frame.top;
        ::SetWindowPos(dialog, nullptr, (::GetSystemMetrics(SM_CXSCREEN) - width) / 2,
                       (::GetSystemMetrics(SM_CYSCREEN) - height) / 2, width, height, SWP_NOZORDER);
        ::SetWindowTextW(dialog, WideText(request.title).c_str());
        if (focus) {
            ::SendMessageW(dialog, DM_SETDEFID, static_cast<WPARAM>(request.defaultButton), 0);
            ::SetFocus(focus);
        }
        return FALSE;   // the focus is set
    }
    case WM_COMMAND:
        if (HIWORD(wParam) == BN_CLICKED) {
            const int id = LOWORD(wParam);
            const auto& buttons = state->request->buttons;
            const auto button = std::find_if(buttons.begin(), buttons.end(),
                                             [id](const DialogButton& b) { return static_cast<WORD>(b.id) == id; });
            // Escape and the close box send IDCANCEL: the dialog's cancel answer.
            if (button != buttons.end() && lParam != 0) {
                if (button->id != -1) ::EndDialog(dialog, button->id);   // "Help" does not close the window
            } else if (id == IDCANCEL) {
                ::EndDialog(dialog, state->request->cancelResult);
            }
            return TRUE;
        }
        break;
    default:
        break;
    }
    return FALSE;
}

}  // namespace

int Win32Os::MessageWindow(const DialogRequest& request)
{
    MessageWindowState state{&request, WideText(request.content), {}, nullptr};
    for (const auto& button : request.buttons) state.captions.push_back(WideText(button.caption));
    // An empty template: the controls are made when the window opens.
    struct alignas(4) Template {
        DLGTEMPLATE header;
        WORD menu, windowClass, title;
    } empty = {};
    empty.header.style = DS_MODALFRAME | WS_POPUP | WS_CAPTION | WS_SYSMENU;
    const INT_PTR result = ::DialogBoxIndirectParamW(::GetModuleHandleW(nullptr), &empty.header, Window(request.owner),
                                                     MessageWindowProc, reinterpret_cast<LPARAM>(&state));
    return result <= 0 ? request.cancelResult : static_cast<int>(result);
}

Handle Win32Os::GetActiveWindow() { return reinterpret_cast<Handle>(::GetActiveWindow()); }

std::string Win32Os::CharLowerBuff(const std::string& text)
{
    std::wstring buffer = WideText(text);
    ::CharLowerBuffW(buffer.data(), static_cast<DWORD>(buffer.size()));
    return NarrowText(buffer.c_str());
}

bool Win32Os::GdiplusCheck() { return win32::GdiplusLibrary::Started() != nullptr; }

// ---------------------------------------------------------------- whose desktop it is

namespace {

// One reference to a COM object, released when it goes.
template <typename Interface>
class ComRef {
public:
    ComRef() = default;
    ~ComRef()
    {
        if (object_) object_->Release();
    }
    ComRef(const ComRef&) = delete;
    ComRef& operator=(const ComRef&) = delete;
    Interface** Out() { return &object_; }
    void** OutVoid() { return reinterpret_cast<void**>(&object_); }
    Interface* operator->() const { return object_; }
    explicit operator bool() const { return object_ != nullptr; }

private:
    Interface* object_ = nullptr;
};

// A token's user as a string SID.
Status TokenUserOf(HANDLE token, std::string& user)
{
    DWORD size = 0;
    ::GetTokenInformation(token, TokenUser, nullptr, 0, &size);
    if (size == 0) return ::GetLastError();
    std::vector<std::uint8_t> buffer(size);
    if (!::GetTokenInformation(token, TokenUser, buffer.data(), size, &size)) return ::GetLastError();
    user = SidText(reinterpret_cast<const TOKEN_USER*>(buffer.data())->User.Sid);
    return err::Success;
}

class OwnedHandle {
public:
    explicit OwnedHandle(HANDLE handle = nullptr) : handle_(handle) {}
    ~OwnedHandle()
    {
        if (handle_) ::CloseHandle(handle_);
    }
    OwnedHandle(const OwnedHandle&) = delete;
    OwnedHandle& operator=(const OwnedHandle&) = delete;
    HANDLE Get() const { return handle_; }
    HANDLE* Out() { return &handle_; }

private:
    HANDLE handle_;
};

// A privilege of the process token enabled while this lives, then put back
// as it was; nothing changes where it cannot be enabled.
class EnabledPrivilege {
public:
    explicit EnabledPrivilege(const wchar_t* name)
    {
        TOKEN_PRIVILEGES wanted = {};
        wanted.PrivilegeCount = 1;
        wanted.Privileges[0].Attributes = SE_PRIVILEGE_ENABLED;
        if (!::OpenProcessToken(::GetCurrentProcess(), TOKEN_ADJUST_PRIVILEGES | TOKEN_QUERY, token_.Out()) ||
            !::LookupPrivilegeValueW(nullptr, name, &wanted.Privileges[0].Luid)) {
            return;
        }
        DWORD length = 0;
        adjusted_ = ::AdjustTokenPrivileges(token_.Get(), FALSE, &wanted, sizeof(previous_), &previous_, &length) &&
                    ::GetLastError() == ERROR_SUCCESS;
    }
    ~EnabledPrivilege()
    {
        if (adjusted_) ::AdjustTokenPrivileges(token_.Get(), FALSE, &previous_, 0, nullptr, nullptr);
    }
    EnabledPrivilege(const EnabledPrivilege&) = delete;
    EnabledPrivilege& operator=(const EnabledPrivilege&) = delete;

private:
    OwnedHandle token_;
    TOKEN_PRIVILEGES previous_ = {};
    bool adjusted_ = false;
};

// BSTRs come from oleaut32, which is never imported: loaded by its system path.
class BstrText {
public:
    BstrText(const win32::SystemLibrary& oleaut, const std::string& text)
        : free_(oleaut.Proc<decltype(&::SysFreeString)>("SysFreeString"))
    {
        const auto allocate = oleaut.Proc<decltype(&::SysAllocString)>("SysAllocString");
        if (allocate && free_) text_ = allocate(WideText(text).c_str());
    }
    ~BstrText()
    {
        if (text_) free_(text_);
    }
    BstrText(const BstrText&) = delete;
    BstrText& operator=(const BstrText&) = delete;
    BSTR Get() const { return text_; }
    VARIANT Variant() const
    {
        VARIANT variant = {};
        variant.vt = VT_BSTR;
        variant.bstrVal = text_;
        return variant;
    }

private:
    decltype(&::SysFreeString) free_;
    BSTR text_ = nullptr;
};

}  // namespace

Status Win32Os::RegOpenLinkKey(Handle root, const std::string& subKey, std::uint32_t access, Handle& key)
{
    HKEY opened = nullptr;
    const LONG status = ::RegOpenKeyExW(Key(root), WideText(subKey).c_str(), REG_OPTION_OPEN_LINK, access, &opened);
    key = reinterpret_cast<Handle>(opened);
    return static_cast<Status>(status);
}

Status Win32Os::ProcessUser(std::string& user)
{
    OwnedHandle token;
    if (!::OpenProcessToken(::GetCurrentProcess(), TOKEN_QUERY, token.Out())) return ::GetLastError();
    return TokenUserOf(token.Get(), user);
}

std::optional<Status> Win32Os::ShellWindowUser(std::string& user)
{
    const HWND shell = ::GetShellWindow();
    if (!shell) return std::nullopt;
    DWORD processId = 0;
    if (!::GetWindowThreadProcessId(shell, &processId)) return ::GetLastError();
    // The token of a process started by another account opens only with
    // SeDebugPrivilege enabled (OpenProcessToken's contract); it is enabled
    // for these two calls alone.
    const EnabledPrivilege debug(L"SeDebugPrivilege");
    const OwnedHandle process(::OpenProcess(PROCESS_QUERY_LIMITED_INFORMATION, FALSE, processId));
    if (!process.Get()) return ::GetLastError();
    OwnedHandle token;
    if (!::OpenProcessToken(process.Get(), TOKEN_QUERY, token.Out())) return ::GetLastError();
    return TokenUserOf(token.Get(), user);
}

Status Win32Os::DesktopShellExecute(const std::string& file, const std::string& parameters, const std::string& verb,
                                    int show)
{
    ComRef<IShellWindows> windows;
    HRESULT result = ::CoCreateInstance(CLSID_ShellWindows, nullptr, CLSCTX_LOCAL_SERVER, IID_IShellWindows,
                                        windows.OutVoid());
    if (FAILED(result)) return static_cast<Status>(result);
    VARIANT location = {};
    location.vt = VT_I4;
    location.lVal = CSIDL_DESKTOP;
    VARIANT root = {};
    LONG window = 0;
    ComRef<IDispatch> desktop;
    result = windows->FindWindowSW(&location, &root, SWC_DESKTOP, &window, SWFO_NEEDDISPATCH, desktop.Out());
    if (FAILED(result)) return static_cast<Status>(result);
    if (!desktop) return err::HresultNotFound;   // S_FALSE: no desktop window
    ComRef<IServiceProvider> provider;
    result = desktop->QueryInterface(IID_IServiceProvider, provider.OutVoid());
    if (FAILED(result)) return static_cast<Status>(result);
    ComRef<IShellBrowser> browser;
    result = provider->QueryService(SID_STopLevelBrowser, IID_IShellBrowser, browser.OutVoid());
    if (FAILED(result)) return static_cast<Status>(result);
    ComRef<IShellView> view;
    result = browser->QueryActiveShellView(view.Out());
    if (FAILED(result)) return static_cast<Status>(result);
    ComRef<IDispatch> background;
    result = view->GetItemObject(SVGIO_BACKGROUND, IID_IDispatch, background.OutVoid());
    if (FAILED(result)) return static_cast<Status>(result);
    ComRef<IShellFolderViewDual> folderView;
    result = background->QueryInterface(IID_IShellFolderViewDual, folderView.OutVoid());
    if (FAILED(result)) return static_cast<Status>(result);
    ComRef<IDispatch> application;
    result = folderView->get_Application(application.Out());
    if (FAILED(result)) return static_cast<Status>(result);
    ComRef<IShellDispatch2> shell;
    result = application->QueryInterface(IID_IShellDispatch2, shell.OutVoid());
    if (FAILED(result)) return static_cast<Status>(result);

    const win32::SystemLibrary oleaut(L"oleaut32.dll");
    const BstrText fileText(oleaut, file), parametersText(oleaut, parameters), verbText(oleaut, verb);
    if (!fileText.Get() || !parametersText.Get() || !verbText.Get()) return static_cast<Status>(E_OUTOFMEMORY);
    VARIANT folder = {};   // VT_EMPTY: the shell's own
    VARIANT showVariant = {};
    showVariant.vt = VT_I4;
    showVariant.lVal = show;
    // The method is IShellDispatch2::ShellExecute; shellapi.h's macro renamed it as shlobj.h declared it.
    result = shell->ShellExecuteW(fileText.Get(), parametersText.Variant(), folder, verbText.Variant(), showVariant);
    // Some shells answer S_FALSE when the program could not be started.
    if (result == S_OK) return err::Success;
    return static_cast<Status>(FAILED(result) ? result : E_FAIL);
}

std::string Win32Os::SystemDirectory()
{
    wchar_t folder[MAX_PATH] = {};
    const UINT length = ::GetSystemDirectoryW(folder, MAX_PATH);
    return length == 0 || length >= MAX_PATH ? std::string() : NarrowText(folder);
}

}  // namespace pelvane::platform
