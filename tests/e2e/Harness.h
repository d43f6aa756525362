#pragma once
// Drives the real Pelvane.exe from inside the same Wine prefix, as a user and
// an administrator would: its windows and controls, mouse and keys, the
// registry in both views, the files, the exit code.
#include <cstdint>
#include <functional>
#include <map>
#include <optional>
#include <string>
#include <vector>

#include "platform/win32/WindowsApi.h"

namespace pelvane::e2e {

struct Control {
    HWND window = nullptr;
    std::wstring className;
    std::wstring text;
    RECT rect = {};   // in the main window's client coordinates
    LONG style = 0;
    HWND parent = nullptr;
};

std::string Narrow(const std::wstring& text);

// How long a wait for a state may take before the case gives up: long enough
// for a loaded machine, where a window can take seconds to answer.
inline constexpr DWORD kPatience = 30000;
// Polls `state` until it holds; whether it did within `milliseconds`.
bool WaitUntil(const std::function<bool()>& state, DWORD milliseconds = kPatience);

// One run of Pelvane.exe; ended at the latest when the object goes.
class App {
public:
    // exe: a copy to run instead; withWindow false: a run that is expected to show no main window;
    // beforeStart: called with the main thread's id before it runs its first instruction.
    explicit App(const std::wstring& arguments = L"", const std::wstring& exe = L"", bool withWindow = true,
                 const std::function<void(DWORD thread)>& beforeStart = {});
    ~App();
    App(const App&) = delete;
    App& operator=(const App&) = delete;

    HWND Window() const { return window_; }
    DWORD ProcessId() const { return info_.dwProcessId; }
    std::vector<Control> Controls() const;
    // By its text; when none reads so, the case stops, naming the text and the texts there are.
    Control Find(const std::wstring& text) const;
    std::optional<Control> FindIf(const std::wstring& text) const;
    HWND Focused() const;
    // The focused window once it is `expected`, or at the deadline whichever it is.
    HWND WaitForFocus(HWND expected, DWORD milliseconds = kPatience) const;

    // The font of every window of Pelvane, read inside its process.
    struct Font {
        std::wstring face;   // as asked for
        LONG height = 0, weight = 0;
        bool italic = false, underline = false;
        int charset = 0;
        LONG lineHeight = 0;   // tmHeight of the font the system really chose
        std::wstring realFace;
        LONG realWeight = 0;   // tmWeight of that font
    };
    std::map<HWND, Font> Fonts() const;

    // Mouse input waits until its target can take it: shown, enabled, in front, not covered at that
    // point, its thread taking messages. A case that needs an effect waits for that state itself.
    void Click(HWND window) const;                         // a real mouse click at its centre
    // The same click without waiting: for a target that must refuse it (a disabled window's control).
    void ClickRegardless(HWND window) const;
    void ClickAt(POINT screen) const;
    void DoubleClickAt(POINT screen) const;                // two clicks in one go: a double click
    void MouseTo(POINT screen) const;                      // moves the pointer there, no button
    void MouseButton(POINT screen, bool down, bool right = false) const;   // one press or release there
    void Key(WORD key, bool shift = false, bool alt = false) const;   // a real key press to the focused window

    // A modal window of the process other than the main one, by caption, once it is active.
    HWND WaitForDialog(const std::wstring& caption, DWORD milliseconds = kPatience) const;
    std::vector<Control> DialogControls(HWND dialog) const;
    // A visible top-level window of the process by its class ("#32768": a popup menu).
    HWND WaitForClass(const std::wstring& className, DWORD milliseconds = kPatience) const;
    bool WaitForExit(DWORD milliseconds = kPatience) const;
    // Gone, and its owner (if it has one) enabled and active again.
    static bool WaitUntilGone(HWND window, DWORD milliseconds = kPatience);

    // A radio button clicked until it shows its check; whether it does.
    bool Choose(HWND radio) const;
    // The dialog's button of that text clicked until the dialog is gone; whether it went.
    // Without such a button the case stops, naming the texts the dialog has.
    bool Answer(HWND dialog, const std::wstring& button) const;
    DWORD ExitCode() const;

private:
    PROCESS_INFORMATION info_ = {};
    HWND window_ = nullptr;
};

std::wstring WindowText(HWND window);
// The middle of a top-level window's close box, in screen coordinates, as the window itself hit-tests it.
POINT CloseBox(HWND window);
// The tests' hook library (fontprobe.dll beside the driver), loaded once; nothing when missing.
HMODULE ProbeLibrary();
std::wstring PelvaneExe();
// A copy of Pelvane.exe in a scratch folder with one neutral-language resource
// replaced by `bytes`, or removed when there are none.
std::wstring CopyOfPelvane(const std::wstring& name, const wchar_t* type, const wchar_t* resource,
                           const std::optional<std::string>& bytes);

// The registry, read and cleaned as an administrator would, in one view.
std::optional<std::wstring> RegistryString(HKEY root, const std::wstring& key, const std::wstring& name, REGSAM view);
std::optional<DWORD> RegistryValueSize(HKEY root, const std::wstring& key, const std::wstring& name, REGSAM view);
bool RegistryKeyExists(HKEY root, const std::wstring& key, REGSAM view);
void RegistryDeleteValue(HKEY root, const std::wstring& key, const std::wstring& name, REGSAM view);
void RegistrySetString(HKEY root, const std::wstring& key, const std::wstring& name, const std::wstring& value, REGSAM view);

std::wstring CommonAppData();
std::optional<std::string> ReadFileBytes(const std::wstring& path);
void RemoveTree(const std::wstring& path);
bool FolderExists(const std::wstring& path);

// Addresses the stand-in browser was asked to open, and forgetting them.
std::vector<std::string> RecordedAddresses();
void ClearRecordedAddresses();

// The screen's pixels at one moment.
class ScreenImage {
public:
    static ScreenImage Capture();
    COLORREF At(LONG x, LONG y) const;   // screen coordinates; black outside
    // How many pixels of the rectangle (screen coordinates) have exactly this colour.
    int Count(const RECT& rect, COLORREF color) const;
    // Into the pictures' folder, build\screenshots\e2e (or PELVANE_SCREENSHOTS):
    // name.png a PNG file, any other name a 24-bit bitmap file.
    void Save(const std::wstring& name) const;
    LONG Width() const { return width_; }
    LONG Height() const { return height_; }

private:
    LONG width_ = 0, height_ = 0;
    std::vector<std::uint8_t> bits_;   // bottom-up rows of blue, green, red
};

// The screen as a picture file for a person to look at, saved as above.
void Screenshot(const std::wstring& name);

}  // namespace pelvane::e2e
