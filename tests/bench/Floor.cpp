// The floor the benchmark compares Pelvane.exe with: a bare window built with
// the same toolchain, flags and manifest that loads the same system pieces
// (common controls 6, COM, GDI+ started, shell32, version.dll) and does the
// work Pelvane's features need, in the least way that is as safe:
// - before the window shows, it decodes the same four PNG pictures through
//   GDI+ into premultiplied bitmaps, and draws them at each paint;
// - it has one choice, "Small Arrow", that the benchmark clicks before "Apply"
//   as it does Pelvane's;
// - its "Apply" finds the all-users folder through the same shell calls, holds
//   each level of the icon's folder below it (opened without following links,
//   sharing no deletion, its owner checked; the icon's own folder gets its
//   protected DACL through the handle), writes the same icon to a new file
//   beside Pelvane.ico that it checks, flushes and renames over it by handle,
//   sets value "29" in the 64-bit view and lets the levels go; then it asks
//   its Yes/No question in a task dialog set up as Pelvane's: custom buttons
//   with the captions of its translation table, a default button,
//   cancellation and the callback that ends the dialog on IDCANCEL.
// With the argument "plain" it is the bare floor: no pictures, no write, a
// task dialog with common buttons.
#include <windows.h>
#include <commctrl.h>
#include <shlobj.h>
#include <shlwapi.h>
#include <aclapi.h>
#include <sddl.h>
#include <objidl.h>
#include <gdiplus.h>

#include <cstddef>
#include <cstring>
#include <cwchar>
#include <utility>

