// The floor the benchmark compares Pelvane.exe with: a bare window that loads
// the same system pieces (common controls 6 through the same manifest, COM,
// GDI+ started, shell32, version.dll) and whose "Apply" button asks a Yes/No
// question in a task dialog. Built with the same toolchain and flags.
#include <windows.h>
#include <commctrl.h>
#include <shlobj.h>
#include <objidl.h>
#include <gdiplus.h>

namespace {

constexpr int kApply = 1;

void Ask(HWND owner)
{
    TASKDIALOGCONFIG config = {};
    config.cbSize = sizeof(config);
    config.hwndParent = owner;
    config.hInstance = ::GetModuleHandleW(nullptr);
    config.dwFlags = TDF_ALLOW_DIALOG_CANCELLATION;
    config.dwCommonButtons = TDCBF_YES_BUTTON | TDCBF_NO_BUTTON;
    config.pszWindowTitle = L"Confirmation";
    config.pszMainIcon = TD_WARNING_ICON;
    config.pszContent = L"Log off now?";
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
    case WM_COMMAND:
        if (LOWORD(wParam) == kApply && HIWORD(wParam) == BN_CLICKED) Ask(window);
        return 0;
    case WM_DESTROY:
        ::PostQuitMessage(0);
        return 0;
    default:
        return ::DefWindowProcW(window, message, wParam, lParam);
    }
}

}  // namespace

int WINAPI wWinMain(HINSTANCE instance, HINSTANCE, PWSTR, int)
{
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
    ::CoUninitialize();
    Gdiplus::GdiplusShutdown(gdiplus);
    return 0;
}
