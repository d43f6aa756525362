// A hook library the end-to-end driver loads into Pelvane's process: fonts are
// process-local objects, so they can only be read from inside. On the
// registered message "PelvaneFontProbe" it writes, for the window and every
// child, its handle, font and line height to C:\pelvane-fonts.txt.
// RefuseButtonsHook makes the creation of the main window's push buttons fail.
#include <windows.h>

#include <cstdio>
#include <cwchar>

namespace {

BOOL CALLBACK Describe(HWND window, LPARAM file)
{
    HFONT font = reinterpret_cast<HFONT>(::SendMessageW(window, WM_GETFONT, 0, 0));
    LOGFONTW log = {};
    if (font) ::GetObjectW(font, sizeof(log), &log);
    TEXTMETRICW metrics = {};
    wchar_t face[LF_FACESIZE] = {};
    if (HDC dc = ::GetDC(window)) {
        HGDIOBJ previous = ::SelectObject(dc, font ? font : ::GetStockObject(DEFAULT_GUI_FONT));
        ::GetTextMetricsW(dc, &metrics);
        ::GetTextFaceW(dc, LF_FACESIZE, face);
        ::SelectObject(dc, previous);
        ::ReleaseDC(window, dc);
    }
    fwprintf(reinterpret_cast<FILE*>(file), L"%p\t%ls\t%ld\t%ld\t%d\t%d\t%d\t%ld\t%ls\t%ld\n", static_cast<void*>(window),
                  log.lfFaceName, log.lfHeight, log.lfWeight, log.lfItalic, log.lfUnderline, log.lfCharSet,
                  metrics.tmHeight, face, metrics.tmWeight);
    return TRUE;
}

}  // namespace

extern "C" __declspec(dllexport) LRESULT CALLBACK FontProbeHook(int code, WPARAM wParam, LPARAM lParam)
{
    static const UINT probe = ::RegisterWindowMessageW(L"PelvaneFontProbe");
    const auto* message = reinterpret_cast<const MSG*>(lParam);
    if (code == HC_ACTION && wParam == PM_REMOVE && message->message == probe) {
        FILE* file = _wfopen(L"C:\\pelvane-fonts.tmp", L"w, ccs=UTF-8");
        if (file) {
            Describe(message->hwnd, reinterpret_cast<LPARAM>(file));
            ::EnumChildWindows(message->hwnd, Describe, reinterpret_cast<LPARAM>(file));
            std::fclose(file);
            ::MoveFileExW(L"C:\\pelvane-fonts.tmp", L"C:\\pelvane-fonts.txt", MOVEFILE_REPLACE_EXISTING);
        }
    }
    return ::CallNextHookEx(nullptr, code, wParam, lParam);
}

extern "C" __declspec(dllexport) LRESULT CALLBACK RefuseButtonsHook(int code, WPARAM wParam, LPARAM lParam)
{
    if (code == HCBT_CREATEWND) {
        const CREATESTRUCTW* create = reinterpret_cast<const CBT_CREATEWNDW*>(lParam)->lpcs;
        wchar_t ownClass[64] = {};
        wchar_t parentClass[64] = {};
        ::GetClassNameW(reinterpret_cast<HWND>(wParam), ownClass, 64);
        if (create->hwndParent) ::GetClassNameW(create->hwndParent, parentClass, 64);
        if (::lstrcmpiW(ownClass, L"Button") == 0 && ::lstrcmpW(parentClass, L"TfrmPelvane") == 0) return 1;
    }
    return ::CallNextHookEx(nullptr, code, wParam, lParam);
}
