// A hook library the end-to-end driver loads into Pelvane's process: fonts are
// process-local objects, so they can only be read from inside. On the
// registered message "PelvaneFontProbe" it writes, for the window and every
// child, its handle, font and line height to C:\pelvane-fonts.txt.
// RefuseButtonsHook makes the creation of the main window's push buttons fail.
// SubclassHook subclasses every button and static control as it is created,
// before Pelvane can, as accessibility tools and input methods do; as each
// control goes (WM_NCDESTROY) the subclass appends its handle and its font's
// state ("font", "deleted" or "none") to C:\pelvane-subclassed.txt.
// On "PelvaneIconProbe" IconProbeHook writes the window's icons to
// C:\pelvane-icons.bin, as icons are process-local too: first, as two 32-bit
// numbers, whether the window's small and large icon are the process's shared
// copies of MAINICON (1) or not (0); then for the small and the large icon of
// the window and then of its class, the width and height as two 32-bit
// numbers and the colour pixels as top-down rows of blue, green, red and alpha
// (0 by 0 when there is none).
// On "PelvaneDwmRecord" DwmRecordHook points DwmSetWindowAttribute, which Wine
// only stubs, at a recorder that appends each call's window, attribute, value
// and size to C:\pelvane-dwm.txt, which it starts empty, for the rest of the
// process's life.
// On "PelvaneComProbe" ComProbeHook writes what CoGetApartmentType says of the
// window's thread to C:\pelvane-com.txt ("result type qualifier"), through
// the ole32 that Pelvane loaded itself ("none" when it loaded none).
// HighContrastHook, a CBT hook set before Pelvane starts, points Pelvane's
// import of SystemParametersInfoW at a stand-in that answers SPI_GETHIGHCONTRAST,
// which Wine always answers "off": on while C:\pelvane-high-contrast exists.
// Each such question adds a line to C:\pelvane-contrast-reads.txt.
// On "PelvaneScheme" SchemeHook sets the system colours that C:\pelvane-scheme.bin
// lists (pairs of 32-bit index and colour) inside the process, as Wine keeps
// them per process, and then makes C:\pelvane-scheme-set.txt.
#include <windows.h>

#include <cstdint>
#include <cstdio>
#include <cstring>
#include <cwchar>
#include <vector>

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

void WriteIcon(HICON icon, FILE* file)
{
    std::int32_t size[2] = {0, 0};
    std::vector<std::uint8_t> pixels;
    ICONINFO info = {};
    if (icon && ::GetIconInfo(icon, &info)) {
        BITMAP bitmap = {};
        if (info.hbmColor && ::GetObjectW(info.hbmColor, sizeof(bitmap), &bitmap)) {
            BITMAPINFO format = {};
            format.bmiHeader.biSize = sizeof(format.bmiHeader);
            format.bmiHeader.biWidth = bitmap.bmWidth;
            format.bmiHeader.biHeight = -bitmap.bmHeight;
            format.bmiHeader.biPlanes = 1;
            format.bmiHeader.biBitCount = 32;
            format.bmiHeader.biCompression = BI_RGB;
            pixels.resize(static_cast<std::size_t>(bitmap.bmWidth) * bitmap.bmHeight * 4);
            HDC dc = ::GetDC(nullptr);
            if (::GetDIBits(dc, info.hbmColor, 0, bitmap.bmHeight, pixels.data(), &format, DIB_RGB_COLORS)) {
                size[0] = bitmap.bmWidth;
                size[1] = bitmap.bmHeight;
            } else {
                pixels.clear();
            }
            ::ReleaseDC(nullptr, dc);
        }
        if (info.hbmColor) ::DeleteObject(info.hbmColor);
        if (info.hbmMask) ::DeleteObject(info.hbmMask);
    }
    std::fwrite(size, sizeof(size), 1, file);
    if (!pixels.empty()) std::fwrite(pixels.data(), pixels.size(), 1, file);
}

}  // namespace

