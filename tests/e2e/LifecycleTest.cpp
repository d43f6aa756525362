// Start, the window, and every way of closing it.
#include <algorithm>
#include <cwchar>

#include "tests/e2e/E2E.h"

namespace pelvane::e2e {
namespace {

class Lifecycle : public E2E {};

TEST_F(Lifecycle, ShowsOneWindowCaptionedPelvaneOnAThreadInASingleThreadedApartment)
{
    App app;
    ASSERT_TRUE(app.Window());
    EXPECT_EQ(WindowText(app.Window()), L"Pelvane");
    EXPECT_TRUE(app.FindIf(L"Apply"));
    EXPECT_TRUE(app.FindIf(L"Cancel"));
    Screenshot(L"pelvane-window.png");
    // The window's thread as COM sees it: "S_OK APTTYPE_MAINSTA APTTYPEQUALIFIER_NONE".
    ASSERT_TRUE(RunProbe(app, "ComProbeHook", L"PelvaneComProbe", L"C:\\pelvane-com.txt"));
    EXPECT_EQ(ReadFileBytes(L"C:\\pelvane-com.txt"), "0 3 0\n");
}

struct CloseWay {
    const char* name;
    const wchar_t* arguments;
    void (*close)(const App&);
};

const CloseWay kCloseWays[] = {
    {"Cancel", L"", [](const App& app) { app.Click(app.Find(L"Cancel").window); }},
    {"CloseBox", L"", [](const App& app) { ::PostMessageW(app.Window(), WM_SYSCOMMAND, SC_CLOSE, 0); }},
    {"AltF4", L"", [](const App& app) { app.Key(VK_F4, false, true); }},
    {"CancelWithArguments", L"/silent --style=NoArrow x", [](const App& app) { app.Click(app.Find(L"Cancel").window); }},
};

class Closing : public E2E, public ::testing::WithParamInterface<CloseWay> {};

TEST_P(Closing, EndsWithExitCodeZeroAndAsksNothing)
{
    App app(GetParam().arguments);
    ASSERT_TRUE(app.Window());
    GetParam().close(app);
    ASSERT_TRUE(app.WaitForExit()) << "still running";
    EXPECT_EQ(app.ExitCode(), 0u);
    EXPECT_FALSE(RegistryString(HKEY_LOCAL_MACHINE, kShellIcons, L"29", KEY_WOW64_64KEY));
    EXPECT_TRUE(RecordedAddresses().empty());
}

// The text of a message box and a way to dismiss it.
std::pair<std::wstring, HWND> BoxTextAndButton(const App& app, HWND box)
{
    std::wstring text;
    HWND button = nullptr;
    for (const Control& control : app.DialogControls(box)) {
        if (control.className == L"Static" && control.text.size() > text.size()) text = control.text;
        if (control.className == L"Button") button = control.window;
    }
    return {text, button};
}

TEST_F(Lifecycle, AnErrorEscapingTheWindowsConstructionEndsWithTheLastChanceBoxAndExitCodeOne)
{
    App app(L"", CopyOfPelvane(L"Pelvane.exe", MAKEINTRESOURCEW(10), L"TFRMPELVANE",
                                       "object frmPelvane: TfrmPelvane\n  Caption = 'unterminated\nend\n"), false);
    HWND box = app.WaitForDialog(L"Anwendungsfehler");
    ASSERT_TRUE(box);
    EXPECT_FALSE(app.Window()) << "no main window";
    const auto [text, ok] = BoxTextAndButton(app, box);
    EXPECT_NE(text.find(L"EParserError"), std::wstring::npos) << Narrow(text);
    EXPECT_NE(text.find(L"Pelvane.exe"), std::wstring::npos) << Narrow(text);
    EXPECT_NE(text.find(L"unterminated text in Zeile 2"), std::wstring::npos) << Narrow(text);
    app.Click(ok);
    ASSERT_TRUE(app.WaitForExit());
    EXPECT_EQ(app.ExitCode(), 1u);
}

TEST_F(Lifecycle, ARenamedExecutableCaptionsItsErrorBoxesWithItsNameAndItsWindowStaysPelvane)
{
    wchar_t temp[MAX_PATH + 1] = {};
    ::GetTempPathW(MAX_PATH, temp);
    const std::wstring folder = std::wstring(temp) + L"pelvane-copy";
    ::CreateDirectoryW(folder.c_str(), nullptr);
    const std::wstring renamed = folder + L"\\MY.APP.EXE";
    ASSERT_TRUE(::CopyFileW(PelvaneExe().c_str(), renamed.c_str(), FALSE));
    MakeReadOnlyIconFile();   // so that "Apply" raises
    {
        App app(L"", renamed);
        ASSERT_TRUE(app.Window());
        EXPECT_EQ(WindowText(app.Window()), L"Pelvane");
        ASSERT_TRUE(app.Choose(app.Find(L"No Arrow").window));
        app.Click(app.Find(L"Apply").window);
        HWND box = app.WaitForDialog(L"My");
        EXPECT_TRUE(box) << "no error box captioned \"My\"";
        EXPECT_EQ(WindowText(app.Window()), L"Pelvane");
        if (box) app.Click(BoxTextAndButton(app, box).second);
        app.Click(app.Find(L"Cancel").window);
        EXPECT_TRUE(app.WaitForExit());
    }
    ::SetFileAttributesW(IconFile().c_str(), FILE_ATTRIBUTE_NORMAL);
    ::DeleteFileW(renamed.c_str());
}

BOOL CALLBACK FindMainWindowOf(HWND window, LPARAM param)
{
    auto* found = reinterpret_cast<std::pair<DWORD, HWND>*>(param);
    DWORD process = 0;
    ::GetWindowThreadProcessId(window, &process);
    wchar_t className[64] = {};
    ::GetClassNameW(window, className, 64);
    if (process != found->first || std::wcscmp(className, L"TfrmPelvane") != 0) return TRUE;
    found->second = window;
    return FALSE;
}

TEST_F(Lifecycle, AControlThatCannotBeCreatedLeavesNoWindowBehindAndEndsWithTheLastChanceBox)
{
    const auto refuse = reinterpret_cast<HOOKPROC>(
        reinterpret_cast<void*>(::GetProcAddress(ProbeLibrary(), "RefuseButtonsHook")));
    ASSERT_TRUE(refuse);
    HHOOK hook = nullptr;
    App app(L"", L"", false, [&](DWORD thread) { hook = ::SetWindowsHookExW(WH_CBT, refuse, ProbeLibrary(), thread); });
    ASSERT_TRUE(hook);
    HWND box = app.WaitForDialog(L"Anwendungsfehler");
    ::UnhookWindowsHookEx(hook);
    ASSERT_TRUE(box);
    const auto [text, ok] = BoxTextAndButton(app, box);
    EXPECT_NE(text.find(L"Steuerelement btnApply konnte nicht erstellt werden"), std::wstring::npos) << Narrow(text);
    std::pair<DWORD, HWND> main = {app.ProcessId(), nullptr};
    ::EnumWindows(FindMainWindowOf, reinterpret_cast<LPARAM>(&main));
    EXPECT_FALSE(main.second) << "the half-built window was destroyed";
    app.Click(ok);
    ASSERT_TRUE(app.WaitForExit());
    EXPECT_EQ(app.ExitCode(), 1u);
}

// A subclass set as each control is created, before Pelvane's own, stays in
// the control's chain to its end, and the control's font outlives the control.
TEST_F(Lifecycle, ASubclassSetBeforePelvanesSeesEachControlGoWithItsFontStillThere)
{
    const auto subclass =
        reinterpret_cast<HOOKPROC>(reinterpret_cast<void*>(::GetProcAddress(ProbeLibrary(), "SubclassHook")));
    ASSERT_TRUE(subclass);
    ::DeleteFileW(L"C:\\pelvane-subclassed.txt");
    HHOOK hook = nullptr;
    std::vector<std::string> expected;
    {
        App app(L"", L"", true, [&](DWORD thread) { hook = ::SetWindowsHookExW(WH_CBT, subclass, ProbeLibrary(), thread); });
        ASSERT_TRUE(hook);
        ASSERT_TRUE(app.Window());
        char line[64];
        for (const Control& control : app.Controls()) {
            if (control.className != L"Button" && control.className != L"Static") continue;
            std::snprintf(line, sizeof(line), "%p font", static_cast<void*>(control.window));
            expected.push_back(line);
        }
        app.Click(app.Find(L"Cancel").window);
        ASSERT_TRUE(app.WaitForExit());
        EXPECT_EQ(app.ExitCode(), 0u);
    }
    ::UnhookWindowsHookEx(hook);
    ASSERT_GE(expected.size(), 8u);
    const std::string text = ReadFileBytes(L"C:\\pelvane-subclassed.txt").value_or("");
    std::vector<std::string> seen;
    for (std::size_t start = 0, end; (end = text.find('\n', start)) != std::string::npos; start = end + 1) {
        seen.push_back(text.substr(start, end - start));
    }
    std::sort(expected.begin(), expected.end());
    std::sort(seen.begin(), seen.end());
    EXPECT_EQ(seen, expected);
}

// What a user meets first: the caption, every control's class, text, place,
// state and check, and where the focus is.
std::vector<std::string> FirstState(const App& app)
{
    std::vector<std::string> state = {"caption " + Narrow(WindowText(app.Window()))};
    const HWND focused = app.Focused();
    for (const Control& control : app.Controls()) {
        const LRESULT check = control.className == L"Button" ? ::SendMessageW(control.window, BM_GETCHECK, 0, 0) : 0;
        state.push_back(Narrow(control.className) + " \"" + Narrow(control.text) + "\" " + std::to_string(control.rect.left) +
                        "," + std::to_string(control.rect.top) + "," + std::to_string(control.rect.right) + "," +
                        std::to_string(control.rect.bottom) + " style " + std::to_string(control.style) + " check " +
                        std::to_string(check) + (control.window == focused ? " focused" : ""));
    }
    return state;
}

TEST_F(Lifecycle, ArgumentsChangeNothingOfTheFirstState)
{
    std::vector<std::string> plain;
    {
        App app;
        ASSERT_TRUE(app.Window());
        plain = FirstState(app);
    }
    ASSERT_GT(plain.size(), 10u);
    for (const wchar_t* arguments : {L"/silent --style=NoArrow x", L"NoArrow", L"/style:2 /lang:de"}) {
        SCOPED_TRACE(Narrow(arguments));
        App app(arguments);
        ASSERT_TRUE(app.Window());
        EXPECT_EQ(FirstState(app), plain);
    }
}

// A temporary folder of its own for the runs it lives through, empty at the
// start: TEMP and TMP, which each Pelvane inherits, point at it.
class OwnTemporaryFolder {
public:
    OwnTemporaryFolder()
    {
        wchar_t temp[MAX_PATH + 1] = {};
        ::GetTempPathW(MAX_PATH, temp);
        folder_ = std::wstring(temp) + L"pelvane-temp-" + std::to_wstring(::GetCurrentProcessId()) + L"-" +
                  std::to_wstring(::GetTickCount());
        ::CreateDirectoryW(folder_.c_str(), nullptr);
        for (const wchar_t* name : {L"TEMP", L"TMP"}) {
            wchar_t value[MAX_PATH + 1] = {};
            ::GetEnvironmentVariableW(name, value, MAX_PATH);
            saved_.emplace_back(name, value);
            ::SetEnvironmentVariableW(name, folder_.c_str());
        }
    }
    ~OwnTemporaryFolder()
    {
        for (const auto& [name, value] : saved_) ::SetEnvironmentVariableW(name.c_str(), value.c_str());
        RemoveTree(folder_);
    }
    OwnTemporaryFolder(const OwnTemporaryFolder&) = delete;
    OwnTemporaryFolder& operator=(const OwnTemporaryFolder&) = delete;

