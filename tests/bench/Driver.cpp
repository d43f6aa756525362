// Measures Pelvane.exe against the floor program, in its two modes, from
// inside the same Wine prefix. Each run starts a program, waits until its
// window is shown and has painted (the thread answers a message again),
// optionally checks a radio button, clicks "Apply" and waits until the question
// is shown and painted; then it reads the peak working set and ends the
// process, so the question is never answered: no log-off, no web page. The
// clicks are posted to the buttons (BM_CLICK): real mouse input costs both
// programs the same tens of milliseconds under Wine and flattens the ratio.
//
// usage: bench_driver RUNS WARMUPS OUT.tsv PELVANE.exe FLOOR.exe
// OUT.tsv: one line per measured run: program, round, start ms, apply ms, peak bytes.
#include <windows.h>
#include <psapi.h>
#include <shlobj.h>

#include <cstdio>
#include <cwchar>
#include <iterator>
#include <optional>
#include <stdexcept>
#include <string>
#include <vector>

#include "tests/support/Win32Files.h"

namespace {

double Now()
{
    static const double frequency = [] {
        LARGE_INTEGER f;
        ::QueryPerformanceFrequency(&f);
        return static_cast<double>(f.QuadPart);
    }();
    LARGE_INTEGER counter;
    ::QueryPerformanceCounter(&counter);
    return static_cast<double>(counter.QuadPart) * 1000.0 / frequency;
}

std::string Narrow(const std::wstring& text)
{
    const int size = ::WideCharToMultiByte(CP_UTF8, 0, text.c_str(), -1, nullptr, 0, nullptr, nullptr);
    std::string out(size > 0 ? size - 1 : 0, '\0');
    ::WideCharToMultiByte(CP_UTF8, 0, text.c_str(), -1, out.data(), size, nullptr, nullptr);
    return out;
}

[[noreturn]] void Fail(const std::wstring& what) { throw std::runtime_error(Narrow(what)); }

// A visible top-level window of the process, of the class, other than `except`,
// once its thread has painted it and answers again. Polled by class, one cheap
// look-up a millisecond, so the polling weighs little on the measured process.
HWND WaitForWindow(DWORD process, const wchar_t* className, HWND except, DWORD milliseconds)
{
    const double deadline = Now() + milliseconds;
    while (Now() < deadline) {
        for (HWND window = ::FindWindowExW(nullptr, nullptr, className, nullptr); window;
             window = ::FindWindowExW(nullptr, window, className, nullptr)) {
            DWORD owner = 0;
            ::GetWindowThreadProcessId(window, &owner);
            if (owner != process || window == except || !::IsWindowVisible(window)) continue;
            DWORD_PTR result = 0;
            if (::SendMessageTimeoutW(window, WM_NULL, 0, 0, SMTO_NORMAL, milliseconds, &result)) return window;
        }
        ::Sleep(1);
    }
    return nullptr;
}

std::wstring WindowText(HWND window)
{
    wchar_t text[256] = {};
    ::SendMessageTimeoutW(window, WM_GETTEXT, 256, reinterpret_cast<LPARAM>(text), SMTO_ABORTIFHUNG, 2000, nullptr);
    return text;
}

struct ChildSearch {
    const wchar_t* text;
    HWND found;
};

BOOL CALLBACK FindChild(HWND window, LPARAM param)
{
    auto* search = reinterpret_cast<ChildSearch*>(param);
    if (WindowText(window) != search->text) return TRUE;
    search->found = window;
    return FALSE;
}

HWND Child(HWND main, const wchar_t* text)
{
    ChildSearch search{text, nullptr};
    ::EnumChildWindows(main, FindChild, reinterpret_cast<LPARAM>(&search));
    if (!search.found) Fail(std::wstring(L"no control reads \"") + text + L"\"");
    return search.found;
}

// A click as the button itself makes one from BM_CLICK, posted so that it
// reaches the button through its thread's queue.
void Click(HWND control)
{
    if (!::PostMessageW(control, BM_CLICK, 0, 0)) Fail(L"cannot post a click");
}

// The class of a task dialog's window, as of every dialog box.
constexpr const wchar_t* kDialogClass = L"#32770";

struct Figures {
    double startMs = 0;
    double applyMs = 0;
    SIZE_T peakBytes = 0;
};

class Process {
public:
    Process(const std::wstring& exe, const wchar_t* arguments)
    {
        std::wstring command = L"\"" + exe + L"\"";
        if (*arguments) command += std::wstring(L" ") + arguments;
        const std::wstring folder = exe.substr(0, exe.find_last_of(L'\\') + 1);
        STARTUPINFOW startup = {};
        startup.cb = sizeof(startup);
        if (!::CreateProcessW(nullptr, command.data(), nullptr, nullptr, FALSE, 0, nullptr, folder.c_str(), &startup,
                              &info_)) {
            Fail(L"cannot start " + exe);
        }
    }
    ~Process()
    {
        ::TerminateProcess(info_.hProcess, 0);
        ::WaitForSingleObject(info_.hProcess, 10000);
        ::CloseHandle(info_.hThread);
        ::CloseHandle(info_.hProcess);
    }
    Process(const Process&) = delete;
    Process& operator=(const Process&) = delete;
    DWORD Id() const { return info_.dwProcessId; }
    HANDLE Handle() const { return info_.hProcess; }

private:
    PROCESS_INFORMATION info_ = {};
};

constexpr const wchar_t* kShellIconsKey = L"Software\\Microsoft\\Windows\\CurrentVersion\\Explorer\\Shell Icons";

// Value "29" of the shell's icon overrides, or nothing.
std::optional<std::wstring> OverlayValue()
{
    HKEY key = nullptr;
    if (::RegOpenKeyExW(HKEY_LOCAL_MACHINE, kShellIconsKey, 0, KEY_QUERY_VALUE | KEY_WOW64_64KEY, &key) != ERROR_SUCCESS) {
        return std::nullopt;
    }
    wchar_t text[1024] = {};
    DWORD type = 0;
    DWORD size = sizeof(text) - sizeof(wchar_t);
    const LONG status = ::RegQueryValueExW(key, L"29", nullptr, &type, reinterpret_cast<BYTE*>(text), &size);
    ::RegCloseKey(key);
    if (status != ERROR_SUCCESS || type != REG_SZ) return std::nullopt;
    return std::wstring(text);
}

void RemoveOverlayValue()
{
    HKEY key = nullptr;
    if (::RegOpenKeyExW(HKEY_LOCAL_MACHINE, kShellIconsKey, 0, KEY_SET_VALUE | KEY_WOW64_64KEY, &key) == ERROR_SUCCESS) {
        ::RegDeleteValueW(key, L"29");
        ::RegCloseKey(key);
    }
}

// `icon`: where a program that writes the icon must leave value "29"
// pointing once its question shows, or empty for one that writes nothing.
Figures Measure(const std::wstring& exe, const wchar_t* arguments, const wchar_t* className, const wchar_t* radio,
                const std::wstring& icon)
{
    Figures figures;
    const double started = Now();
    Process process(exe, arguments);
    HWND main = WaitForWindow(process.Id(), className, nullptr, 30000);
    if (!main) Fail(L"no window from " + exe);
    figures.startMs = Now() - started;

    ::SetForegroundWindow(main);
    if (radio) {
        HWND button = Child(main, radio);
        Click(button);
        for (int i = 0; i < 5000 && ::SendMessageW(button, BM_GETCHECK, 0, 0) != BST_CHECKED; ++i) ::Sleep(1);
        if (::SendMessageW(button, BM_GETCHECK, 0, 0) != BST_CHECKED) Fail(std::wstring(L"cannot check ") + radio);
    }
    HWND apply = Child(main, L"Apply");
    // A write that gave up early would look fast: each run must set the value anew.
    if (!icon.empty()) RemoveOverlayValue();
    const double clicked = Now();
    Click(apply);
    if (!WaitForWindow(process.Id(), kDialogClass, main, 30000)) Fail(L"no question from " + exe);
    figures.applyMs = Now() - clicked;
    if (!icon.empty() && OverlayValue() != icon) Fail(L"\"Apply\" of " + exe + L" did not point value 29 at " + icon);

    PROCESS_MEMORY_COUNTERS memory = {};
    memory.cb = sizeof(memory);
    if (!::GetProcessMemoryInfo(process.Handle(), &memory, sizeof(memory))) Fail(L"no memory figures of " + exe);
    figures.peakBytes = memory.PeakWorkingSetSize;
    return figures;
}

// What "Small Arrow" writes, put back as it was when the runs are over.
class AppliedState {
public:
    AppliedState()
    {
        wchar_t data[MAX_PATH] = {};
        if (SUCCEEDED(::SHGetFolderPathW(nullptr, CSIDL_COMMON_APPDATA, nullptr, 0, data))) {
            folders_ = {std::wstring(data) + L"\\vantrel software gmbh", std::wstring(data) + L"\\vantrel software gmbh\\Pelvane"};
            icon_ = folders_.back() + L"\\Pelvane.ico";
        }
        for (const auto& folder : folders_) existed_.push_back(::GetFileAttributesW(folder.c_str()) != INVALID_FILE_ATTRIBUTES);
        iconBytes_ = pelvane::test::ReadWholeFile(icon_);
        value_ = OverlayValue();
    }
    ~AppliedState()
    {
        HKEY key = nullptr;
        if (::RegOpenKeyExW(HKEY_LOCAL_MACHINE, kShellIconsKey, 0, KEY_SET_VALUE | KEY_WOW64_64KEY, &key) == ERROR_SUCCESS) {
            if (value_) {
                ::RegSetValueExW(key, L"29", 0, REG_SZ, reinterpret_cast<const BYTE*>(value_->c_str()),
                                 static_cast<DWORD>((value_->size() + 1) * sizeof(wchar_t)));
            } else {
                ::RegDeleteValueW(key, L"29");
            }
            ::RegCloseKey(key);
        }
        if (iconBytes_) {
            HANDLE file = ::CreateFileW(icon_.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS, 0, nullptr);
            DWORD written = 0;
            if (file != INVALID_HANDLE_VALUE) {
                ::WriteFile(file, iconBytes_->data(), static_cast<DWORD>(iconBytes_->size()), &written, nullptr);
                ::CloseHandle(file);
            }
        } else if (!icon_.empty()) {
            ::DeleteFileW(icon_.c_str());
        }
        for (std::size_t i = folders_.size(); i-- > 0;) {
            if (!existed_[i]) ::RemoveDirectoryW(folders_[i].c_str());
        }
    }
    AppliedState(const AppliedState&) = delete;
    AppliedState& operator=(const AppliedState&) = delete;

