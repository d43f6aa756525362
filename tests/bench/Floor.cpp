// The floor the benchmark compares Pelvane.exe with: a bare window built with
// the same toolchain, flags and manifest that loads the same system pieces
// (common controls 6, COM, GDI+ started, shell32, version.dll) and does the
// work Pelvane's features need, in the plain way:
// - before the window shows, it decodes the same four PNG pictures through
//   GDI+ into premultiplied bitmaps, and draws them at each paint;
// - its "Apply" writes the same icon to a new file beside Pelvane.ico, flushes
//   it, renames it over, sets value "29" in the 64-bit view, then asks its
//   Yes/No question in a task dialog set up as Pelvane's: custom buttons with
//   the captions of its translation table, a default button, cancellation and
//   the callback that ends the dialog on IDCANCEL.
// With the argument "plain" it is the bare floor: no pictures, no write, a
// task dialog with common buttons.
#include <windows.h>
#include <commctrl.h>
#include <shlobj.h>
#include <shlwapi.h>
#include <objidl.h>
#include <gdiplus.h>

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

// The plain durable write: a new file beside the icon, flushed, renamed over it.
void WriteIcon()
{
    wchar_t folder[MAX_PATH + 64] = {};
    if (FAILED(::SHGetFolderPathW(nullptr, CSIDL_COMMON_APPDATA, nullptr, 0, folder))) return;
    std::wcscat(folder, L"\\vantrel software gmbh");
    ::CreateDirectoryW(folder, nullptr);
    std::wcscat(folder, L"\\Pelvane");
    ::CreateDirectoryW(folder, nullptr);
    wchar_t icon[MAX_PATH + 64];
    wchar_t temporary[MAX_PATH + 64];
    std::wcscat(std::wcscpy(icon, folder), L"\\Pelvane.ico");
    std::wcscat(std::wcscpy(temporary, icon), L".new");

    const auto [data, size] = Resource(L"SMALLARROWICON");
    HANDLE file = ::CreateFileW(temporary, GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS, FILE_ATTRIBUTE_NORMAL, nullptr);
    if (file == INVALID_HANDLE_VALUE) return;
    DWORD written = 0;
    const bool complete = data && ::WriteFile(file, data, size, &written, nullptr) && written == size &&
                          ::FlushFileBuffers(file);
    ::CloseHandle(file);
    if (!complete || !::MoveFileExW(temporary, icon, MOVEFILE_REPLACE_EXISTING | MOVEFILE_WRITE_THROUGH)) {
        ::DeleteFileW(temporary);
        return;
    }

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
