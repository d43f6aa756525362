// The program's entry: the start-up sequence, the message loop and the exit code.
#include <memory>

#include "app/Application.h"
#include "app/PlatformUnits.h"
#include "platform/win32/SystemLibrary.h"
#include "platform/win32/WideText.h"
#include "platform/win32/Win32Os.h"
#include "platform/win32/WindowsApi.h"
#include "ui/frmPelvane.h"
#include "ui/win32/FormView.h"

namespace pelvane {

// Filled by CreateForm with references to locals of Main, so Main resets it before they go; left
// to static destruction, the form would outlive them.
std::unique_ptr<TfrmPelvane> frmPelvane;

namespace {

using platform::WideText;

// COM for the main thread, as a single-threaded apartment.
class ComApartment {
public:
    // SUCCEEDED also accepts S_FALSE, COM already being initialised on this thread, which needs
    // its CoUninitialize too. After a failure there must be none.
    void Enter() { entered_ = SUCCEEDED(::CoInitializeEx(nullptr, COINIT_APARTMENTTHREADED)); }
    ~ComApartment()
    {
        if (entered_) ::CoUninitialize();
    }

private:
    bool entered_ = false;
};

// The pointer application must be set before CreateView, which dereferences it. com_ is declared
// first and therefore destroyed last, so COM outlasts the views and the hidden window.
class Win32AppHost final : public AppHost {
public:
    Win32AppHost()
    {
        WNDCLASSEXW windowClass = {};
        windowClass.cbSize = sizeof(windowClass);
        windowClass.lpfnWndProc = ::DefWindowProcW;
        windowClass.hInstance = ::GetModuleHandleW(nullptr);
        windowClass.lpszClassName = L"TApplication";
        ::RegisterClassExW(&windowClass);
        // Has no WS_VISIBLE and no size, so it is not seen; it serves as owner for message boxes
        // when no window is active.
        hidden_ = ::CreateWindowExW(0, L"TApplication", L"", WS_POPUP, 0, 0, 0, 0, nullptr, nullptr,
                                    windowClass.hInstance, nullptr);
    }
    ~Win32AppHost() override
    {
        views_.clear();
        if (hidden_) ::DestroyWindow(hidden_);
    }

    void InitializeCom() override { com_.Enter(); }
    void CreateView(ui::TForm& form, bool ownsTaskbarButton) override
    {
        views_.push_back(std::make_unique<ui::win32::FormView>(form, *application, ownsTaskbarButton));
    }
    void RunLoop(ui::TForm& mainForm) override
    {
        ui::win32::FormView* main = nullptr;
        for (const auto& view : views_) {
            // The main form is matched to its view by window handle. Without a match nothing is
            // shown, but the loop still runs.
            if (reinterpret_cast<platform::Handle>(view->Window()) == mainForm.Handle) main = view.get();
        }
        if (main) main->Show();
        MSG message;
        // GetMessageW gives 0 for WM_QUIT and -1 on an error; testing for > 0 leaves the loop on
        // both.
        while (::GetMessageW(&message, nullptr, 0, 0) > 0) {
            if (main && main->PreTranslateMessage(message)) continue;
            ::TranslateMessage(&message);
            ::DispatchMessageW(&message);
        }
    }
    // WM_QUIT goes to the calling thread's queue, so this must run on the thread that is in
    // RunLoop.
    void PostQuit() override { ::PostQuitMessage(0); }
    void DestroyViews() { views_.clear(); }
    platform::Handle HiddenWindow() override { return reinterpret_cast<platform::Handle>(hidden_); }

    TApplication* application = nullptr;

private:
    ComApartment com_;
    HWND hidden_ = nullptr;
    std::vector<std::unique_ptr<ui::win32::FormView>> views_;
};

// The last chance for an error that escaped the window's construction.
int ShowLastChance(const std::exception& error, const void* address)
{
    // One element more than the call may fill, so a path cut off at MAX_PATH still ends in a NUL.
    wchar_t module[MAX_PATH + 1] = {};
    ::GetModuleFileNameW(nullptr, module, MAX_PATH);
    const wchar_t* name = wcsrchr(module, L'\\') ? wcsrchr(module, L'\\') + 1 : module;
    wchar_t where[9] = {};
    auto value = static_cast<unsigned>(reinterpret_cast<std::uintptr_t>(address));
    // Fills from the right, lowest four bits first: 0x0040A1B2 puts "2" at index 7 and ends as
    // "0040A1B2". where[8] stays the NUL.
    for (int digit = 7; digit >= 0; --digit, value >>= 4) where[digit] = L"0123456789ABCDEF"[value & 0xF];
    const std::string className = ErrorClassName(error);
    const std::wstring text = L"Exception " + WideText(className) + L" in Modul " + name + L" bei " + where +
                              L".\r\n" + WideText(ErrorBoxText(error));
    ::MessageBoxW(nullptr, text.c_str(), L"Anwendungsfehler", MB_ICONERROR | MB_TASKMODAL);
    return 1;
}

}  // namespace

int Main()
{
    platform::win32::RestrictDllSearchToSystemFolder();   // before anything can load a DLL
    ::InitCommonControls();
    platform::Win32Os os;
    const TPlatformUnits units(os);   // before the first window; finalised after the last is gone
    ui::win32::Win32TextMeasurer measurer;
    Win32AppHost host;
    TApplication Application(os, host);
    // Host and application need each other: the constructor takes the host, and the pointer back
    // is set here, before CreateForm asks for a view.
    host.application = &Application;

    Application.Initialize();
    Application.MainFormOnTaskBar = true;
    try {
        Application.CreateForm(frmPelvane, Application, os, measurer);
    } catch (const std::exception& error) {
        return ShowLastChance(error, __builtin_return_address(0));
    }
    Application.Run();
    host.DestroyViews();   // the window goes before the form it shows
    frmPelvane.reset();
    return 0;
}

}  // namespace pelvane

int WINAPI wWinMain(HINSTANCE, HINSTANCE, PWSTR, int) { return pelvane::Main(); }