    const std::wstring& Icon() const { return icon_; }

private:
    std::vector<std::wstring> folders_;
    std::vector<bool> existed_;
    std::wstring icon_;
    std::optional<std::string> iconBytes_;
    std::optional<std::wstring> value_;
};

}  // namespace

int wmain(int argc, wchar_t** argv)
{
    if (argc != 6) {
        std::fprintf(stderr, "usage: bench_driver RUNS WARMUPS OUT.tsv PELVANE.exe FLOOR.exe\n");
        return 2;
    }
    const int runs = static_cast<int>(std::wcstol(argv[1], nullptr, 10));
    const int warmups = static_cast<int>(std::wcstol(argv[2], nullptr, 10));
    struct Program {
        const char* name;
        std::wstring exe;
        const wchar_t* arguments;
        const wchar_t* className;
        const wchar_t* radio;
        bool writes;   // whether its "Apply" writes the icon and the value
    };
    const Program programs[] = {{"pelvane", argv[4], L"", L"TfrmPelvane", L"Small Arrow", true},
                                {"floor", argv[5], L"", L"PelvaneFloor", L"Small Arrow", true},
                                {"plain", argv[5], L"plain", L"PelvaneFloor", nullptr, false}};
    constexpr int kPrograms = static_cast<int>(std::size(programs));
    try {
        // Settings Wine keeps for one program change what it does for that
        // program alone (every DLL it loads is looked up there first): the
        // comparison needs none, as a test run cut short may leave them.
        for (const wchar_t* exe : {argv[4], argv[5]}) {
            const wchar_t* name = std::wcsrchr(exe, L'\\') ? std::wcsrchr(exe, L'\\') + 1 : exe;
            const std::wstring key = std::wstring(L"Software\\Wine\\AppDefaults\\") + name;
            HKEY opened = nullptr;
            if (::RegOpenKeyExW(HKEY_CURRENT_USER, key.c_str(), 0, KEY_READ, &opened) == ERROR_SUCCESS) {
                ::RegCloseKey(opened);
                Fail(L"HKEY_CURRENT_USER\\" + key + L" has settings for that program alone: remove it first");
            }
        }
        const AppliedState state;
        FILE* out = _wfopen(argv[3], L"w");
        if (!out) Fail(std::wstring(L"cannot write ") + argv[3]);
        for (int pair = -warmups; pair < runs; ++pair) {   // a round: one run of each program
            // Which one goes first turns from round to round, so a drift of the machine weighs on all.
            for (int turn = 0; turn < kPrograms; ++turn) {
                const Program& program = programs[(turn + pair + warmups) % kPrograms];
                const Figures figures = Measure(program.exe, program.arguments, program.className, program.radio,
                                                program.writes ? state.Icon() : std::wstring());
                ::Sleep(200);
                if (pair < 0) continue;
                std::fprintf(out, "%s\t%d\t%.2f\t%.2f\t%lu\n", program.name, pair, figures.startMs, figures.applyMs,
                             static_cast<unsigned long>(figures.peakBytes));
                std::printf("%-8s run %2d: start %7.1f ms, apply %7.1f ms, peak %6lu KiB\n", program.name, pair + 1,
                            figures.startMs, figures.applyMs, static_cast<unsigned long>(figures.peakBytes / 1024));
                std::fflush(stdout);
            }
        }
        std::fclose(out);
    } catch (const std::exception& error) {
        std::fprintf(stderr, "bench_driver: %s\n", error.what());
        return 1;
    }
    return 0;
}