extern "C" __declspec(dllexport) LRESULT CALLBACK IconProbeHook(int code, WPARAM wParam, LPARAM lParam)
{
    static const UINT probe = ::RegisterWindowMessageW(L"PelvaneIconProbe");
    const auto* message = reinterpret_cast<const MSG*>(lParam);
    if (code == HC_ACTION && wParam == PM_REMOVE && message->message == probe) {
        if (FILE* file = _wfopen(L"C:\\pelvane-icons.tmp", L"wb")) {
            HWND window = message->hwnd;
            // What the caption, the taskbar and Alt+Tab show: the window's own icon, else its class's.
            const auto shown = [window](WPARAM which, int classIndex) {
                const auto icon = reinterpret_cast<HICON>(::SendMessageW(window, WM_GETICON, which, 0));
                return icon ? icon : reinterpret_cast<HICON>(::GetClassLongPtrW(window, classIndex));
            };
            const auto shared = [](HICON icon, int width, int height) -> std::int32_t {
                return icon && icon == ::LoadImageW(::GetModuleHandleW(nullptr), L"MAINICON", IMAGE_ICON,
                                                    ::GetSystemMetrics(width), ::GetSystemMetrics(height), LR_SHARED);
            };
            const HICON small = shown(ICON_SMALL, GCLP_HICONSM);
            const HICON large = shown(ICON_BIG, GCLP_HICON);
            const std::int32_t shares[2] = {shared(small, SM_CXSMICON, SM_CYSMICON), shared(large, SM_CXICON, SM_CYICON)};
            std::fwrite(shares, sizeof(shares), 1, file);
            WriteIcon(small, file);
            WriteIcon(large, file);
            WriteIcon(reinterpret_cast<HICON>(::GetClassLongPtrW(window, GCLP_HICONSM)), file);
            WriteIcon(reinterpret_cast<HICON>(::GetClassLongPtrW(window, GCLP_HICON)), file);
            std::fclose(file);
            ::MoveFileExW(L"C:\\pelvane-icons.tmp", L"C:\\pelvane-icons.bin", MOVEFILE_REPLACE_EXISTING);
        }
    }
    return ::CallNextHookEx(nullptr, code, wParam, lParam);
}

extern "C" HRESULT WINAPI RecordDwmAttribute(HWND window, DWORD attribute, LPCVOID data, DWORD size)
{
    if (FILE* file = _wfopen(L"C:\\pelvane-dwm.txt", L"ab")) {
        const int value = data && size == sizeof(int) ? *static_cast<const int*>(data) : -1;
        std::fprintf(file, "%p %lu %d %lu\n", static_cast<void*>(window), attribute, value, size);
        std::fclose(file);
    }
    return S_OK;
}

extern "C" __declspec(dllexport) LRESULT CALLBACK DwmRecordHook(int code, WPARAM wParam, LPARAM lParam)
{
    static const UINT record = ::RegisterWindowMessageW(L"PelvaneDwmRecord");
    const auto* message = reinterpret_cast<const MSG*>(lParam);
    if (code == HC_ACTION && wParam == PM_REMOVE && message->message == record) {
        // Held loaded, so each later load by Pelvane finds the patched copy.
        static HMODULE dwmapi = ::LoadLibraryW(L"dwmapi.dll");
        auto* entry = dwmapi ? reinterpret_cast<std::uint8_t*>(::GetProcAddress(dwmapi, "DwmSetWindowAttribute")) : nullptr;
        DWORD protection = 0;
        if (entry && ::VirtualProtect(entry, 5, PAGE_EXECUTE_READWRITE, &protection)) {
            // jmp rel32 to the recorder
            const auto target = reinterpret_cast<std::uintptr_t>(&RecordDwmAttribute);
            const auto offset = static_cast<std::uint32_t>(target - (reinterpret_cast<std::uintptr_t>(entry) + 5));
            entry[0] = 0xE9;
            std::memcpy(entry + 1, &offset, sizeof(offset));
            ::VirtualProtect(entry, 5, protection, &protection);
            ::FlushInstructionCache(::GetCurrentProcess(), entry, 5);
            if (FILE* file = _wfopen(L"C:\\pelvane-dwm.txt", L"wb")) std::fclose(file);   // recording from now on
        }
    }
    return ::CallNextHookEx(nullptr, code, wParam, lParam);
}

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

