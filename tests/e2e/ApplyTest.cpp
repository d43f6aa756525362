// "Apply" on the real exe: the registry in both views and the icon file.
#include "tests/e2e/E2E.h"
#include "tests/support/Thread.h"
#include "tests/support/Win32Files.h"

#include <atomic>
#include <cstdio>

namespace pelvane::e2e {
namespace {

class Apply : public E2E {
protected:
    static void MakeIconFile(const std::string& bytes)
    {
        ::CreateDirectoryW((CommonAppData() + L"\\vantrel software gmbh").c_str(), nullptr);
        ::CreateDirectoryW(IconFolder().c_str(), nullptr);
        WriteWholeFile(IconFile(), bytes);
    }
    static void WriteWholeFile(const std::wstring& path, const std::string& bytes)
    {
        HANDLE file = ::CreateFileW(path.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS, 0, nullptr);
        DWORD written = 0;
        ::WriteFile(file, bytes.data(), static_cast<DWORD>(bytes.size()), &written, nullptr);
        ::CloseHandle(file);
    }
    // Applies `radio`'s style, expecting the error box: its text, once the box
    // is closed. No log-off offer follows, and the window stays open.
    std::wstring ApplyAndReadTheError(const std::wstring& radio, const std::wstring& screenshot = L"")
    {
        App app;
        if (!app.Window()) {
            ADD_FAILURE() << "no window";
            return {};
        }
        if (!app.Choose(app.Find(radio).window)) return {};
        app.Click(app.Find(L"Apply").window);
        HWND box = app.WaitForDialog(L"Pelvane");
        if (!box) {
            ADD_FAILURE() << "no error box captioned with the application title";
            return {};
        }
        if (!screenshot.empty()) Screenshot(screenshot);
        EXPECT_EQ(::GetWindow(box, GW_OWNER), app.Window()) << "owned by the window";
        EXPECT_FALSE(::IsWindowEnabled(app.Window())) << "which takes no input while the box is open";
        std::wstring message;
        HWND ok = nullptr;
        for (const Control& control : app.DialogControls(box)) {
            if (control.className == L"Static" && control.text.size() > message.size()) message = control.text;
            if (control.className == L"Button") ok = control.window;
        }
        EXPECT_FALSE(app.WaitForDialog(L"Confirmation", 500)) << "no log-off offer after a failure";
        EXPECT_TRUE(ok);
        if (ok) app.Click(ok);
        EXPECT_TRUE(App::WaitUntilGone(box));
        EXPECT_FALSE(app.WaitForExit(500)) << "the window stays open";
        EXPECT_TRUE(::IsWindowEnabled(app.Window()));
        app.Click(app.Find(L"Cancel").window);
        EXPECT_TRUE(app.WaitForExit());
        return message;
    }