namespace {

constexpr int kApply = 1;
bool plain = false;

struct Picture {
    HBITMAP bitmap = nullptr;
    int width = 0;
    int height = 0;
    int left = 0;
    int top = 0;
};
// Where Pelvane's window shows them.
Picture pictures[] = {{nullptr, 0, 0, 144, 20}, {nullptr, 0, 0, 103, 317}, {nullptr, 0, 0, 229, 317},
                      {nullptr, 0, 0, 360, 317}};
// Their resources, named as in Floor.rc.in.
constexpr const wchar_t* kPictureNames[] = {L"LOGO", L"ARROW", L"SMALLARROW", L"NOARROW"};

std::pair<const void*, DWORD> Resource(const wchar_t* name)
{
    HMODULE self = ::GetModuleHandleW(nullptr);
    HRSRC found = ::FindResourceW(self, name, RT_RCDATA);
    HGLOBAL loaded = found ? ::LoadResource(self, found) : nullptr;
    if (!loaded) return {nullptr, 0};
    return {::LockResource(loaded), ::SizeofResource(self, found)};
}

// Decoded as Pelvane decodes them: GDI+ writes premultiplied rows into a DIB.
void Decode(Picture& picture, const wchar_t* name)
{
    const auto [data, size] = Resource(name);
    if (!data) return;
    IStream* stream = ::SHCreateMemStream(static_cast<const BYTE*>(data), size);
    if (!stream) return;
    {
        Gdiplus::Bitmap image(stream);
        const int width = static_cast<int>(image.GetWidth());
        const int height = static_cast<int>(image.GetHeight());
        BITMAPINFO info = {};
        info.bmiHeader.biSize = sizeof(info.bmiHeader);
        info.bmiHeader.biWidth = width;
        info.bmiHeader.biHeight = -height;
        info.bmiHeader.biPlanes = 1;
        info.bmiHeader.biBitCount = 32;
        info.bmiHeader.biCompression = BI_RGB;
        void* bits = nullptr;
        HBITMAP bitmap = ::CreateDIBSection(nullptr, &info, DIB_RGB_COLORS, &bits, nullptr, 0);
        Gdiplus::BitmapData rows = {};
        rows.Width = static_cast<UINT>(width);
        rows.Height = static_cast<UINT>(height);
        rows.Stride = width * 4;
        rows.PixelFormat = PixelFormat32bppPARGB;
        rows.Scan0 = bits;
        const Gdiplus::Rect all(0, 0, width, height);
        if (bitmap && image.LockBits(&all, Gdiplus::ImageLockModeRead | Gdiplus::ImageLockModeUserInputBuf,
                                     PixelFormat32bppPARGB, &rows) == Gdiplus::Ok) {
            image.UnlockBits(&rows);
            picture.bitmap = bitmap;
            picture.width = width;
            picture.height = height;
        } else if (bitmap) {
            ::DeleteObject(bitmap);
        }
    }
    stream->Release();
}

void Paint(HWND window)
{
    PAINTSTRUCT paint;
    HDC dc = ::BeginPaint(window, &paint);
    HDC source = ::CreateCompatibleDC(dc);
    for (const Picture& picture : pictures) {
        if (!picture.bitmap) continue;
        HGDIOBJ previous = ::SelectObject(source, picture.bitmap);
        const BLENDFUNCTION blend = {AC_SRC_OVER, 0, 255, AC_SRC_ALPHA};
        ::GdiAlphaBlend(dc, picture.left, picture.top, picture.width, picture.height, source, 0, 0, picture.width,
                        picture.height, blend);
        ::SelectObject(source, previous);
    }
    ::DeleteDC(source);
    ::EndPaint(window, &paint);
}

// A handle closed on every path out.
class Held {
public:
    Held() = default;
    explicit Held(HANDLE handle) : handle_(handle == INVALID_HANDLE_VALUE ? nullptr : handle) {}
    ~Held()
    {
        if (handle_) ::CloseHandle(handle_);
    }
    Held(Held&& other) noexcept : handle_(std::exchange(other.handle_, nullptr)) {}
    Held& operator=(Held&& other) noexcept
    {
        std::swap(handle_, other.handle_);
        return *this;
    }
    HANDLE Get() const { return handle_; }
    explicit operator bool() const { return handle_ != nullptr; }

private:
    HANDLE handle_ = nullptr;
};

// Memory the system allocated for a result.
struct LocalMemory {
    void* memory = nullptr;
    ~LocalMemory() { ::LocalFree(memory); }
};

// The icon's folder as Pelvane names it, through the shell's allocator.
bool CommonAppData(wchar_t* folder)
{
    IMalloc* allocator = nullptr;
    if (FAILED(::SHGetMalloc(&allocator)) || !allocator) return false;
    LPITEMIDLIST items = nullptr;
    ::SHGetSpecialFolderLocation(nullptr, CSIDL_COMMON_APPDATA, &items);
    const bool found = items && ::SHGetPathFromIDListW(items, folder) && *folder;
    if (items) allocator->Free(items);
    allocator->Release();
    return found;
}

// Who may own a level: the system's own accounts, the folder the levels lie in
// (whose owner can replace anything below it anyway) and the owner the
// program's token gives what it creates, looked up in that order when needed.
class Owners {
public:
    explicit Owners(const wchar_t* base) : base_(base)
    {
        ::ConvertStringSidToSidW(L"S-1-5-80-956008885-3418522649-1831038044-1853292631-2271478464", &installer_.memory);
    }
    bool Trusted(PSID owner)
    {
        if (::IsWellKnownSid(owner, WinBuiltinAdministratorsSid) || ::IsWellKnownSid(owner, WinLocalSystemSid) ||
            (installer_.memory && ::EqualSid(owner, installer_.memory))) {
            return true;
        }
        if (!baseRead_) {
            baseRead_ = true;
            const Held folder(::CreateFileW(base_, READ_CONTROL, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE,
                                            nullptr, OPEN_EXISTING, FILE_FLAG_BACKUP_SEMANTICS, nullptr));
            if (folder) {
                ::GetSecurityInfo(folder.Get(), SE_FILE_OBJECT, OWNER_SECURITY_INFORMATION, &baseOwner_, nullptr,
                                  nullptr, nullptr, &baseMemory_.memory);
            }
        }
        if (baseOwner_ && ::EqualSid(owner, baseOwner_)) return true;
        if (!tokenRead_) {
            tokenRead_ = true;
            HANDLE opened = nullptr;
            if (::OpenProcessToken(::GetCurrentProcess(), TOKEN_QUERY, &opened)) {
                const Held token(opened);
                DWORD size = sizeof(token_);
                if (!::GetTokenInformation(token.Get(), TokenOwner, token_, size, &size)) token_[0] = 0;
            }
        }
        const auto* tokenOwner = reinterpret_cast<const TOKEN_OWNER*>(token_);
        return token_[0] != 0 && tokenOwner->Owner && ::EqualSid(owner, tokenOwner->Owner);
    }

private:
    const wchar_t* base_;
    bool baseRead_ = false;
    bool tokenRead_ = false;
    PSID baseOwner_ = nullptr;
    LocalMemory baseMemory_;
    LocalMemory installer_;   // TrustedInstaller's SID
    alignas(TOKEN_OWNER) BYTE token_[sizeof(TOKEN_OWNER) + SECURITY_MAX_SID_SIZE] = {};
};

// The icon folder's own DACL: system and administrators full, users read,
// inherited by all below it, protected from the parent's entries.
struct FolderSecurity {
    FolderSecurity()
    {
        DWORD size = sizeof(system);
        ::CreateWellKnownSid(WinLocalSystemSid, nullptr, system, &size);
        size = sizeof(administrators);
        ::CreateWellKnownSid(WinBuiltinAdministratorsSid, nullptr, administrators, &size);
        size = sizeof(users);
        ::CreateWellKnownSid(WinBuiltinUsersSid, nullptr, users, &size);
        constexpr DWORD inherit = OBJECT_INHERIT_ACE | CONTAINER_INHERIT_ACE;
        ok = ::InitializeAcl(reinterpret_cast<PACL>(acl), sizeof(acl), ACL_REVISION) &&
             ::AddAccessAllowedAceEx(reinterpret_cast<PACL>(acl), ACL_REVISION, inherit, FILE_ALL_ACCESS, system) &&
             ::AddAccessAllowedAceEx(reinterpret_cast<PACL>(acl), ACL_REVISION, inherit, FILE_ALL_ACCESS,
                                     administrators) &&
             ::AddAccessAllowedAceEx(reinterpret_cast<PACL>(acl), ACL_REVISION, inherit,
                                     FILE_GENERIC_READ | FILE_GENERIC_EXECUTE, users) &&
             ::InitializeSecurityDescriptor(&descriptor, SECURITY_DESCRIPTOR_REVISION) &&
             ::SetSecurityDescriptorDacl(&descriptor, TRUE, reinterpret_cast<PACL>(acl), FALSE) &&
             ::SetSecurityDescriptorControl(&descriptor, SE_DACL_PROTECTED, SE_DACL_PROTECTED);
    }
    alignas(DWORD) BYTE system[SECURITY_MAX_SID_SIZE] = {};
    alignas(DWORD) BYTE administrators[SECURITY_MAX_SID_SIZE] = {};
    alignas(DWORD) BYTE users[SECURITY_MAX_SID_SIZE] = {};
    alignas(DWORD) BYTE acl[256] = {};
    SECURITY_DESCRIPTOR descriptor = {};
    bool ok = false;
};

bool IsPlainFolder(DWORD attributes)
{
    return (attributes & (FILE_ATTRIBUTE_DIRECTORY | FILE_ATTRIBUTE_REPARSE_POINT)) == FILE_ATTRIBUTE_DIRECTORY;
}

// One level of the icon's folder, made when missing, opened without following
// a link, with listing access and sharing no deletion (so it cannot be renamed
// away or replaced while held), refused unless a real folder with a trusted
// owner. The icon's own folder gets its DACL through the handle.
Held HoldLevel(const wchar_t* level, bool own, Owners& owners, FolderSecurity& security)
{
    const DWORD access = READ_CONTROL | FILE_READ_ATTRIBUTES | FILE_LIST_DIRECTORY | (own ? WRITE_DAC : 0);
    const auto open = [&] {
        return Held(::CreateFileW(level, access, FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr, OPEN_EXISTING,
                                  FILE_FLAG_BACKUP_SEMANTICS | FILE_FLAG_OPEN_REPARSE_POINT, nullptr));
    };
    Held folder = open();
    if (!folder && ::GetLastError() == ERROR_FILE_NOT_FOUND) {
        SECURITY_ATTRIBUTES attributes = {sizeof(attributes), &security.descriptor, FALSE};
        if (!::CreateDirectoryW(level, own ? &attributes : nullptr) && ::GetLastError() != ERROR_ALREADY_EXISTS) {
            return {};
        }
        folder = open();
    }
    if (!folder) return {};
    BY_HANDLE_FILE_INFORMATION info = {};
    if (!::GetFileInformationByHandle(folder.Get(), &info) || !IsPlainFolder(info.dwFileAttributes)) return {};
    PSID owner = nullptr;
    LocalMemory memory;
    if (::GetSecurityInfo(folder.Get(), SE_FILE_OBJECT, OWNER_SECURITY_INFORMATION, &owner, nullptr, nullptr, nullptr,
                          &memory.memory) != ERROR_SUCCESS ||
        !owners.Trusted(owner)) {
        return {};
    }
    if (own && !::SetKernelObjectSecurity(folder.Get(), DACL_SECURITY_INFORMATION, &security.descriptor)) return {};
    return folder;
}

// The icon to a new file, checked (one name, no link), written, flushed and
// renamed over `icon` by its handle; removed again on any failure.
bool WriteAndReplace(const wchar_t* temporary, const wchar_t* icon, const void* data, DWORD size)
{
    const Held file(::CreateFileW(temporary, GENERIC_READ | GENERIC_WRITE | DELETE, 0, nullptr, CREATE_NEW,
                                  FILE_ATTRIBUTE_NORMAL | FILE_FLAG_OPEN_REPARSE_POINT, nullptr));
    if (!file) return false;
    BY_HANDLE_FILE_INFORMATION info = {};
    DWORD written = 0;
    const std::size_t nameBytes = std::wcslen(icon) * sizeof(wchar_t);
    alignas(FILE_RENAME_INFO) BYTE rename[sizeof(FILE_RENAME_INFO) + (MAX_PATH + 64) * sizeof(wchar_t)] = {};
    if (offsetof(FILE_RENAME_INFO, FileName) + nameBytes + sizeof(wchar_t) > sizeof(rename)) return false;
    auto* to = reinterpret_cast<FILE_RENAME_INFO*>(rename);
    to->ReplaceIfExists = TRUE;
    to->FileNameLength = static_cast<DWORD>(nameBytes);
    std::memcpy(to->FileName, icon, nameBytes);
    const bool moved = ::GetFileInformationByHandle(file.Get(), &info) && info.nNumberOfLinks == 1 &&
                       (info.dwFileAttributes & FILE_ATTRIBUTE_REPARSE_POINT) == 0 &&
                       ::WriteFile(file.Get(), data, size, &written, nullptr) && written == size &&
                       ::FlushFileBuffers(file.Get()) &&
                       ::SetFileInformationByHandle(file.Get(), FileRenameInfo, rename,
                                                    static_cast<DWORD>(offsetof(FILE_RENAME_INFO, FileName) + nameBytes +
                                                                       sizeof(wchar_t)));
    if (!moved) {
        FILE_DISPOSITION_INFO remove = {TRUE};
        ::SetFileInformationByHandle(file.Get(), FileDispositionInfo, &remove, sizeof(remove));
    }
    return moved;
}

// The least write as safe as Pelvane's: the folder found through the same
// shell calls, each level below it held as above until the value is written,
// and the icon written to a new file that is checked (one name, no link),
// flushed and renamed over the icon by its handle.
void WriteIcon()
{
    wchar_t base[MAX_PATH + 1] = {};
    if (!CommonAppData(base)) return;
    wchar_t levels[2][MAX_PATH + 64];
    std::wcscat(std::wcscpy(levels[0], base), L"\\vantrel software gmbh");
    std::wcscat(std::wcscpy(levels[1], levels[0]), L"\\Pelvane");
    FolderSecurity security;
    if (!security.ok) return;
    Owners owners(base);
    Held held[2];
    for (int i = 0; i < 2; ++i) {
        held[i] = HoldLevel(levels[i], i == 1, owners, security);
        if (!held[i]) return;
    }
    wchar_t icon[MAX_PATH + 64];
    wchar_t temporary[MAX_PATH + 64];
    std::wcscat(std::wcscpy(icon, levels[1]), L"\\Pelvane.ico");
    std::wcscat(std::wcscpy(temporary, icon), L".new");

    const auto [data, size] = Resource(L"SMALLARROWICON");
    if (!data || !WriteAndReplace(temporary, icon, data, size)) return;

    HKEY key = nullptr;
    if (::RegCreateKeyExW(HKEY_LOCAL_MACHINE, L"Software\\Microsoft\\Windows\\CurrentVersion\\Explorer\\Shell Icons", 0,
                          nullptr, 0, KEY_SET_VALUE | KEY_WOW64_64KEY, nullptr, &key, nullptr) == ERROR_SUCCESS) {
        ::RegSetValueExW(key, L"29", 0, REG_SZ, reinterpret_cast<const BYTE*>(icon),
                         static_cast<DWORD>((std::wcslen(icon) + 1) * sizeof(wchar_t)));
        ::RegCloseKey(key);
    }
}

LRESULT CALLBACK CancellableDialog(HWND window, UINT message, WPARAM wParam, LPARAM lParam, UINT_PTR, DWORD_PTR)
{
    if (message == WM_COMMAND && LOWORD(wParam) == IDCANCEL && lParam == 0) {
        ::EndDialog(window, IDCANCEL);
        return 0;
    }
    return ::DefSubclassProc(window, message, wParam, lParam);
}

HRESULT CALLBACK DialogEvents(HWND window, UINT notification, WPARAM, LPARAM, LONG_PTR)
{
    if (notification == TDN_CREATED) ::SetWindowSubclass(window, CancellableDialog, 1, 0);
    if (notification == TDN_DESTROYED) ::RemoveWindowSubclass(window, CancellableDialog, 1);
    return S_OK;
}

void Ask(HWND owner)
{
    TASKDIALOGCONFIG config = {};
    config.cbSize = sizeof(config);
    config.hwndParent = owner;
    config.hInstance = ::GetModuleHandleW(nullptr);
    config.dwFlags = TDF_ALLOW_DIALOG_CANCELLATION;
    const TASKDIALOG_BUTTON buttons[] = {{IDYES, L"Yes"}, {IDNO, L"No"}};
    if (plain) {
        config.pszWindowTitle = L"Confirmation";
        config.pszMainIcon = TD_WARNING_ICON;
        config.pszContent = L"Log off now?";
        config.dwCommonButtons = TDCBF_YES_BUTTON | TDCBF_NO_BUTTON;
    } else {
        config.pszWindowTitle = L"Confirmation";
        config.pszMainIcon = TD_INFORMATION_ICON;
        config.pszContent = L"You have to logout to see the changes. Do you want to logout now?";
        config.cButtons = 2;
        config.pButtons = buttons;
        config.nDefaultButton = IDYES;
        config.pfCallback = DialogEvents;
    }
    int pressed = 0;
    ::TaskDialogIndirect(&config, &pressed, nullptr, nullptr);
    ::DestroyWindow(owner);
}

LRESULT CALLBACK WindowProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam)
{
    switch (message) {
    case WM_CREATE:
        // The choice "Apply" acts on, clicked before it as Pelvane's is: a
        // process's first click costs more under Wine (it reads the mouse settings).
        if (!plain) {
            ::CreateWindowExW(0, L"BUTTON", L"Small Arrow", WS_CHILD | WS_VISIBLE | WS_TABSTOP | BS_AUTORADIOBUTTON, 229,
                              385, 116, 17, window, nullptr, ::GetModuleHandleW(nullptr), nullptr);
        }
        ::CreateWindowExW(0, L"BUTTON", L"Apply", WS_CHILD | WS_VISIBLE | WS_TABSTOP | BS_PUSHBUTTON, 50, 415, 437, 35,
                          window, reinterpret_cast<HMENU>(kApply), ::GetModuleHandleW(nullptr), nullptr);
        return 0;
    case WM_PAINT:
        Paint(window);
        return 0;
    case WM_COMMAND:
        if (LOWORD(wParam) == kApply && HIWORD(wParam) == BN_CLICKED) {
            if (!plain) WriteIcon();
            Ask(window);
        }
        return 0;
    case WM_DESTROY:
        ::PostQuitMessage(0);
        return 0;
    default:
        return ::DefWindowProcW(window, message, wParam, lParam);
    }
}

}  // namespace