    // Every name in it, sorted.
    std::vector<std::wstring> Names() const
    {
        std::vector<std::wstring> names;
        WIN32_FIND_DATAW found;
        HANDLE search = ::FindFirstFileW((folder_ + L"\\*").c_str(), &found);
        if (search == INVALID_HANDLE_VALUE) return names;
        do {
            if (std::wcscmp(found.cFileName, L".") != 0 && std::wcscmp(found.cFileName, L"..") != 0) {
                names.push_back(found.cFileName);
            }
        } while (::FindNextFileW(search, &found));
        ::FindClose(search);
        std::sort(names.begin(), names.end());
        return names;
    }

private:
    std::wstring folder_;
    std::vector<std::pair<std::wstring, std::wstring>> saved_;
};

std::string Joined(const std::vector<std::wstring>& names)
{
    std::wstring all;
    for (const std::wstring& name : names) all += name + L" ";
    return Narrow(all);
}

// Nothing in the temporary folder at any time: with the window open, with the
// question open after "Apply", and after each run.
TEST_F(Lifecycle, ARunWritesNothingToTheTemporaryFolder)
{
    const OwnTemporaryFolder temp;
    {
        App app;
        ASSERT_TRUE(app.Window());
        EXPECT_EQ(Joined(temp.Names()), "") << "with the window open";
        ASSERT_TRUE(app.Choose(app.Find(L"Small Arrow").window));
        app.Click(app.Find(L"Apply").window);
        const HWND question = app.WaitForDialog(L"Confirmation");
        ASSERT_TRUE(question);
        EXPECT_EQ(Joined(temp.Names()), "") << "with the question open";
        ASSERT_TRUE(app.Answer(question, L"No"));
        ASSERT_TRUE(app.WaitForExit());
        AddressesAfter(1);
    }
    EXPECT_EQ(Joined(temp.Names()), "") << "after Apply";
    {
        App app;
        ASSERT_TRUE(app.Window());
        app.Click(app.Find(L"Cancel").window);
        ASSERT_TRUE(app.WaitForExit());
    }
    EXPECT_EQ(Joined(temp.Names()), "") << "after Cancel";
}

INSTANTIATE_TEST_SUITE_P(Ways, Closing, ::testing::ValuesIn(kCloseWays),
                         [](const auto& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace pelvane::e2e