    void ApplyStyle(const std::wstring& radio)
    {
        App app;
        ASSERT_TRUE(app.Window());
        ASSERT_TRUE(app.Choose(app.Find(radio).window));
        ApplyAndDecline(app);
    }
};

TEST_F(Apply, SmallAndNoArrowInstallTheirIconAndPointValue29AtIt)
{
    const struct {
        const wchar_t* radio;
        const wchar_t* resource;
    } styles[] = {{L"Small Arrow", L"SMALLARROW"}, {L"No Arrow", L"NOARROW"}};
    for (const auto& style : styles) {
        SCOPED_TRACE(Narrow(style.radio));
        RegistrySetString(HKEY_LOCAL_MACHINE, kShellIcons, L"29", L"D:\\other\\program.ico,3", KEY_WOW64_64KEY);
        ApplyStyle(style.radio);
        EXPECT_EQ(RegistryString(HKEY_LOCAL_MACHINE, kShellIcons, L"29", KEY_WOW64_64KEY), IconFile())
            << "another program's override is replaced by the bare path";
        EXPECT_EQ(RegistryValueSize(HKEY_LOCAL_MACHINE, kShellIcons, L"29", KEY_WOW64_64KEY),
                  (IconFile().size() + 1) * 2);
        EXPECT_FALSE(RegistryString(HKEY_LOCAL_MACHINE, kShellIcons, L"29", KEY_WOW64_32KEY)) << "not under Wow6432Node";
        const auto written = ReadFileBytes(IconFile());
        ASSERT_TRUE(written);
        EXPECT_EQ(written->size(), 287934u);
        EXPECT_TRUE(*written == EmbeddedResource(style.resource)) << "the file is the embedded icon, byte for byte";
    }
}

TEST_F(Apply, ArrowRemovesTheOverrideAndLeavesTheFile)
{
    ApplyStyle(L"Small Arrow");
    ASSERT_TRUE(RegistryString(HKEY_LOCAL_MACHINE, kShellIcons, L"29", KEY_WOW64_64KEY));
    ApplyStyle(L"Arrow");
    EXPECT_FALSE(RegistryString(HKEY_LOCAL_MACHINE, kShellIcons, L"29", KEY_WOW64_64KEY));
    EXPECT_TRUE(RegistryKeyExists(HKEY_LOCAL_MACHINE, kShellIcons, KEY_WOW64_64KEY));
    EXPECT_TRUE(FolderExists(IconFolder()));
    EXPECT_TRUE(ReadFileBytes(IconFile()));
}

TEST_F(Apply, ReadOnlyIconFileShowsTheFileErrorAndKeepsTheWindowOpen)
{
    MakeReadOnlyIconFile();
    const std::wstring message = ApplyAndReadTheError(L"No Arrow");
    EXPECT_EQ(message.rfind(L"Datei \"" + IconFile() + L"\" kann nicht erstellt werden.", 0), 0u) << Narrow(message);
    EXPECT_EQ(ReadFileBytes(IconFile()), "old");
    EXPECT_FALSE(RegistryString(HKEY_LOCAL_MACHINE, kShellIcons, L"29", KEY_WOW64_64KEY));
    ::SetFileAttributesW(IconFile().c_str(), FILE_ATTRIBUTE_NORMAL);
}

// What an ordinary user could have put in place first, as far as Wine can
// show it: a second name for a victim file as the temporary file, a Unix
// symbolic link as the icon folder (Wine shows it as a reparse point by its
// name), and an icon folder of another Unix user (Wine gives it another owner).
TEST_F(Apply, PlantedLinksAndForeignFoldersAreRefused)
{
    const std::wstring victim = L"C:\\pelvane-victim.txt";
    const std::wstring elsewhere = L"C:\\pelvane-elsewhere";
    const std::wstring temp = IconFile() + L".tmp";
    const struct {
        const char* name;
        void (*plant)(const std::wstring& victim, const std::wstring& elsewhere);
        std::wstring shown;
        bool oldFileInPlace;
        const wchar_t* screenshot;
        bool plantedNameGoes = true;
    } cases[] = {
        {"hard-linked temporary file",
         [](const std::wstring& victim, const std::wstring&) {
             MakeIconFile("old");
             ASSERT_TRUE(::CreateHardLinkW((IconFile() + L".tmp").c_str(), victim.c_str(), nullptr));
         },
         temp, true, L"apply-refused-hard-link.png"},
        // Wine opens the link's target, and reports it as a plain file: a
        // deletion through that handle or by the name would take the victim.
        {"the temporary file a symbolic link",
         [](const std::wstring& victim, const std::wstring&) {
             MakeIconFile("old");
             const auto target = test::UnixPath(victim);
             const auto link = test::UnixPath(IconFile() + L".tmp");
             ASSERT_TRUE(target && link);
             ASSERT_TRUE(test::RunUnix({"/bin/ln", "-s", *target, *link}, [] {
                 return ::GetFileAttributesW((IconFile() + L".tmp").c_str()) != INVALID_FILE_ATTRIBUTES;
             }));
         },
         temp, true, L"apply-refused-file-link.png", false},
        {"the icon folder a symbolic link",
         [](const std::wstring&, const std::wstring& elsewhere) {
             ::CreateDirectoryW((CommonAppData() + L"\\vantrel software gmbh").c_str(), nullptr);
             const auto target = test::UnixPath(elsewhere);
             const auto link = test::UnixPath(IconFolder());
             ASSERT_TRUE(target && link);
             ASSERT_TRUE(test::RunUnix({"/bin/ln", "-s", *target, *link}, [] {
                 return ::GetFileAttributesW(IconFolder().c_str()) != INVALID_FILE_ATTRIBUTES;
             }));
         },
         IconFolder(), false, L"apply-refused-folder-link.png"},
        {"the icon folder another user's",
         [](const std::wstring&, const std::wstring&) {
             MakeIconFile("old");
             const auto folder = test::UnixPath(IconFolder());
             ASSERT_TRUE(folder);
             ASSERT_TRUE(test::RunUnix({"/bin/chown", "nobody", *folder}, [] { return test::OwnerOf(IconFolder()) == "S-1-5-7"; }))
                 << "Wine reads another Unix user's folder as owned by S-1-5-7";
         },
         IconFolder(), true, L"apply-refused-owner.png"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        SetUp();
        test::RemoveTree(elsewhere);
        ::CreateDirectoryW(elsewhere.c_str(), nullptr);
        WriteWholeFile(victim, "victim");
        c.plant(victim, elsewhere);
        const std::wstring message = ApplyAndReadTheError(L"No Arrow", c.screenshot);
        EXPECT_EQ(message.rfind(L"Datei \"" + c.shown + L"\" kann nicht erstellt werden.", 0), 0u) << Narrow(message);
        EXPECT_EQ(ReadFileBytes(victim), "victim");
        EXPECT_EQ(::GetFileAttributesW((elsewhere + L"\\Pelvane.ico").c_str()), INVALID_FILE_ATTRIBUTES);
        EXPECT_EQ(::GetFileAttributesW((elsewhere + L"\\Pelvane.ico.tmp").c_str()), INVALID_FILE_ATTRIBUTES);
        if (c.oldFileInPlace) {
            EXPECT_EQ(ReadFileBytes(IconFile()), "old");
        }
        if (c.oldFileInPlace && c.plantedNameGoes) {
            EXPECT_EQ(::GetFileAttributesW(temp.c_str()), INVALID_FILE_ATTRIBUTES) << "the planted name is gone";
        }
        // The file link stays: its target was what opened. Wine's DeleteFileW would take the victim with it.
        if (const auto link = test::UnixPath(temp); link && !c.plantedNameGoes) {
            test::RunUnix({"/bin/rm", "-f", *link}, [&] { return ::GetFileAttributesW(temp.c_str()) == INVALID_FILE_ATTRIBUTES; });
        }
        EXPECT_FALSE(RegistryString(HKEY_LOCAL_MACHINE, kShellIcons, L"29", KEY_WOW64_64KEY));
    }
    SetUp();
    test::RemoveTree(elsewhere);
    ::DeleteFileW(victim.c_str());
}

// Another process of the prefix renames the icon folder and the vendor
// folder in a loop while Apply runs again and again; each rename that goes
// through is followed by a link to another folder in its place. A level
// Pelvane holds refuses the rename; no Apply writes outside the real folder.
TEST_F(Apply, ARenameLoopCannotMoveAHeldLevel)
{
    const std::wstring elsewhere = L"C:\\pelvane-elsewhere";
    const std::wstring vendor = CommonAppData() + L"\\vantrel software gmbh";
    test::RemoveTree(elsewhere);
    ::CreateDirectoryW(elsewhere.c_str(), nullptr);
    ::CreateDirectoryW((elsewhere + L"\\Pelvane").c_str(), nullptr);
    MakeIconFile("old");

    std::atomic<bool> stop{false};
    std::atomic<int> refused{0}, moved{0}, planted{0}, other{0};
    test::Thread renamer([&] {
        const std::wstring levels[] = {IconFolder(), vendor};
        const std::wstring targets[] = {elsewhere + L"\\Pelvane", elsewhere};
        const ULONGLONG deadline = ::GetTickCount64() + 150000;
        // A link takes a Unix program and seconds to put in, so one goes in
        // at most every few seconds: the loop spends most of its time trying
        // renames, and so meets the Applies' holds.
        ULONGLONG nextLink = 0;
        for (int i = 0; !stop && i < 2000000 && ::GetTickCount64() < deadline; ++i) {
            const std::wstring& level = levels[i % 2];
            const std::wstring away = level + L" moved";
            if (!::MoveFileExW(level.c_str(), away.c_str(), 0)) {
                (::GetLastError() == ERROR_SHARING_VIOLATION ? refused : other)++;
                continue;
            }
            ++moved;
            const auto target = test::UnixPath(targets[i % 2]);
            const auto link = test::UnixPath(level);
            if (target && link && ::GetTickCount64() >= nextLink) {
                ++planted;
                test::RunUnix({"/bin/ln", "-s", *target, *link},
                              [&] { return ::GetFileAttributesW(level.c_str()) != INVALID_FILE_ATTRIBUTES; });
                ::Sleep(20);
                test::RunUnix({"/bin/rm", "-f", *link}, [&] {
                    return (::GetFileAttributesW(level.c_str()) & FILE_ATTRIBUTE_REPARSE_POINT) == 0;
                });
                nextLink = ::GetTickCount64() + 3000;
            }
            if (!::MoveFileExW(away.c_str(), level.c_str(), 0)) test::RemoveTree(away);
        }
    });

    int applies = 0, done = 0, fileErrors = 0;
    const ULONGLONG end = ::GetTickCount64() + 120000;
    for (; applies < 12 && ::GetTickCount64() < end; ++applies) {
        App app;
        if (!app.Window()) {
            ADD_FAILURE() << "no window";
            break;
        }
        if (!app.Choose(app.Find(L"No Arrow").window)) break;
        app.Click(app.Find(L"Apply").window);
        HWND question = nullptr, box = nullptr;
        WaitUntil([&] {
            question = app.WaitForDialog(L"Confirmation", 0);
            if (!question) box = app.WaitForDialog(L"Pelvane", 0);
            return question || box;
        });
        if (question) {
            ++done;
            EXPECT_TRUE(app.Answer(question, L"No"));
            EXPECT_TRUE(app.WaitForExit());
            AddressesAfter(1);
            ClearRecordedAddresses();
        } else if (box) {
            for (const Control& control : app.DialogControls(box)) {
                if (control.className == L"Static" && control.text.rfind(L"Datei \"", 0) == 0) ++fileErrors;
                if (control.className == L"Button") app.Click(control.window);
            }
            App::WaitUntilGone(box);
            app.Click(app.Find(L"Cancel").window);
            EXPECT_TRUE(app.WaitForExit());
        } else {
            ADD_FAILURE() << "neither the log-off question nor an error box";
        }
    }
    stop = true;
    renamer.Join();
    std::printf("rename loop: %d refused, %d went through (%d with a link put in), %d other; %d Applies: %d done, "
                "%d file errors\n",
                refused.load(), moved.load(), planted.load(), other.load(), applies, done, fileErrors);
    EXPECT_EQ(done + fileErrors, applies) << "every Apply ends in the question or the file error";
    EXPECT_GT(refused.load(), 0) << "the held levels refuse the rename";
    EXPECT_GT(planted.load(), 0) << "links took the levels' place between holds";
    for (const std::wstring& outside : {elsewhere + L"\\Pelvane.ico", elsewhere + L"\\Pelvane.ico.tmp",
                                        elsewhere + L"\\Pelvane\\Pelvane.ico", elsewhere + L"\\Pelvane\\Pelvane.ico.tmp"}) {
        EXPECT_EQ(::GetFileAttributesW(outside.c_str()), INVALID_FILE_ATTRIBUTES) << Narrow(outside);
    }
    if (const auto value = RegistryString(HKEY_LOCAL_MACHINE, kShellIcons, L"29", KEY_WOW64_64KEY)) {
        EXPECT_EQ(*value, IconFile());
    }
    test::RemoveTree(elsewhere);
    test::RemoveTree(vendor + L" moved");
    test::RemoveTree(IconFolder() + L" moved");
}

// Wine keeps the DACLs of registry keys: one that grants only reading
// refuses the removal as Windows would.
TEST_F(Apply, ArrowWithAReadOnlyKeyShowsTheErrorAndNoQuestion)
{
    RegistrySetString(HKEY_LOCAL_MACHINE, kShellIcons, L"29", L"D:\\kept.ico", KEY_WOW64_64KEY);
    HKEY key = nullptr;
    ASSERT_EQ(::RegOpenKeyExW(HKEY_LOCAL_MACHINE, kShellIcons.c_str(), 0, READ_CONTROL | WRITE_DAC | KEY_WOW64_64KEY, &key),
              ERROR_SUCCESS);
    DWORD size = 0;
    ::RegGetKeySecurity(key, DACL_SECURITY_INFORMATION, nullptr, &size);
    std::vector<std::uint8_t> before(size);
    ASSERT_EQ(::RegGetKeySecurity(key, DACL_SECURITY_INFORMATION, before.data(), &size), ERROR_SUCCESS);
    PSECURITY_DESCRIPTOR readOnly = nullptr;
    ASSERT_TRUE(::ConvertStringSecurityDescriptorToSecurityDescriptorW(L"D:P(A;;KR;;;WD)", SDDL_REVISION_1, &readOnly, nullptr));
    ASSERT_EQ(::RegSetKeySecurity(key, DACL_SECURITY_INFORMATION, readOnly), ERROR_SUCCESS);
    ::LocalFree(readOnly);

    const std::wstring message = ApplyAndReadTheError(L"Arrow", L"apply-arrow-read-only-key.png");
    EXPECT_EQ(message.rfind(L"Fehler beim Löschen der Daten für '29'. ", 0), 0u) << Narrow(message);
    EXPECT_GT(message.size(), std::wstring(L"Fehler beim Löschen der Daten für '29'. ").size()) << "the system's reason follows";
    EXPECT_EQ(RegistryString(HKEY_LOCAL_MACHINE, kShellIcons, L"29", KEY_WOW64_64KEY), L"D:\\kept.ico");

    EXPECT_EQ(::RegSetKeySecurity(key, DACL_SECURITY_INFORMATION, before.data()), ERROR_SUCCESS);
    ::RegCloseKey(key);
}

}  // namespace
}  // namespace pelvane::e2e
