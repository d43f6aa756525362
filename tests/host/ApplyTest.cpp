// "Apply" against the simulated Windows: each style and every failure row.
#include "tests/host/Fixture.h"

namespace pelvane::test {
namespace {

using platform::err::AccessDenied;

class Apply : public PelvaneTest {
protected:
    void SetUp() override
    {
        os.dialogAnswers = {7};   // "No" to the log-off question, unless a test says otherwise
        Start();
    }
    void Choose(ui::TcxRadioButton* radio) { radio->SetChecked(true); }
    void ClickApply() { app.Guard([this] { form->btnApply->Click(); }); }
    std::vector<std::uint8_t> Icon(const char* name) { return GeneratedFile(std::string("res/") + name + ".ico"); }
};

TEST_F(Apply, SmallAndNoArrowWriteTheIconAndPointValue29AtIt)
{
    const std::pair<ui::TcxRadioButton* TfrmPelvane::*, const char*> styles[] = {
        {&TfrmPelvane::rbtnSmallArrow, "SmallArrow"}, {&TfrmPelvane::rbtnNoArrow, "NoArrow"}};
    for (const auto& [radio, icon] : styles) {
        SCOPED_TRACE(icon);
        os.PutString(kShellIcons, "29", "D:\\other\\program.ico,3");   // another program's override
        Choose((*form).*radio);
        ClickApply();
        ASSERT_NE(os.FileBytes(kIconFile), nullptr);
        EXPECT_EQ(*os.FileBytes(kIconFile), Icon(icon));
        EXPECT_EQ(Value29(), kIconFile) << "overwritten with the bare path";
        const auto* value = os.FindValue(kShellIcons, "29");
        EXPECT_EQ(value->type, platform::regtype::Sz);
        EXPECT_EQ(value->data.size(), (std::string(kIconFile).size() + 1) * 2);
        EXPECT_EQ(os.FindValue("HKLM\\Software\\Wow6432Node\\Microsoft\\Windows\\CurrentVersion\\Explorer\\Shell Icons", "29"),
                  nullptr);
        EXPECT_EQ(os.FilesIn(kIconFolder), std::vector<std::string>{"Pelvane.ico"}) << "no temporary file stays";
    }
    EXPECT_EQ(os.taskDialogs.size(), 2u) << "each Apply ends in the log-off offer";
    EXPECT_EQ(AccessesTo("Software\\Microsoft\\Windows\\CurrentVersion\\Explorer\\Shell Icons"),
              (std::vector<std::uint32_t>{kAllAccess64, kAllAccess64}));
    EXPECT_EQ(os.OpenKeyCount(), 0u) << "every registry object closed its key";
}

TEST_F(Apply, ArrowDeletesValue29AndKeepsTheFileAndTheKey)
{
    os.PutFile(kIconFile, {1, 2, 3});
    os.PutString(kShellIcons, "29", "D:\\other\\program.ico,3");
    ClickApply();   // "Arrow" is checked at start
    EXPECT_EQ(Value29(), "(none)");
    EXPECT_TRUE(os.KeyExists(kShellIcons));
    EXPECT_NE(os.FileBytes(kIconFile), nullptr);

    os.RemoveKey(kShellIcons);
    ClickApply();   // no value, no key: the key is created and stays, empty
    EXPECT_TRUE(os.KeyExists(kShellIcons));
    EXPECT_TRUE(os.messageBoxes.empty());
    EXPECT_EQ(os.taskDialogs.size(), 2u);
}

TEST_F(Apply, BothFolderLevelsAreCreatedAndTheSameFileIsOverwritten)
{
    ASSERT_FALSE(os.FolderExists("C:\\ProgramData\\vantrel software gmbh"));
    Choose(form->rbtnSmallArrow);
    ClickApply();
    EXPECT_TRUE(os.FolderExists(kIconFolder));
    Choose(form->rbtnNoArrow);
    ClickApply();
    EXPECT_EQ(*os.FileBytes(kIconFile), Icon("NoArrow"));
    EXPECT_EQ(Value29(), kIconFile);
}

TEST_F(Apply, MissingResourceStopsBeforeAnythingIsTouched)
{
    os.Fail("FindResource", platform::err::FileNotFound);   // the layout is read; the icon is not there
    Choose(form->rbtnNoArrow);
    ClickApply();
    EXPECT_EQ(BoxTexts(), std::vector<std::string>{"Ressource NoArrow nicht gefunden."});
    EXPECT_FALSE(os.FolderExists("C:\\ProgramData\\vantrel software gmbh"));
    EXPECT_EQ(Value29(), "(none)");
    EXPECT_TRUE(os.taskDialogs.empty()) << "no log-off offer after a failure";
    EXPECT_FALSE(app.Terminated());
}

TEST_F(Apply, FileFailuresLeaveTheRegistryAndTheOldFileAsTheyWere)
{
    const std::vector<std::uint8_t> old = {'o', 'l', 'd'};
    const struct {
        const char* name;
        std::function<void(platform::SimOs&)> arrange;
        std::string shown;
    } cases[] = {
        {"no allocator", [](platform::SimOs& s) { s.mallocAvailable = false; },
         "Datei \"\" kann nicht erstellt werden. The system cannot find the path specified."},
        {"no folder lookup", [](platform::SimOs& s) { s.Fail("SHGetSpecialFolderLocation", 1); },
         "Datei \"\" kann nicht erstellt werden. The system cannot find the path specified."},
        {"read-only", [&](platform::SimOs& s) { s.SetReadOnly(kIconFile); },
         std::string("Datei \"") + kIconFile + "\" kann nicht erstellt werden. Access is denied."},
        {"held open", [&](platform::SimOs& s) { s.HoldOpen(kIconFile); },
         std::string("Datei \"") + kIconFile +
             "\" kann nicht erstellt werden. The process cannot access the file because it is being used by another process."},
        {"disk full", [](platform::SimOs& s) { s.freeBytes = 100000; }, "Stream-Schreibfehler."},
        {"folder denied", [](platform::SimOs& s) { s.DenyFolder(kIconFolder); },   // last: it stays denied
         std::string("Datei \"") + kIconFile + "\" kann nicht erstellt werden. Access is denied."},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        os.ClearFailures();
        os.mallocAvailable = true;
        os.freeBytes = UINT64_MAX;
        os.messageBoxes.clear();
        os.PutFile(kIconFile, old);
        os.PutString(kShellIcons, "29", "D:\\before.ico");
        c.arrange(os);
        Choose(form->rbtnSmallArrow);
        ClickApply();
        EXPECT_EQ(BoxTexts(), std::vector<std::string>{c.shown});
        EXPECT_EQ(*os.FileBytes(kIconFile), old) << "the previous file stays whole";
        EXPECT_EQ(os.FilesIn(kIconFolder), std::vector<std::string>{"Pelvane.ico"});
        EXPECT_EQ(Value29(), "D:\\before.ico");
        EXPECT_TRUE(os.taskDialogs.empty());
        EXPECT_FALSE(app.Terminated());
        EXPECT_EQ(os.OpenFileCount(), 0u);
        if (std::string(c.name) == "read-only") os.SetReadOnly(kIconFile, false);
        if (std::string(c.name) == "held open") os.HoldOpen(kIconFile, false);
    }
}

TEST_F(Apply, RefusedRegistryWriteComesAfterTheFileAndCanBeRetried)
{
    os.SetKeyReadOnly(kShellIcons);
    Choose(form->rbtnSmallArrow);
    ClickApply();
    EXPECT_EQ(BoxTexts(), std::vector<std::string>{"Fehler beim Setzen der Daten für '29'"});
    EXPECT_EQ(*os.FileBytes(kIconFile), Icon("SmallArrow")) << "the file is written first";
    EXPECT_EQ(Value29(), "(none)");
    EXPECT_TRUE(os.taskDialogs.empty());
    EXPECT_EQ(os.OpenKeyCount(), 0u);

    os.SetKeyReadOnly(kShellIcons, false);
    ClickApply();   // the window stayed usable: the same choice applies now
    EXPECT_EQ(Value29(), kIconFile);
    EXPECT_EQ(os.taskDialogs.size(), 1u);
    EXPECT_TRUE(app.Terminated());
}

TEST_F(Apply, RemovalFailuresPassSilentlyToTheLogOffOffer)
{
    const std::pair<const char*, std::function<void(platform::SimOs&)>> cases[] = {
        {"key cannot be opened", [](platform::SimOs& s) { s.SetKeyUnopenable(kShellIcons); }},
        {"deletion refused", [](platform::SimOs& s) { s.Fail("RegDeleteValue", AccessDenied); }},
    };
    for (const auto& [name, arrange] : cases) {
        SCOPED_TRACE(name);
        os.PutString(kShellIcons, "29", "D:\\kept.ico");
        arrange(os);
        ClickApply();
        EXPECT_EQ(Value29(), "D:\\kept.ico");
        EXPECT_TRUE(os.messageBoxes.empty());
        os.ClearFailures();
        os.SetKeyUnopenable(kShellIcons, false);
    }
    EXPECT_EQ(os.taskDialogs.size(), 2u);
}

}  // namespace
}  // namespace pelvane::test
