#pragma once
// What the end-to-end tests share: the places Pelvane writes to, and a clean
// prefix before each test.
#include <gtest/gtest.h>

#include "tests/e2e/Harness.h"

namespace pelvane::e2e {

inline const std::wstring kShellIcons = L"Software\\Microsoft\\Windows\\CurrentVersion\\Explorer\\Shell Icons";
inline const std::wstring kRunOnce = L"Software\\Microsoft\\Windows\\CurrentVersion\\RunOnce";
inline std::wstring IconFolder() { return CommonAppData() + L"\\vantrel software gmbh\\Pelvane"; }
inline std::wstring IconFile() { return IconFolder() + L"\\Pelvane.ico"; }

// The bytes of one of Pelvane.exe's RCDATA resources.
std::string EmbeddedResource(const std::wstring& name);

// Has the hook library's `hook` handle the registered `message` posted to
// Pelvane's window, inside its process: true once the hook has made `file`.
bool RunProbe(const App& app, const char* hook, const wchar_t* message, const wchar_t* file);

// A web address the build was given, passed in by the test runner, as the
// browser receives it: a bare site gets its root path.
std::string Setting(const char* name);

// The stand-in browser runs on its own: the addresses once it has recorded `count`.
std::vector<std::string> AddressesAfter(std::size_t count);

class E2E : public ::testing::Test {
protected:
    void SetUp() override
    {
        for (REGSAM view : {KEY_WOW64_64KEY, KEY_WOW64_32KEY}) {
            RegistryDeleteValue(HKEY_LOCAL_MACHINE, kShellIcons, L"29", view);
            RegistryDeleteValue(HKEY_CURRENT_USER, kRunOnce, L"PelvaneThanks", view);
        }
        RemoveTree(CommonAppData() + L"\\vantrel software gmbh");
        ClearRecordedAddresses();
    }

    // A read-only "Pelvane.ico" holding "old".
    static void MakeReadOnlyIconFile()
    {
        ::CreateDirectoryW((CommonAppData() + L"\\vantrel software gmbh").c_str(), nullptr);
        ::CreateDirectoryW(IconFolder().c_str(), nullptr);
        HANDLE file = ::CreateFileW(IconFile().c_str(), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS, 0, nullptr);
        DWORD written = 0;
        ::WriteFile(file, "old", 3, &written, nullptr);
        ::CloseHandle(file);
        ::SetFileAttributesW(IconFile().c_str(), FILE_ATTRIBUTE_READONLY);
    }

    // Clicks "Apply" and answers the log-off question with "No".
    void ApplyAndDecline(App& app)
    {
        app.Click(app.Find(L"Apply").window);
        HWND question = app.WaitForDialog(L"Confirmation");
        ASSERT_TRUE(question) << "no log-off question";
        ASSERT_TRUE(app.Answer(question, L"No"));
        ASSERT_TRUE(app.WaitForExit());
        EXPECT_EQ(app.ExitCode(), 0u);
        AddressesAfter(1);   // the donation page is recorded now, not during the next test
    }
};

}  // namespace pelvane::e2e
