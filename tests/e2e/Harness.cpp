#include "tests/e2e/Harness.h"

#include "tests/support/Win32Files.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <climits>
#include <cstdlib>
#include <cstdio>
#include <fstream>
#include <memory>
#include <stdexcept>
#include <string>

#include <wincodec.h>

namespace pelvane::e2e {

std::wstring PelvaneExe()
{
    wchar_t path[MAX_PATH + 1] = {};
    if (::GetEnvironmentVariableW(L"PELVANE_EXE", path, MAX_PATH)) return path;
    ::GetModuleFileNameW(nullptr, path, MAX_PATH);
    std::wstring own = path;
    return own.substr(0, own.find_last_of(L'\\') + 1) + L"Pelvane.exe";
}

namespace {

struct FindArgs {
    DWORD process;
    HWND except;
    const std::wstring* caption;
    const std::wstring* className;
    HWND found;
};

BOOL CALLBACK FindTopLevel(HWND window, LPARAM param)
{
    auto* args = reinterpret_cast<FindArgs*>(param);
    DWORD process = 0;
    ::GetWindowThreadProcessId(window, &process);
    if (process != args->process || window == args->except || !::IsWindowVisible(window)) return TRUE;
    wchar_t className[256] = {};
    ::GetClassNameW(window, className, 256);
    if (args->className && *args->className != className) return TRUE;
    if (args->caption && *args->caption != WindowText(window)) return TRUE;
    args->found = window;
    return FALSE;
}

void CollectChildren(HWND parent, HWND main, std::vector<Control>& out)
{
    for (HWND child = ::GetWindow(parent, GW_CHILD); child; child = ::GetWindow(child, GW_HWNDNEXT)) {
        Control control;
        control.window = child;
        wchar_t className[256] = {};
        ::GetClassNameW(child, className, 256);
        control.className = className;
        control.text = WindowText(child);
        ::GetWindowRect(child, &control.rect);
        ::MapWindowPoints(nullptr, main, reinterpret_cast<POINT*>(&control.rect), 2);
        control.style = static_cast<LONG>(::GetWindowLongPtrW(child, GWL_STYLE));
        control.parent = parent;
        out.push_back(control);
        CollectChildren(child, main, out);
    }
}

void SendKey(WORD key, bool up)
{
    INPUT input = {};
    input.type = INPUT_KEYBOARD;
    input.ki.wVk = key;
    input.ki.dwFlags = up ? KEYEVENTF_KEYUP : 0;
    ::SendInput(1, &input, sizeof(input));
}

// Whether the window's thread takes a message within the time: it is not
// busy in a handler or its start.
bool Answers(HWND window, DWORD milliseconds = 1000)
{
    DWORD_PTR result = 0;
    return ::SendMessageTimeoutW(window, WM_NULL, 0, 0, SMTO_NORMAL, milliseconds, &result) != 0;
}

std::string Quoted(const std::wstring& text)
{
    std::string out = "\"";
    for (wchar_t c : text) {
        if (c == L'\r') out += "\\r";
        else if (c == L'\n') out += "\\n";
        else out += Narrow(std::wstring(1, c));
    }
    return out + "\"";
}

// Stops the case: a control it needs is not there, so whatever it would check next fails for that alone.
[[noreturn]] void Missing(const std::wstring& text, const std::vector<Control>& controls, const char* where)
{
    std::string found;
    for (const Control& control : controls) {
        if (!control.text.empty()) found += (found.empty() ? "" : ", ") + Quoted(control.text);
    }
    ADD_FAILURE() << "no control " << where << " reads " << Quoted(text) << "; the texts there: "
                  << (found.empty() ? "none" : found);
    throw std::runtime_error("stopped: no control reads " + Quoted(text));
}

// Why a mouse event at `point` would not reach `target` now, or nothing when it
// would: the target and its parents shown and enabled, nothing else at that
// point, its thread taking messages, and with `front` its window in front.
std::string NotReady(HWND target, POINT point, bool front)
{
    if (!::IsWindow(target)) return "the window is gone";
    if (!::IsWindowVisible(target)) return "not shown";
    const HWND desktop = ::GetDesktopWindow();
    for (HWND window = target; window && window != desktop; window = ::GetAncestor(window, GA_PARENT)) {
        if (!::IsWindowEnabled(window)) return window == target ? "disabled" : "in a disabled window";
    }
    const HWND root = ::GetAncestor(target, GA_ROOT);
    if (front && ::GetForegroundWindow() != root) return "its window is not in front";
    const HWND at = ::WindowFromPoint(point);
    if (at != target && !::IsChild(target, at)) return "another window is at " + std::to_string(point.x) + "," + std::to_string(point.y);
    if (!Answers(target)) return "its thread does not answer";
    return {};
}

// Waits until a mouse event at the point `where` gives reaches `target`; fails the case when it never does.
bool WaitUntilReady(HWND target, const std::function<POINT()>& where, bool front)
{
    std::string reason;
    ULONGLONG asked = 0;
    const bool ready = WaitUntil([&] {
        const HWND root = ::GetAncestor(target, GA_ROOT);
        if (front && root && ::GetForegroundWindow() != root && ::GetTickCount64() - asked >= 500) {
            ::SetForegroundWindow(root);
            asked = ::GetTickCount64();
        }
        reason = NotReady(target, where(), front);
        return reason.empty();
    });
    if (!ready) ADD_FAILURE() << "mouse input to " << Quoted(WindowText(target)) << " cannot reach it: " << reason;
    return ready;
}

POINT Centre(HWND window)
{
    RECT rect = {};
    ::GetWindowRect(window, &rect);
    return {(rect.left + rect.right) / 2, (rect.top + rect.bottom) / 2};
}

// After mouse input: the pointer is there (to the pixel the absolute
// coordinates round to), then a pause for the painting the pixel checks look at.
void Settle(POINT screen)
{
    WaitUntil([screen] {
        POINT at = {};
        return ::GetCursorPos(&at) && std::abs(at.x - screen.x) <= 1 && std::abs(at.y - screen.y) <= 1;
    }, 5000);
    ::Sleep(300);
}

}  // namespace

bool WaitUntil(const std::function<bool()>& state, DWORD milliseconds)
{
    const ULONGLONG end = ::GetTickCount64() + milliseconds;
    for (;;) {
        if (state()) return true;
        if (::GetTickCount64() >= end) return false;
        ::Sleep(20);
    }
}

std::string Narrow(const std::wstring& text)
{
    const int size = ::WideCharToMultiByte(CP_UTF8, 0, text.c_str(), -1, nullptr, 0, nullptr, nullptr);
    std::string out(size > 0 ? size - 1 : 0, '\0');
    ::WideCharToMultiByte(CP_UTF8, 0, text.c_str(), -1, out.data(), size, nullptr, nullptr);
    return out;
}

std::wstring WindowText(HWND window)
{
    wchar_t text[1024] = {};
    ::SendMessageTimeoutW(window, WM_GETTEXT, 1024, reinterpret_cast<LPARAM>(text), SMTO_ABORTIFHUNG, 2000, nullptr);
    return text;
}

POINT CloseBox(HWND window)
{
    RECT frame;
    ::GetWindowRect(window, &frame);
    RECT box = {LONG_MAX, LONG_MAX, LONG_MIN, LONG_MIN};
    for (LONG y = frame.top; y < std::min(frame.bottom, frame.top + 40); ++y) {
        for (LONG x = frame.right - 1; x >= std::max(frame.left, frame.right - 80); --x) {
            if (::SendMessageW(window, WM_NCHITTEST, 0, MAKELPARAM(x, y)) != HTCLOSE) continue;
            box = {std::min(box.left, x), std::min(box.top, y), std::max(box.right, x), std::max(box.bottom, y)};
        }
    }
    if (box.left > box.right) ADD_FAILURE() << "no close box";
    return {(box.left + box.right) / 2, (box.top + box.bottom) / 2};
}

App::App(const std::wstring& arguments, const std::wstring& exe, bool withWindow,
         const std::function<void(DWORD thread)>& beforeStart)
{
    std::wstring command = L"\"" + (exe.empty() ? PelvaneExe() : exe) + L"\"" + (arguments.empty() ? L"" : L" " + arguments);
    STARTUPINFOW startup = {};
    startup.cb = sizeof(startup);
    if (!::CreateProcessW(nullptr, command.data(), nullptr, nullptr, FALSE, beforeStart ? CREATE_SUSPENDED : 0, nullptr,
                          nullptr, &startup, &info_)) {
        ADD_FAILURE() << "cannot start " << Narrow(command) << ": error " << ::GetLastError();
        return;
    }
    if (beforeStart) {
        beforeStart(info_.dwThreadId);
        ::ResumeThread(info_.hThread);
    }
    ::WaitForInputIdle(info_.hProcess, kPatience);
    const std::wstring className = L"TfrmPelvane";
    if (withWindow) {
        WaitUntil([&] {
            FindArgs args{info_.dwProcessId, nullptr, nullptr, &className, nullptr};
            ::EnumWindows(FindTopLevel, reinterpret_cast<LPARAM>(&args));
            window_ = args.found;
            return window_ || ::WaitForSingleObject(info_.hProcess, 0) == WAIT_OBJECT_0;
        });
    }
    // Shown, and its thread past the start: in its message loop.
    if (window_ && Answers(window_, kPatience)) ::SetForegroundWindow(window_);
}

App::~App()
{
    if (info_.hProcess) {
        if (::WaitForSingleObject(info_.hProcess, 0) == WAIT_TIMEOUT) {
            ::TerminateProcess(info_.hProcess, 99);
            ::WaitForSingleObject(info_.hProcess, 5000);
        }
        ::CloseHandle(info_.hThread);
        ::CloseHandle(info_.hProcess);
    }
}

std::vector<Control> App::Controls() const
{
    std::vector<Control> controls;
    if (window_) CollectChildren(window_, window_, controls);
    return controls;
}

std::optional<Control> App::FindIf(const std::wstring& text) const
{
    for (const Control& control : Controls()) {
        if (control.text == text) return control;
    }
    return std::nullopt;
}

Control App::Find(const std::wstring& text) const
{
    auto control = FindIf(text);
    if (!control) Missing(text, Controls(), "of the window");
    return *control;
}

HWND App::Focused() const
{
    GUITHREADINFO info = {};
    info.cbSize = sizeof(info);
    ::GetGUIThreadInfo(info_.dwThreadId, &info);
    return info.hwndFocus;
}

HWND App::WaitForFocus(HWND expected, DWORD milliseconds) const
{
    WaitUntil([&] { return Focused() == expected; }, milliseconds);
    return Focused();
}

HMODULE ProbeLibrary()
{
    static const HMODULE probe = [] {
        wchar_t own[MAX_PATH + 1] = {};
        ::GetModuleFileNameW(nullptr, own, MAX_PATH);
        std::wstring path = own;
        path = path.substr(0, path.find_last_of(L'\\') + 1) + L"fontprobe.dll";
        return ::LoadLibraryW(path.c_str());
    }();
    return probe;
}

std::map<HWND, App::Font> App::Fonts() const
{
    std::map<HWND, Font> fonts;
    HMODULE probe = ProbeLibrary();
    const auto hook = probe ? reinterpret_cast<HOOKPROC>(reinterpret_cast<void*>(::GetProcAddress(probe, "FontProbeHook"))) : nullptr;
    if (!hook) {
        ADD_FAILURE() << "no font probe library, error " << ::GetLastError();
        return fonts;
    }
    ::DeleteFileW(L"C:\\pelvane-fonts.txt");
    HHOOK installed = ::SetWindowsHookExW(WH_GETMESSAGE, hook, probe, info_.dwThreadId);
    ::PostMessageW(window_, ::RegisterWindowMessageW(L"PelvaneFontProbe"), 0, 0);
    std::ifstream in;
    WaitUntil([&in] {
        if (::GetFileAttributesW(L"C:\\pelvane-fonts.txt") != INVALID_FILE_ATTRIBUTES) in.open("C:\\pelvane-fonts.txt");
        return in.is_open();
    });
    if (installed) ::UnhookWindowsHookEx(installed);
    if (!in.is_open()) {
        ADD_FAILURE() << "the font probe did not answer";
        return fonts;
    }
    for (std::string line; std::getline(in, line);) {
        const int size = ::MultiByteToWideChar(CP_UTF8, 0, line.c_str(), -1, nullptr, 0);
        std::wstring wide(size, L'\0');
        ::MultiByteToWideChar(CP_UTF8, 0, line.c_str(), -1, wide.data(), size);
        if (!wide.empty()) wide.pop_back();   // the terminating NUL
        if (!wide.empty() && wide.front() == 0xFEFF) wide.erase(0, 1);
        std::vector<std::wstring> fields;
        for (std::size_t start = 0;;) {
            const std::size_t tab = wide.find(L'\t', start);
            fields.push_back(wide.substr(start, tab == std::wstring::npos ? std::wstring::npos : tab - start));
            if (tab == std::wstring::npos) break;
            start = tab + 1;
        }
        if (fields.size() < 10) continue;
        Font font;
        font.face = fields[1];
        font.height = std::wcstol(fields[2].c_str(), nullptr, 10);
        font.weight = std::wcstol(fields[3].c_str(), nullptr, 10);
        font.italic = fields[4] != L"0";
        font.underline = fields[5] != L"0";
        font.charset = static_cast<int>(std::wcstol(fields[6].c_str(), nullptr, 10));
        font.lineHeight = std::wcstol(fields[7].c_str(), nullptr, 10);
        font.realFace = fields[8];
        font.realWeight = std::wcstol(fields[9].c_str(), nullptr, 10);
        fonts[reinterpret_cast<HWND>(std::wcstoull(fields[0].c_str(), nullptr, 16))] = font;
    }
    return fonts;
}

namespace {

// A mouse event at a screen position: the position travels with the event
// itself, since a separate cursor move may not have been processed yet.
INPUT MouseInput(POINT screen, DWORD buttons)
{
    const int width = ::GetSystemMetrics(SM_CXSCREEN);
    const int height = ::GetSystemMetrics(SM_CYSCREEN);
    INPUT input = {};
    input.type = INPUT_MOUSE;
    input.mi.dx = static_cast<LONG>((screen.x * 65536LL + width / 2) / width);
    input.mi.dy = static_cast<LONG>((screen.y * 65536LL + height / 2) / height);
    input.mi.dwFlags = MOUSEEVENTF_ABSOLUTE | MOUSEEVENTF_MOVE | buttons;
    return input;
}

}  // namespace

namespace {

// A click at the window's centre once it can take it; whether it could.
void SendClick(POINT screen)
{
    INPUT inputs[3] = {MouseInput(screen, 0), MouseInput(screen, MOUSEEVENTF_LEFTDOWN),
                       MouseInput(screen, MOUSEEVENTF_LEFTUP)};
    ::SendInput(3, inputs, sizeof(INPUT));
    Settle(screen);
}

bool ClickCentre(HWND window)
{
    if (!WaitUntilReady(window, [window] { return Centre(window); }, true)) return false;
    SendClick(Centre(window));
    return true;
}

}  // namespace

void App::Click(HWND window) const { ClickCentre(window); }

void App::ClickRegardless(HWND window) const { SendClick(Centre(window)); }


void App::ClickAt(POINT screen) const
{
    if (!WaitUntilReady(::WindowFromPoint(screen), [screen] { return screen; }, true)) return;
    SendClick(screen);
}

void App::DoubleClickAt(POINT screen) const
{
    if (!WaitUntilReady(::WindowFromPoint(screen), [screen] { return screen; }, true)) return;
    INPUT inputs[5] = {MouseInput(screen, 0), MouseInput(screen, MOUSEEVENTF_LEFTDOWN),
                       MouseInput(screen, MOUSEEVENTF_LEFTUP), MouseInput(screen, MOUSEEVENTF_LEFTDOWN),
                       MouseInput(screen, MOUSEEVENTF_LEFTUP)};
    ::SendInput(5, inputs, sizeof(INPUT));
    Settle(screen);
}

void App::MouseTo(POINT screen) const
{
    INPUT input = MouseInput(screen, 0);
    ::SendInput(1, &input, sizeof(INPUT));
    Settle(screen);
}

void App::MouseButton(POINT screen, bool down, bool right) const
{
    const DWORD button = right ? (down ? MOUSEEVENTF_RIGHTDOWN : MOUSEEVENTF_RIGHTUP)
                               : (down ? MOUSEEVENTF_LEFTDOWN : MOUSEEVENTF_LEFTUP);
    // A press or release may be half of a drag: no window is brought to the front for it.
    if (!WaitUntilReady(::WindowFromPoint(screen), [screen] { return screen; }, false)) return;
    INPUT input = MouseInput(screen, button);
    ::SendInput(1, &input, sizeof(INPUT));
    Settle(screen);
}

void App::Key(WORD key, bool shift, bool alt) const
{
    // Keys go to the foreground window: Pelvane's active one, once its thread takes messages.
    GUITHREADINFO info = {};
    info.cbSize = sizeof(info);
    if (::GetGUIThreadInfo(info_.dwThreadId, &info) && info.hwndActive) {
        const HWND active = info.hwndActive;
        if (!WaitUntil([active] {
                if (::GetForegroundWindow() != active) ::SetForegroundWindow(active);
                return ::GetForegroundWindow() == active && Answers(active);
            })) {
            ADD_FAILURE() << "keys cannot reach " << Quoted(WindowText(active)) << ": it does not come to the front";
        }
    }
    if (shift) SendKey(VK_SHIFT, false);
    if (alt) SendKey(VK_MENU, false);
    SendKey(key, false);
    SendKey(key, true);
    if (alt) SendKey(VK_MENU, true);
    if (shift) SendKey(VK_SHIFT, true);
    ::Sleep(300);
}

HWND App::WaitForDialog(const std::wstring& caption, DWORD milliseconds) const
{
    HWND found = nullptr;
    WaitUntil([&] {
        FindArgs args{info_.dwProcessId, window_, &caption, nullptr, nullptr};
        ::EnumWindows(FindTopLevel, reinterpret_cast<LPARAM>(&args));
        return (found = args.found) != nullptr;
    }, milliseconds);
    if (!found) return nullptr;
    // Done showing: the active window of its thread, which takes messages again.
    const DWORD thread = ::GetWindowThreadProcessId(found, nullptr);
    WaitUntil([found, thread] {
        GUITHREADINFO info = {};
        info.cbSize = sizeof(info);
        return !::IsWindow(found) || (::GetGUIThreadInfo(thread, &info) && info.hwndActive == found && Answers(found));
    });
    return found;
}

HWND App::WaitForClass(const std::wstring& className, DWORD milliseconds) const
{
    HWND found = nullptr;
    WaitUntil([&] {
        FindArgs args{info_.dwProcessId, window_, nullptr, &className, nullptr};
        ::EnumWindows(FindTopLevel, reinterpret_cast<LPARAM>(&args));
        return (found = args.found) != nullptr;
    }, milliseconds);
    return found;
}

std::vector<Control> App::DialogControls(HWND dialog) const
{
    std::vector<Control> controls;
    CollectChildren(dialog, dialog, controls);
    return controls;
}

bool App::WaitUntilGone(HWND window, DWORD milliseconds)
{
    const HWND owner = ::GetWindow(window, GW_OWNER);
    if (!WaitUntil([window] { return !::IsWindow(window); }, milliseconds)) return false;
    if (owner && ::IsWindowVisible(owner)) {
        const DWORD thread = ::GetWindowThreadProcessId(owner, nullptr);
        WaitUntil([owner, thread] {
            GUITHREADINFO info = {};
            info.cbSize = sizeof(info);
            return !::IsWindow(owner) || (::IsWindowEnabled(owner) && ::GetGUIThreadInfo(thread, &info) &&
                                          info.hwndActive == owner && Answers(owner));
        }, 5000);
    }
    return true;
}

bool App::Choose(HWND radio) const
{
    // A click may come before the window takes input; another one does no harm.
    for (ULONGLONG end = ::GetTickCount64() + kPatience; ::GetTickCount64() < end;) {
        if (!ClickCentre(radio)) return false;
        if (WaitUntil([radio] { return ::SendMessageW(radio, BM_GETCHECK, 0, 0) == BST_CHECKED; }, 3000)) return true;
    }
    ADD_FAILURE() << Quoted(WindowText(radio)) << " shows no check";
    return false;
}

bool App::Answer(HWND dialog, const std::wstring& button) const
{
    const std::vector<Control> controls = DialogControls(dialog);
    const auto it = std::find_if(controls.begin(), controls.end(),
                                 [&](const Control& c) { return c.className == L"Button" && c.text == button; });
    if (it == controls.end()) Missing(button, controls, ("of the dialog " + Quoted(WindowText(dialog))).c_str());
    // Clicked again only while the dialog is still there a while later.
    for (ULONGLONG end = ::GetTickCount64() + kPatience; ::GetTickCount64() < end;) {
        if (!ClickCentre(it->window)) return false;
        if (WaitUntil([dialog] { return !::IsWindow(dialog) || !::IsWindowVisible(dialog); }, 5000)) return true;
    }
    ADD_FAILURE() << "the dialog " << Quoted(WindowText(dialog)) << " stays after " << Quoted(button);
    return false;
}

bool App::WaitForExit(DWORD milliseconds) const
{
    return info_.hProcess && ::WaitForSingleObject(info_.hProcess, milliseconds) == WAIT_OBJECT_0;
}

DWORD App::ExitCode() const
{
    DWORD code = STILL_ACTIVE;
    ::GetExitCodeProcess(info_.hProcess, &code);
    return code;
}

std::optional<std::wstring> RegistryString(HKEY root, const std::wstring& key, const std::wstring& name, REGSAM view)
{
    HKEY opened = nullptr;
    if (::RegOpenKeyExW(root, key.c_str(), 0, KEY_READ | view, &opened) != ERROR_SUCCESS) return std::nullopt;
    wchar_t data[2048] = {};
    DWORD size = sizeof(data) - sizeof(wchar_t);
    DWORD type = 0;
    const LONG status = ::RegQueryValueExW(opened, name.c_str(), nullptr, &type, reinterpret_cast<BYTE*>(data), &size);
    ::RegCloseKey(opened);
    if (status != ERROR_SUCCESS) return std::nullopt;
    return std::wstring(data);
}

std::optional<DWORD> RegistryValueSize(HKEY root, const std::wstring& key, const std::wstring& name, REGSAM view)
{
    HKEY opened = nullptr;
    if (::RegOpenKeyExW(root, key.c_str(), 0, KEY_READ | view, &opened) != ERROR_SUCCESS) return std::nullopt;
    DWORD size = 0;
    const LONG status = ::RegQueryValueExW(opened, name.c_str(), nullptr, nullptr, nullptr, &size);
    ::RegCloseKey(opened);
    if (status != ERROR_SUCCESS) return std::nullopt;
    return size;
}

bool RegistryKeyExists(HKEY root, const std::wstring& key, REGSAM view)
{
    HKEY opened = nullptr;
    if (::RegOpenKeyExW(root, key.c_str(), 0, KEY_READ | view, &opened) != ERROR_SUCCESS) return false;
    ::RegCloseKey(opened);
    return true;
}

void RegistryDeleteValue(HKEY root, const std::wstring& key, const std::wstring& name, REGSAM view)
{
    HKEY opened = nullptr;
    if (::RegOpenKeyExW(root, key.c_str(), 0, KEY_ALL_ACCESS | view, &opened) != ERROR_SUCCESS) return;
    ::RegDeleteValueW(opened, name.c_str());
    ::RegCloseKey(opened);
}

void RegistrySetString(HKEY root, const std::wstring& key, const std::wstring& name, const std::wstring& value, REGSAM view)
{
    HKEY opened = nullptr;
    if (::RegCreateKeyExW(root, key.c_str(), 0, nullptr, 0, KEY_ALL_ACCESS | view, nullptr, &opened, nullptr) !=
        ERROR_SUCCESS) {
        ADD_FAILURE() << "cannot create " << Narrow(key);
        return;
    }
    ::RegSetValueExW(opened, name.c_str(), 0, REG_SZ, reinterpret_cast<const BYTE*>(value.c_str()),
                     static_cast<DWORD>((value.size() + 1) * sizeof(wchar_t)));
    ::RegCloseKey(opened);
}

std::wstring CommonAppData()
{
    wchar_t path[MAX_PATH + 1] = {};
    ::SHGetFolderPathW(nullptr, CSIDL_COMMON_APPDATA, nullptr, 0, path);
    return path;
}

std::optional<std::string> ReadFileBytes(const std::wstring& path) { return test::ReadWholeFile(path); }

void RemoveTree(const std::wstring& path) { test::RemoveTree(path); }

bool FolderExists(const std::wstring& path)
{
    const DWORD attributes = ::GetFileAttributesW(path.c_str());
    return attributes != INVALID_FILE_ATTRIBUTES && (attributes & FILE_ATTRIBUTE_DIRECTORY);
}

std::vector<std::string> RecordedAddresses()
{
    std::vector<std::string> lines;
    std::ifstream log("C:\\pelvane-urls.log");
    for (std::string line; std::getline(log, line);) lines.push_back(line);
    return lines;
}

void ClearRecordedAddresses() { ::DeleteFileW(L"C:\\pelvane-urls.log"); }

std::wstring CopyOfPelvane(const std::wstring& name, const wchar_t* type, const wchar_t* resource,
                           const std::optional<std::string>& bytes)
{
    wchar_t temp[MAX_PATH + 1] = {};
    ::GetTempPathW(MAX_PATH, temp);
    const std::wstring folder = std::wstring(temp) + L"pelvane-copy";
    ::CreateDirectoryW(folder.c_str(), nullptr);
    const std::wstring copy = folder + L"\\" + name;
    ::SetFileAttributesW(copy.c_str(), FILE_ATTRIBUTE_NORMAL);
    EXPECT_TRUE(::CopyFileW(PelvaneExe().c_str(), copy.c_str(), FALSE));
    HANDLE update = ::BeginUpdateResourceW(copy.c_str(), FALSE);
    EXPECT_TRUE(update);
    EXPECT_TRUE(::UpdateResourceW(update, type, resource, MAKELANGID(LANG_NEUTRAL, SUBLANG_NEUTRAL),
                                  bytes ? const_cast<char*>(bytes->data()) : nullptr,
                                  bytes ? static_cast<DWORD>(bytes->size()) : 0));
    EXPECT_TRUE(::EndUpdateResourceW(update, FALSE));
    return copy;
}

ScreenImage ScreenImage::Capture()
{
    ScreenImage image;
    HWND desktop = ::GetDesktopWindow();
    RECT rect;
    ::GetWindowRect(desktop, &rect);
    image.width_ = rect.right - rect.left;
    image.height_ = rect.bottom - rect.top;
    HDC screen = ::GetDC(desktop);
    HDC memory = ::CreateCompatibleDC(screen);
    BITMAPINFO info = {};
    info.bmiHeader.biSize = sizeof(info.bmiHeader);
    info.bmiHeader.biWidth = image.width_;
    info.bmiHeader.biHeight = image.height_;
    info.bmiHeader.biPlanes = 1;
    info.bmiHeader.biBitCount = 24;
    void* bits = nullptr;
    HBITMAP bitmap = ::CreateDIBSection(screen, &info, DIB_RGB_COLORS, &bits, nullptr, 0);
    HGDIOBJ previous = ::SelectObject(memory, bitmap);
    ::BitBlt(memory, 0, 0, image.width_, image.height_, screen, 0, 0, SRCCOPY);
    ::GdiFlush();
    const auto* bytes = static_cast<const std::uint8_t*>(bits);
    image.bits_.assign(bytes, bytes + ((image.width_ * 3 + 3) & ~3) * image.height_);
    ::SelectObject(memory, previous);
    ::DeleteObject(bitmap);
    ::DeleteDC(memory);
    ::ReleaseDC(desktop, screen);
    return image;
}

COLORREF ScreenImage::At(LONG x, LONG y) const
{
    if (x < 0 || y < 0 || x >= width_ || y >= height_) return 0;
    const std::size_t stride = (width_ * 3 + 3) & ~3;
    const std::uint8_t* pixel = bits_.data() + (height_ - 1 - y) * stride + x * 3;
    return RGB(pixel[2], pixel[1], pixel[0]);
}

int ScreenImage::Count(const RECT& rect, COLORREF color) const
{
    int count = 0;
    for (LONG y = rect.top; y < rect.bottom; ++y) {
        for (LONG x = rect.left; x < rect.right; ++x) count += At(x, y) == color;
    }
    return count;
}

namespace {

// An owned COM interface.
template <typename T>
struct ComReleaser {
    void operator()(T* object) const { object->Release(); }
};
template <typename T>
using Com = std::unique_ptr<T, ComReleaser<T>>;

struct ComApartment {
    ComApartment() : initialised(SUCCEEDED(::CoInitializeEx(nullptr, COINIT_APARTMENTTHREADED))) {}
    ~ComApartment()
    {
        if (initialised) ::CoUninitialize();
    }
    ComApartment(const ComApartment&) = delete;
    ComApartment& operator=(const ComApartment&) = delete;
    bool initialised;
};

// PELVANE_SCREENSHOTS, else screenshots\e2e in the folder above the driver's
// build folder: build\screenshots\e2e beside tools/run's screenshot.
std::wstring PictureFolder()
{
    wchar_t path[MAX_PATH + 1] = {};
    std::wstring folder;
    if (::GetEnvironmentVariableW(L"PELVANE_SCREENSHOTS", path, MAX_PATH) && *path) {
        folder = path;
    } else {
        ::GetModuleFileNameW(nullptr, path, MAX_PATH);
        folder = path;
        for (int level = 0; level < 2; ++level) folder.erase(std::min(folder.find_last_of(L'\\'), folder.size()));
        folder += L"\\screenshots\\e2e";
    }
    const int made = ::SHCreateDirectoryExW(nullptr, folder.c_str(), nullptr);
    if (made != ERROR_SUCCESS && made != ERROR_ALREADY_EXISTS) {
        ADD_FAILURE() << "cannot make the pictures' folder " << Narrow(folder) << ": error " << made;
    }
    return folder;
}

}  // namespace

// Encoded by the system's imaging component (WIC): a screen as PNG takes about 13 KB, as a bitmap 2.3 MB.
void ScreenImage::Save(const std::wstring& name) const
{
    const std::wstring path = PictureFolder() + L"\\" + name;
    const bool png = name.size() > 4 && ::lstrcmpiW(name.c_str() + name.size() - 4, L".png") == 0;
    const ComApartment apartment;
    HRESULT result = S_OK;
    const auto step = [&result](HRESULT next) { return SUCCEEDED(result = next); };

    IWICImagingFactory* rawFactory = nullptr;
    IWICStream* rawStream = nullptr;
    IWICBitmapEncoder* rawEncoder = nullptr;
    IWICBitmapFrameEncode* rawFrame = nullptr;
    IPropertyBag2* rawOptions = nullptr;
    WICPixelFormatGUID format = GUID_WICPixelFormat24bppBGR;
    const UINT stride = static_cast<UINT>((width_ * 3 + 3) & ~3);
    bool saved = step(::CoCreateInstance(CLSID_WICImagingFactory, nullptr, CLSCTX_INPROC_SERVER, IID_IWICImagingFactory,
                                         reinterpret_cast<void**>(&rawFactory)));
    const Com<IWICImagingFactory> factory(rawFactory);
    saved = saved && step(factory->CreateStream(&rawStream));
    const Com<IWICStream> stream(rawStream);
    saved = saved && step(stream->InitializeFromFilename(path.c_str(), GENERIC_WRITE));
    saved = saved && step(factory->CreateEncoder(png ? GUID_ContainerFormatPng : GUID_ContainerFormatBmp, nullptr, &rawEncoder));
    const Com<IWICBitmapEncoder> encoder(rawEncoder);
    saved = saved && step(encoder->Initialize(stream.get(), WICBitmapEncoderNoCache));
    saved = saved && step(encoder->CreateNewFrame(&rawFrame, &rawOptions));
    const Com<IWICBitmapFrameEncode> frame(rawFrame);
    const Com<IPropertyBag2> options(rawOptions);
    saved = saved && step(frame->Initialize(options.get()));
    saved = saved && step(frame->SetSize(static_cast<UINT>(width_), static_cast<UINT>(height_)));
    saved = saved && step(frame->SetPixelFormat(&format)) && format == GUID_WICPixelFormat24bppBGR;
    // The rows are kept bottom-up; the encoder takes them top-down.
    for (LONG y = height_ - 1; saved && y >= 0; --y) {
        auto* row = const_cast<BYTE*>(bits_.data() + static_cast<std::size_t>(y) * stride);
        saved = step(frame->WritePixels(1, stride, stride, row));
    }
    saved = saved && step(frame->Commit()) && step(encoder->Commit());
    if (!saved) {
        ADD_FAILURE() << "cannot save the picture " << Narrow(path) << ": HRESULT 0x" << std::hex
                      << static_cast<unsigned long>(result);
    }
}

void Screenshot(const std::wstring& name) { ScreenImage::Capture().Save(name); }

}  // namespace pelvane::e2e