namespace {

constexpr wchar_t kReplaced[] = L"PelvaneProbeReplaced";

LRESULT CALLBACK ProbeSubclass(HWND window, UINT message, WPARAM wParam, LPARAM lParam)
{
    const auto replaced = reinterpret_cast<WNDPROC>(::GetPropW(window, kReplaced));
    if (message == WM_NCDESTROY) {
        const auto font = reinterpret_cast<HFONT>(::SendMessageW(window, WM_GETFONT, 0, 0));
        const char* state = !font ? "none" : ::GetObjectType(font) == OBJ_FONT ? "font" : "deleted";
        if (FILE* file = _wfopen(L"C:\\pelvane-subclassed.txt", L"ab")) {
            std::fprintf(file, "%p %s\n", static_cast<void*>(window), state);
            std::fclose(file);
        }
        ::RemovePropW(window, kReplaced);
    }
    return replaced ? ::CallWindowProcW(replaced, window, message, wParam, lParam)
                    : ::DefWindowProcW(window, message, wParam, lParam);
}

using SystemParametersInfoProc = BOOL(WINAPI*)(UINT, UINT, PVOID, UINT);
SystemParametersInfoProc realSystemParametersInfo = nullptr;

BOOL WINAPI ReportHighContrast(UINT action, UINT param, PVOID data, UINT winIni)
{
    auto* contrast = static_cast<HIGHCONTRASTW*>(data);
    if (action != SPI_GETHIGHCONTRAST || !contrast || contrast->cbSize != sizeof(*contrast)) {
        return realSystemParametersInfo(action, param, data, winIni);
    }
    if (FILE* file = _wfopen(L"C:\\pelvane-contrast-reads.txt", L"ab")) {
        std::fputs("read\n", file);
        std::fclose(file);
    }
    const bool on = ::GetFileAttributesW(L"C:\\pelvane-high-contrast") != INVALID_FILE_ATTRIBUTES;
    contrast->dwFlags = HCF_AVAILABLE | (on ? HCF_HIGHCONTRASTON : 0);
    contrast->lpszDefaultScheme = nullptr;
    return TRUE;
}

void ReplaceSystemParametersInfo()
{
    realSystemParametersInfo = reinterpret_cast<SystemParametersInfoProc>(
        reinterpret_cast<void*>(::GetProcAddress(::GetModuleHandleW(L"user32.dll"), "SystemParametersInfoW")));
    if (!realSystemParametersInfo) return;
    // Pinned: the stand-in outlives the hook.
    HMODULE self = nullptr;
    ::GetModuleHandleExW(GET_MODULE_HANDLE_EX_FLAG_FROM_ADDRESS | GET_MODULE_HANDLE_EX_FLAG_PIN,
                         reinterpret_cast<LPCWSTR>(&ReportHighContrast), &self);
    auto* base = reinterpret_cast<std::uint8_t*>(::GetModuleHandleW(nullptr));
    const auto* nt = reinterpret_cast<const IMAGE_NT_HEADERS*>(base + reinterpret_cast<const IMAGE_DOS_HEADER*>(base)->e_lfanew);
    const IMAGE_DATA_DIRECTORY& imports = nt->OptionalHeader.DataDirectory[IMAGE_DIRECTORY_ENTRY_IMPORT];
    if (!imports.VirtualAddress) return;
    for (auto* module = reinterpret_cast<const IMAGE_IMPORT_DESCRIPTOR*>(base + imports.VirtualAddress); module->Name; ++module) {
        for (auto* entry = reinterpret_cast<IMAGE_THUNK_DATA*>(base + module->FirstThunk); entry->u1.Function; ++entry) {
            if (entry->u1.Function != reinterpret_cast<std::uintptr_t>(realSystemParametersInfo)) continue;
            DWORD protection = 0;
            if (!::VirtualProtect(&entry->u1.Function, sizeof(entry->u1.Function), PAGE_READWRITE, &protection)) continue;
            entry->u1.Function = reinterpret_cast<std::uintptr_t>(&ReportHighContrast);
            ::VirtualProtect(&entry->u1.Function, sizeof(entry->u1.Function), protection, &protection);
        }
    }
}

}  // namespace