int WINAPI wWinMain(HINSTANCE instance, HINSTANCE, PWSTR arguments, int)
{
    plain = std::wcscmp(arguments, L"plain") == 0;
    ::InitCommonControls();
    ULONG_PTR gdiplus = 0;
    const Gdiplus::GdiplusStartupInput input;
    Gdiplus::GdiplusStartup(&gdiplus, &input, nullptr);
    ::CoInitializeEx(nullptr, COINIT_APARTMENTTHREADED);
    IMalloc* malloc = nullptr;
    if (SUCCEEDED(::SHGetMalloc(&malloc))) malloc->Release();
    wchar_t path[MAX_PATH + 1] = {};
    ::GetModuleFileNameW(nullptr, path, MAX_PATH);
    DWORD handle = 0;
    ::GetFileVersionInfoSizeW(path, &handle);
    if (!plain) {
        for (int i = 0; i < 4; ++i) Decode(pictures[i], kPictureNames[i]);
    }

    WNDCLASSEXW windowClass = {};
    windowClass.cbSize = sizeof(windowClass);
    windowClass.lpfnWndProc = WindowProc;
    windowClass.hInstance = instance;
    windowClass.hCursor = ::LoadCursorW(nullptr, IDC_ARROW);
    windowClass.hbrBackground = reinterpret_cast<HBRUSH>(COLOR_BTNFACE + 1);
    windowClass.lpszClassName = L"PelvaneFloor";
    ::RegisterClassExW(&windowClass);
    const DWORD style = WS_POPUP | WS_CAPTION | WS_SYSMENU | DS_MODALFRAME;
    RECT frame = {0, 0, 537, 528};
    ::AdjustWindowRectEx(&frame, style, FALSE, WS_EX_DLGMODALFRAME);
    const int width = frame.right - frame.left;
    const int height = frame.bottom - frame.top;
    HWND window = ::CreateWindowExW(WS_EX_DLGMODALFRAME | WS_EX_APPWINDOW, L"PelvaneFloor", L"Floor", style,
                                    (::GetSystemMetrics(SM_CXSCREEN) - width) / 2,
                                    (::GetSystemMetrics(SM_CYSCREEN) - height) / 2, width, height, nullptr, nullptr,
                                    instance, nullptr);
    ::ShowWindow(window, SW_SHOWNORMAL);
    ::UpdateWindow(window);
    MSG message;
    while (::GetMessageW(&message, nullptr, 0, 0) > 0) {
        if (::IsDialogMessageW(window, &message)) continue;
        ::TranslateMessage(&message);
        ::DispatchMessageW(&message);
    }
    for (const Picture& picture : pictures) {
        if (picture.bitmap) ::DeleteObject(picture.bitmap);
    }
    ::CoUninitialize();
    Gdiplus::GdiplusShutdown(gdiplus);
    return 0;
}
