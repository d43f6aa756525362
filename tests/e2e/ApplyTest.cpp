// "Apply" on the real exe: the registry in both views and the icon file.
#include "tests/e2e/E2E.h"

namespace pelvane::e2e {
namespace {

class Apply : public E2E {
protected:
    void ApplyStyle(const std::wstring& radio)
    {
        App app;
        ASSERT_TRUE(app.Window());
        app.Click(app.Find(radio).window);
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

    App app;
    ASSERT_TRUE(app.Window());
    app.Click(app.Find(L"No Arrow").window);
    app.Click(app.Find(L"Apply").window);
    HWND box = app.WaitForDialog(L"Pelvane");
    ASSERT_TRUE(box) << "no error box captioned with the application title";
    std::wstring message;
    HWND ok = nullptr;
    for (const Control& control : app.DialogControls(box)) {
        if (control.className == L"Static" && control.text.size() > message.size()) message = control.text;
        if (control.className == L"Button") ok = control.window;
    }
    EXPECT_EQ(message.rfind(L"Datei \"" + IconFile() + L"\" kann nicht erstellt werden.", 0), 0u) << Narrow(message);
    EXPECT_FALSE(app.WaitForDialog(L"Confirmation", 500)) << "no log-off offer after a failure";
    ASSERT_TRUE(ok);
    app.Click(ok);
    EXPECT_TRUE(App::WaitUntilGone(box));
    EXPECT_FALSE(app.WaitForExit(500)) << "the window stays open";
    EXPECT_EQ(ReadFileBytes(IconFile()), "old");
    EXPECT_FALSE(RegistryString(HKEY_LOCAL_MACHINE, kShellIcons, L"29", KEY_WOW64_64KEY));
    app.Click(app.Find(L"Cancel").window);
    EXPECT_TRUE(app.WaitForExit());
    ::SetFileAttributesW(IconFile().c_str(), FILE_ATTRIBUTE_NORMAL);
}

}  // namespace
}  // namespace pelvane::e2e