extern "C" __declspec(dllexport) LRESULT CALLBACK SubclassHook(int code, WPARAM wParam, LPARAM lParam)
{
    if (code == HCBT_CREATEWND) {
        // The subclasses outlive the hook: the library stays loaded.
        static const bool pinned = [] {
            HMODULE self = nullptr;
            return ::GetModuleHandleExW(GET_MODULE_HANDLE_EX_FLAG_FROM_ADDRESS | GET_MODULE_HANDLE_EX_FLAG_PIN,
                                        reinterpret_cast<LPCWSTR>(&ProbeSubclass), &self) != FALSE;
        }();
        const auto window = reinterpret_cast<HWND>(wParam);
        wchar_t className[64] = {};
        ::GetClassNameW(window, className, 64);
        if (pinned && (::lstrcmpiW(className, L"Button") == 0 || ::lstrcmpiW(className, L"Static") == 0)) {
            const LONG_PTR replaced = ::SetWindowLongPtrW(window, GWLP_WNDPROC, reinterpret_cast<LONG_PTR>(ProbeSubclass));
            ::SetPropW(window, kReplaced, reinterpret_cast<HANDLE>(replaced));
        }
    }
    return ::CallNextHookEx(nullptr, code, wParam, lParam);
}

extern "C" __declspec(dllexport) LRESULT CALLBACK ComProbeHook(int code, WPARAM wParam, LPARAM lParam)
{
    static const UINT probe = ::RegisterWindowMessageW(L"PelvaneComProbe");
    const auto* message = reinterpret_cast<const MSG*>(lParam);
    if (code == HC_ACTION && wParam == PM_REMOVE && message->message == probe) {
        using GetApartmentType = HRESULT(WINAPI*)(int*, int*);
        HMODULE ole32 = ::GetModuleHandleW(L"ole32.dll");
        const auto get = ole32 ? reinterpret_cast<GetApartmentType>(
                                     reinterpret_cast<void*>(::GetProcAddress(ole32, "CoGetApartmentType")))
                               : nullptr;
        if (FILE* file = _wfopen(L"C:\\pelvane-com.tmp", L"wb")) {
            int type = -1, qualifier = -1;
            if (get) {
                const HRESULT result = get(&type, &qualifier);
                std::fprintf(file, "%ld %d %d\n", static_cast<long>(result), type, qualifier);
            } else {
                std::fprintf(file, "none\n");
            }
            std::fclose(file);
            ::MoveFileExW(L"C:\\pelvane-com.tmp", L"C:\\pelvane-com.txt", MOVEFILE_REPLACE_EXISTING);
        }
    }
    return ::CallNextHookEx(nullptr, code, wParam, lParam);
}

extern "C" __declspec(dllexport) LRESULT CALLBACK HighContrastHook(int code, WPARAM wParam, LPARAM lParam)
{
    // The first event is the creation of Pelvane's first window.
    static const bool replaced = (ReplaceSystemParametersInfo(), true);
    (void)replaced;
    return ::CallNextHookEx(nullptr, code, wParam, lParam);
}

extern "C" __declspec(dllexport) LRESULT CALLBACK SchemeHook(int code, WPARAM wParam, LPARAM lParam)
{
    static const UINT scheme = ::RegisterWindowMessageW(L"PelvaneScheme");
    const auto* message = reinterpret_cast<const MSG*>(lParam);
    if (code == HC_ACTION && wParam == PM_REMOVE && message->message == scheme) {
        std::vector<INT> indexes;
        std::vector<COLORREF> colors;
        if (FILE* file = _wfopen(L"C:\\pelvane-scheme.bin", L"rb")) {
            std::int32_t pair[2];
            while (std::fread(pair, sizeof(pair), 1, file) == 1) {
                indexes.push_back(pair[0]);
                colors.push_back(static_cast<COLORREF>(pair[1]));
            }
            std::fclose(file);
        }
        if (!indexes.empty()) ::SetSysColors(static_cast<int>(indexes.size()), indexes.data(), colors.data());
        if (FILE* file = _wfopen(L"C:\\pelvane-scheme-set.txt", L"wb")) std::fclose(file);
    }
    return ::CallNextHookEx(nullptr, code, wParam, lParam);
}
