// "Apply" against the simulated Windows: each style and every failure row.
#include "tests/host/Fixture.h"

#include <algorithm>
#include <set>

#include "platform/Streams.h"

namespace pelvane::test {
namespace {

using platform::err::AccessDenied;
constexpr const char* kVendorFolder = "C:\\ProgramData\\vantrel software gmbh";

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
    // Value "29" as the style's own Apply left it, or with its text under another type.
    const std::tuple<ui::TcxRadioButton* TfrmPelvane::*, const char*, std::uint32_t> styles[] = {
        {&TfrmPelvane::rbtnSmallArrow, "SmallArrow", platform::regtype::Sz},
        {&TfrmPelvane::rbtnNoArrow, "NoArrow", platform::regtype::ExpandSz}};
    for (const auto& [radio, icon, heldType] : styles) {
        SCOPED_TRACE(icon);
        os.PutString(kShellIcons, "29", "D:\\other\\program.ico,3");   // another program's override
        Choose((*form).*radio);
        ClickApply();
        ASSERT_NE(os.FileBytes(kIconFile), nullptr);
        EXPECT_EQ(*os.FileBytes(kIconFile), Icon(icon));
        EXPECT_EQ(Value29(), kIconFile) << "overwritten with the bare path";
        const auto* value = os.FindValue(kShellIcons, "29");
        ASSERT_NE(value, nullptr);
        EXPECT_EQ(value->type, platform::regtype::Sz);
        EXPECT_EQ(value->data.size(), (std::string(kIconFile).size() + 1) * 2);
        EXPECT_EQ(os.FindValue("HKLM\\Software\\Wow6432Node\\Microsoft\\Windows\\CurrentVersion\\Explorer\\Shell Icons", "29"),
                  nullptr);
        EXPECT_EQ(os.FilesIn(kIconFolder), std::vector<std::string>{"Pelvane.ico"}) << "no temporary file stays";

        // The style already in effect, applied again: the work is done again, value "29" written again
        // though it holds the path already, and the question asked again.
        os.PutFile(kIconFile, {1, 2, 3});
        os.PutValue(kShellIcons, "29", heldType, std::vector<std::uint8_t>(value->data));
        const std::size_t offers = os.taskDialogs.size();
        int writes = 0;
        os.during = [&writes](const std::string& operation) { writes += operation == "RegSetValueEx"; };
        ClickApply();
        os.during = nullptr;
        ASSERT_NE(os.FileBytes(kIconFile), nullptr);
        EXPECT_EQ(*os.FileBytes(kIconFile), Icon(icon));
        EXPECT_EQ(writes, 1);
        ASSERT_NE(value = os.FindValue(kShellIcons, "29"), nullptr);
        EXPECT_EQ(value->type, platform::regtype::Sz);
        EXPECT_EQ(Value29(), kIconFile);
        EXPECT_EQ(os.taskDialogs.size(), offers + 1);
    }
    EXPECT_EQ(os.taskDialogs.size(), 4u) << "each Apply ends in the log-off offer";
    EXPECT_EQ(AccessesTo("Software\\Microsoft\\Windows\\CurrentVersion\\Explorer\\Shell Icons"),
              (std::vector<std::uint32_t>{kAllAccess64, kAllAccess64, kAllAccess64, kAllAccess64}));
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
    os.RestartSystem();
    EXPECT_TRUE(os.KeyExists(kShellIcons)) << "a lasting key, not a volatile one";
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
    ASSERT_NE(os.FileBytes(kIconFile), nullptr);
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
        {"held open", [&](platform::SimOs& s) { s.HoldOpen(kIconFile); },   // a file in use cannot be replaced
         std::string("Datei \"") + kIconFile + "\" kann nicht erstellt werden. Access is denied."},
        {"disk full", [](platform::SimOs& s) { s.freeBytes = 100000; }, "Stream-Schreibfehler."},
        // Each step of the save failing in turn.
        {"outer level not opened", [](platform::SimOs& s) { s.Fail("CreateFile", AccessDenied, 1); },
         std::string("Datei \"") + kVendorFolder + "\" kann nicht erstellt werden. Access is denied."},
        {"owner not read", [](platform::SimOs& s) { s.Fail("GetSecurityInfo", AccessDenied, 1); },
         std::string("Datei \"") + kVendorFolder + "\" kann nicht erstellt werden. Access is denied."},
        {"DACL not set", [&](platform::SimOs& s) {
             s.RemoveTree(kIconFolder);   // made before, inheriting
             s.PutFile(kIconFile, old);
             s.Fail("SetKernelObjectSecurity", AccessDenied, 1);
         },
         std::string("Datei \"") + kIconFolder + "\" kann nicht erstellt werden. Access is denied."},
        {"not flushed", [](platform::SimOs& s) { s.Fail("FlushFileBuffers", platform::err::DiskFull, 1); },
         std::string("Datei \"") + kIconFile + ".tmp\" kann nicht erstellt werden. There is not enough space on the disk."},
        {"not renamed", [](platform::SimOs& s) { s.Fail("SetFileRenameInfoEx", AccessDenied, 1); },
         std::string("Datei \"") + kIconFile + "\" kann nicht erstellt werden. Access is denied."},
        {"not renamed before FileRenameInfoEx", [](platform::SimOs& s) {
             s.renameInfoExAvailable = false;
             s.Fail("SetFileInformationByHandle", AccessDenied, 1);
         }, std::string("Datei \"") + kIconFile + "\" kann nicht erstellt werden. Access is denied."},
        {"folder denied", [](platform::SimOs& s) { s.DenyFolder(kIconFolder); },   // last: it stays denied
         std::string("Datei \"") + kIconFile + ".tmp\" kann nicht erstellt werden. Access is denied."},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        os.ClearFailures();
        os.mallocAvailable = true;
        os.freeBytes = UINT64_MAX;
        os.renameInfoExAvailable = true;
        os.messageBoxes.clear();
        os.PutFile(kIconFile, old);
        os.PutString(kShellIcons, "29", "D:\\before.ico");
        c.arrange(os);
        Choose(form->rbtnSmallArrow);
        ClickApply();
        EXPECT_EQ(BoxTexts(), std::vector<std::string>{c.shown});
        ASSERT_NE(os.FileBytes(kIconFile), nullptr);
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

TEST_F(Apply, AReadOnlyIconFileIsRefusedAndTheSameChoiceAppliesOnceItIsWritable)
{
    os.PutFile(kIconFile, {'o', 'l', 'd'});
    os.SetReadOnly(kIconFile);
    Choose(form->rbtnNoArrow);
    ClickApply();
    EXPECT_EQ(BoxTexts(), std::vector<std::string>{std::string("Datei \"") + kIconFile +
                                                   "\" kann nicht erstellt werden. Access is denied."});
    ASSERT_NE(os.FileBytes(kIconFile), nullptr);
    EXPECT_EQ(*os.FileBytes(kIconFile), (std::vector<std::uint8_t>{'o', 'l', 'd'}));
    EXPECT_EQ(Value29(), "(none)");
    EXPECT_TRUE(os.taskDialogs.empty());
    EXPECT_FALSE(app.Terminated());

    os.SetReadOnly(kIconFile, false);
    ClickApply();
    ASSERT_NE(os.FileBytes(kIconFile), nullptr);
    EXPECT_EQ(*os.FileBytes(kIconFile), Icon("NoArrow"));
    EXPECT_EQ(Value29(), kIconFile);
    EXPECT_EQ(os.taskDialogs.size(), 1u);
    EXPECT_TRUE(app.Terminated());
}

TEST_F(Apply, RefusedRegistryWriteComesAfterTheFileAndCanBeRetried)
{
    os.SetKeyReadOnly(kShellIcons);
    Choose(form->rbtnSmallArrow);
    ClickApply();
    EXPECT_EQ(BoxTexts(), std::vector<std::string>{"Fehler beim Setzen der Daten für '29'"});
    ASSERT_NE(os.FileBytes(kIconFile), nullptr);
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

// A removal that did not happen is an error in the form of a refused write,
// with the system's reason; no log-off offer follows. A key that holds no
// value "29" has nothing to remove.
TEST_F(Apply, ArrowReportsARemovalThatDidNotHappen)
{
    const std::string explorer = "HKLM\\Software\\Microsoft\\Windows\\CurrentVersion\\Explorer";
    const struct {
        const char* name;
        bool withValue;
        std::function<void(platform::SimOs&)> arrange;
        std::vector<std::string> shown;
    } cases[] = {
        {"key cannot be opened", true, [](platform::SimOs& s) { s.SetKeyUnopenable(kShellIcons); },
         {"Fehler beim Löschen der Daten für '29'. Access is denied."}},
        {"key read-only", true, [](platform::SimOs& s) { s.SetKeyReadOnly(kShellIcons); },
         {"Fehler beim Löschen der Daten für '29'. Access is denied."}},
        {"deletion refused", true, [](platform::SimOs& s) { s.Fail("RegDeleteValue", AccessDenied); },
         {"Fehler beim Löschen der Daten für '29'. Access is denied."}},
        {"read-only key without the value", false, [](platform::SimOs& s) { s.SetKeyReadOnly(kShellIcons); }, {}},
        {"missing key that cannot be made", false, [&](platform::SimOs& s) {
             s.RemoveKey(kShellIcons);
             s.SetKeyReadOnly(explorer);
         }, {}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        os.messageBoxes.clear();
        os.taskDialogs.clear();
        os.dialogAnswers = {7};
        os.AddKey(kShellIcons);
        if (c.withValue) os.PutString(kShellIcons, "29", "D:\\kept.ico");
        c.arrange(os);
        ClickApply();
        EXPECT_EQ(BoxTexts(), c.shown);
        EXPECT_EQ(Value29(), c.withValue ? "D:\\kept.ico" : "(none)");
        EXPECT_EQ(os.taskDialogs.size(), c.shown.empty() ? 1u : 0u) << "a log-off offer only when nothing failed";
        if (!c.shown.empty()) {
            EXPECT_FALSE(app.Terminated()) << "the window stays open";   // the failures come first
        }
        EXPECT_EQ(os.OpenKeyCount(), 0u);
        os.ClearFailures();
        os.SetKeyUnopenable(kShellIcons, false);
        os.SetKeyReadOnly(kShellIcons, false);
        os.SetKeyReadOnly(explorer, false);
        os.RemoveKey(kShellIcons);
    }
}

// What an ordinary user could have put in place before an administrator's
// Apply. Each is refused with the file-create error naming what was planted;
// the old icon, the victim and value "29" stay as they were.
TEST_F(Apply, PlantedLinksAndForeignFoldersAreRefused)
{
    const std::string temp = std::string(kIconFile) + ".tmp";
    const std::string victim = "C:\\Users\\Public\\victim.txt";
    const std::string elsewhere = "C:\\Elsewhere";
    const std::string user = "S-1-5-21-1-2-3-1001";
    const std::vector<std::uint8_t> old = {'o', 'l', 'd'};
    const struct {
        const char* name;
        std::function<void(platform::SimOs&)> plant;
        std::string shown;
        std::vector<std::string> left;   // what the icon folder holds afterwards
    } cases[] = {
        {"the icon folder a link", [&](platform::SimOs& s) {
             s.RemoveTree(kIconFolder);
             s.AddLink(kIconFolder, elsewhere);
         }, kIconFolder, {"Pelvane.ico"}},
        {"the vendor folder a link", [&](platform::SimOs& s) {
             s.RemoveTree(kVendorFolder);
             s.AddLink(kVendorFolder, elsewhere);
         }, kVendorFolder, {"Pelvane.ico"}},
        {"the temporary file a hard link", [&](platform::SimOs& s) { s.AddHardLink(temp, victim); }, temp,
         {"Pelvane.ico"}},
        {"the temporary file a symbolic link", [&](platform::SimOs& s) { s.AddLink(temp, victim); }, temp,
         {"Pelvane.ico"}},
        {"the icon folder a user's", [&](platform::SimOs& s) { s.SetOwner(kIconFolder, user); }, kIconFolder,
         {"Pelvane.ico"}},
        {"the vendor folder a user's", [&](platform::SimOs& s) { s.SetOwner(kVendorFolder, user); }, kVendorFolder,
         {"Pelvane.ico"}},
        {"a read-only temporary file", [&](platform::SimOs& s) {
             s.PutFile(temp, {'x'});
             s.SetReadOnly(temp);
         }, temp, {"Pelvane.ico", "Pelvane.ico.tmp"}},
        {"a temporary file held open", [&](platform::SimOs& s) {
             s.PutFile(temp, {'x'});
             s.HoldOpen(temp);
         }, temp, {"Pelvane.ico", "Pelvane.ico.tmp"}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // The drive as an earlier Apply left it, and a victim.
        os.RemoveTree(kVendorFolder);
        os.RemoveTree(elsewhere);
        os.messageBoxes.clear();
        os.PutString(kShellIcons, "29", "D:\\before.ico");
        os.PutFile(victim, {'v', 'i', 'c', 't', 'i', 'm'});
        os.PutFile(elsewhere + "\\Pelvane.ico", old);
        os.PutFile(elsewhere + "\\Pelvane\\Pelvane.ico", old);
        os.PutFile(kIconFile, old);
        c.plant(os);
        bool deletedByPath = false;
        os.during = [&](const std::string& operation) { deletedByPath |= operation == "DeleteFile"; };
        Choose(form->rbtnNoArrow);
        ClickApply();
        os.during = nullptr;
        EXPECT_FALSE(deletedByPath) << "deletes go through a handle";
        ASSERT_EQ(os.messageBoxes.size(), 1u);
        EXPECT_EQ(os.messageBoxes[0].text.rfind("Datei \"" + c.shown + "\" kann nicht erstellt werden. ", 0), 0u)
            << os.messageBoxes[0].text;
        ASSERT_NE(os.FileBytes(victim), nullptr);
        EXPECT_EQ(*os.FileBytes(victim), (std::vector<std::uint8_t>{'v', 'i', 'c', 't', 'i', 'm'}));
        ASSERT_NE(os.FileBytes(kIconFile), nullptr);
        EXPECT_EQ(*os.FileBytes(kIconFile), old) << "the old icon, wherever the path leads, stays whole";
        EXPECT_EQ(os.FilesIn(elsewhere), std::vector<std::string>{"Pelvane.ico"});
        EXPECT_EQ(os.FilesIn(elsewhere + "\\Pelvane"), std::vector<std::string>{"Pelvane.ico"});
        auto left = os.FilesIn(kIconFolder);
        std::sort(left.begin(), left.end());
        EXPECT_EQ(left, c.left);
        EXPECT_EQ(Value29(), "D:\\before.ico");
        EXPECT_TRUE(os.taskDialogs.empty());
        EXPECT_EQ(os.OpenFileCount(), 0u);
        os.HoldOpen(victim, false);
    }
}

TEST_F(Apply, NoFolderIsMadeInsideAPlantedLink)
{
    os.AddFolder("C:\\Elsewhere");
    os.AddLink(kVendorFolder, "C:\\Elsewhere");
    Choose(form->rbtnNoArrow);
    ClickApply();
    EXPECT_EQ(BoxTexts(), std::vector<std::string>{std::string("Datei \"") + kVendorFolder +
                                                   "\" kann nicht erstellt werden. Access is denied."});
    EXPECT_FALSE(os.FolderExists("C:\\Elsewhere\\Pelvane"));
    EXPECT_EQ(Value29(), "(none)");
}

TEST_F(Apply, FolderOwnersThatAreTrusted)
{
    const std::string wineUser = "S-1-5-21-0-0-0-1000";
    const struct {
        const char* name;
        std::string folderOwner, appDataOwner, tokenOwner;
        bool accepted;
        bool opensToken;   // only when neither the system's accounts nor the all-users folder's owner match
    } cases[] = {
        {"Administrators", platform::sid::Administrators, platform::sid::System, platform::sid::Administrators, true, false},
        {"SYSTEM", platform::sid::System, platform::sid::System, platform::sid::Administrators, true, false},
        {"TrustedInstaller", platform::sid::TrustedInstaller, platform::sid::System, platform::sid::Administrators, true, false},
        {"the token's owner", "S-1-5-21-7-7-7-500", platform::sid::System, "S-1-5-21-7-7-7-500", true, true},
        {"the all-users folder's owner (Wine)", wineUser, wineUser, "S-1-5-21-0-0-0-513", true, false},
        {"an ordinary user", wineUser, platform::sid::System, platform::sid::Administrators, false, true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        os.messageBoxes.clear();
        os.events.clear();
        os.AddFolder(kIconFolder);
        os.SetOwner(kVendorFolder, c.folderOwner);
        os.SetOwner(kIconFolder, c.folderOwner);
        os.SetOwner("C:\\ProgramData", c.appDataOwner);
        os.tokenOwner = c.tokenOwner;
        Choose(form->rbtnSmallArrow);
        os.dialogAnswers = {7};
        ClickApply();
        EXPECT_EQ(os.messageBoxes.empty(), c.accepted) << (os.messageBoxes.empty() ? "" : os.messageBoxes[0].text);
        EXPECT_EQ(os.FileBytes(kIconFile) != nullptr, c.accepted);
        EXPECT_EQ(std::ranges::count(os.events, std::string("OpenProcessToken 8")) != 0, c.opensToken);
        os.DeleteFile(kIconFile);
    }
}

// Given as the folder is made, set through the held handle when the folder
// was found without it, and left alone when it is already in place.
TEST_F(Apply, TheIconFolderGetsItsOwnDaclWhenMadeAndWhenFound)
{
    const platform::Dacl expected = {
        {platform::sid::System, 0x1F01FF, 3}, {platform::sid::Administrators, 0x1F01FF, 3}, {platform::sid::Users, 0x1200A9, 3}};
    EXPECT_EQ(AdministratorsFolderDacl(), expected);
    int sets = 0;
    os.during = [&](const std::string& operation) {
        sets += operation == "SetKernelObjectSecurity";
        EXPECT_NE(operation, "SetSecurityInfo") << "it would reach all the folder holds";
    };
    Choose(form->rbtnSmallArrow);
    const struct {
        const char* name;
        std::function<void()> arrange;
        int sets;
    } cases[] = {
        {"made here", [] {}, 0},
        {"found inheriting", [&] {
             os.RemoveTree(kIconFolder);
             os.AddFolder(kIconFolder);
         }, 1},
        {"found with it", [] {}, 0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        c.arrange();
        sets = 0;
        ClickApply();
        EXPECT_EQ(os.DaclOf(kIconFolder), expected);
        EXPECT_EQ(sets, c.sets);
        EXPECT_FALSE(os.DaclOf(kVendorFolder)) << "the vendor folder inherits";
        EXPECT_EQ(Value29(), kIconFile);
    }
    EXPECT_TRUE(os.messageBoxes.empty());
}

// A folder made before may hold a second name of any file: its DACL is set
// on the folder alone, and the icon, a new file, inherits it.
TEST_F(Apply, TheFolderDaclReachesTheNewIconAndNoFileItHeldBefore)
{
    const std::string victim = "C:\\Users\\someone\\private.txt";
    const platform::Dacl own = {{"S-1-5-21-1-2-3-1001", platform::file::AllAccess, platform::ace::Inherited}};
    os.PutFile(victim, {'s'});
    os.SetInheritedDacl(victim, own);
    os.AddFolder(kIconFolder);
    os.AddHardLink(std::string(kIconFolder) + "\\private.txt", victim);
    os.PutFile(kIconFile, {'o', 'l', 'd'});
    Choose(form->rbtnNoArrow);
    ClickApply();
    EXPECT_TRUE(os.messageBoxes.empty());
    EXPECT_EQ(os.DaclOf(kIconFolder), AdministratorsFolderDacl());
    EXPECT_EQ(os.InheritedDaclOf(victim), own);
    platform::Dacl inherited;
    for (const auto& entry : AdministratorsFolderDacl()) inherited.push_back({entry.sid, entry.mask, platform::ace::Inherited});
    EXPECT_EQ(os.InheritedDaclOf(kIconFile), inherited);
    EXPECT_EQ(*os.FileBytes(kIconFile), Icon("NoArrow"));
}

TEST_F(Apply, ATemporaryFileThatCouldNotBeDeletedGoesOnTheNextSave)
{
    const std::string temp = std::string(kIconFile) + ".tmp";
    Choose(form->rbtnNoArrow);
    os.Fail("FlushFileBuffers", platform::err::DiskFull, 1);
    os.Fail("SetFileDispositionInfo", platform::err::SharingViolation, 1);
    ClickApply();
    EXPECT_EQ(BoxTexts(), std::vector<std::string>{"Datei \"" + temp +
                                                   "\" kann nicht erstellt werden. There is not enough space on the disk."});
    EXPECT_EQ(os.FilesIn(kIconFolder), std::vector<std::string>{"Pelvane.ico.tmp"});

    ClickApply();
    EXPECT_EQ(os.messageBoxes.size(), 1u) << "the second Apply succeeds";
    EXPECT_EQ(os.FilesIn(kIconFolder), std::vector<std::string>{"Pelvane.ico"});
    ASSERT_NE(os.FileBytes(kIconFile), nullptr);
    EXPECT_EQ(*os.FileBytes(kIconFile), Icon("NoArrow"));
    EXPECT_EQ(Value29(), kIconFile);
}

// Another process renames each level at every step from the icon folder's
// check (the vendor folder is held by then) to the value's write: every try
// is refused, as each level is held; afterwards the levels are free again.
TEST_F(Apply, EveryLevelIsHeldUntilTheValueIsWritten)
{
    const std::string levels[] = {kVendorFolder, kIconFolder};
    std::vector<std::string> moved;   // "operation level" of each rename that went through
    int tries = 0;
    bool holding = false;
    os.during = [&](const std::string& operation) {
        if (os.OpenFileCount() == 2) holding = true;   // both levels open
        if (!holding) return;
        if (operation == "RegSetValueEx") holding = false;   // the last step tried
        for (const std::string& level : levels) {
            ++tries;
            const platform::Status status = os.MoveAsUser(level, level + " moved");
            if (status == platform::err::Success) {
                moved.push_back(operation + " " + level);
                os.MoveAsUser(level + " moved", level);
            } else {
                EXPECT_EQ(status, platform::err::SharingViolation) << operation << " " << level;
            }
        }
    };
    Choose(form->rbtnNoArrow);
    ClickApply();
    os.during = nullptr;
    EXPECT_GE(tries, 10);
    EXPECT_EQ(moved, std::vector<std::string>{});
    EXPECT_EQ(Value29(), kIconFile);
    for (const std::string& level : levels) {
        EXPECT_EQ(os.MoveAsUser(level, level + " moved"), platform::err::Success) << "released: " << level;
        os.MoveAsUser(level + " moved", level);
    }
}

// A missing level is made only inside its held parent; what its name leads
// to afterwards is checked as any level. Each attack comes as the level is
// made, or just after.
TEST_F(Apply, AMissingLevelIsMadeInsideItsHeldParentAndCheckedAfterwards)
{
    const std::string elsewhere = "C:\\Elsewhere";
    const struct {
        const char* name;
        const char* when;   // the operation that the attack comes before
        std::function<void(platform::SimOs&)> attack;
        bool refused;
    } cases[] = {
        {"the vendor folder swapped for a link", "CreateDirectory", [&](platform::SimOs& s) {
             if (s.MoveAsUser(kVendorFolder, "C:\\ProgramData\\away") == platform::err::Success) s.AddLink(kVendorFolder, elsewhere);
         }, false},
        {"a link where the icon folder is to be made", "CreateDirectory", [&](platform::SimOs& s) { s.AddLink(kIconFolder, elsewhere); },
         true},
        {"the new icon folder swapped for a link", "CreateFile", [&](platform::SimOs& s) {
             if (s.MoveAsUser(kIconFolder, std::string(kVendorFolder) + "\\away") == platform::err::Success) {
                 s.AddLink(kIconFolder, elsewhere);
             }
         }, true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        os.messageBoxes.clear();
        os.RemoveTree(kVendorFolder);
        os.RemoveTree("C:\\ProgramData\\away");
        os.RemoveTree(elsewhere);
        os.AddFolder(kVendorFolder);   // the icon folder is missing
        os.AddFolder(elsewhere);
        bool attacked = false;
        os.during = [&](const std::string& operation) {
            if (attacked || operation != c.when || os.FolderExists(kIconFolder) != (operation == "CreateFile")) return;
            attacked = true;
            c.attack(os);
        };
        Choose(form->rbtnNoArrow);
        ClickApply();
        os.during = nullptr;
        EXPECT_TRUE(attacked);
        EXPECT_TRUE(os.FilesIn(elsewhere).empty());
        EXPECT_FALSE(os.DaclOf(elsewhere)) << "no folder outside gets the DACL";
        if (c.refused) {
            EXPECT_EQ(BoxTexts(), std::vector<std::string>{std::string("Datei \"") + kIconFolder +
                                                           "\" kann nicht erstellt werden. Access is denied."});
            EXPECT_EQ(Value29(), "(none)");
        } else {
            EXPECT_TRUE(os.messageBoxes.empty()) << "the held vendor folder stayed";
            ASSERT_NE(os.FileBytes(kIconFile), nullptr);
            EXPECT_EQ(*os.FileBytes(kIconFile), Icon("NoArrow"));
        }
        os.PutString(kShellIcons, "29", "x");
        os.RemoveKey(kShellIcons);
    }
}

TEST_F(Apply, TheFolderIsLookedUpOncePerApply)
{
    int lookups = 0;
    os.during = [&](const std::string& operation) { lookups += operation == "SHGetSpecialFolderLocation"; };
    Choose(form->rbtnSmallArrow);
    ClickApply();
    EXPECT_EQ(lookups, 1);
    EXPECT_EQ(Value29(), kIconFile);
}

// Windows refuses the older rename over a file that another process has
// open; with POSIX semantics it replaces one that is open sharing deletion.
TEST_F(Apply, TheIconIsReplacedWhileTheShellReadsItWhereTheSystemAllows)
{
    const std::vector<std::uint8_t> old = {'o', 'l', 'd'};
    const struct {
        bool renameInfoEx;
        std::uint32_t heldSharing;
        bool replaced;
    } cases[] = {
        {true, platform::file::ShareRead | platform::file::ShareDelete, true},
        {true, platform::file::ShareRead, false},
        {false, platform::file::ShareRead | platform::file::ShareDelete, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.renameInfoEx ? "FileRenameInfoEx" : "FileRenameInfo") + " sharing " +
                     std::to_string(c.heldSharing));
        os.messageBoxes.clear();
        os.renameInfoExAvailable = c.renameInfoEx;
        os.PutFile(kIconFile, old);
        os.HoldOpen(kIconFile, true, c.heldSharing);
        Choose(form->rbtnNoArrow);
        ClickApply();
        if (c.replaced) {
            EXPECT_TRUE(os.messageBoxes.empty());
            ASSERT_NE(os.FileBytes(kIconFile), nullptr);
            EXPECT_EQ(*os.FileBytes(kIconFile), Icon("NoArrow"));
        } else {
            EXPECT_EQ(BoxTexts(), std::vector<std::string>{std::string("Datei \"") + kIconFile +
                                                           "\" kann nicht erstellt werden. Access is denied."});
            ASSERT_NE(os.FileBytes(kIconFile), nullptr);
            EXPECT_EQ(*os.FileBytes(kIconFile), old);
            EXPECT_EQ(os.FilesIn(kIconFolder), std::vector<std::string>{"Pelvane.ico"}) << "no temporary file stays";
        }
        EXPECT_EQ(os.OpenFileCount(), 0u);
    }
}

// How a system or file system refuses FileRenameInfoEx: the older rename
// follows. Any other failure is the rename's own, and stands.
TEST_F(Apply, TheOlderRenameFollowsOnlyWhereFileRenameInfoExIsUnknown)
{
    const std::vector<std::uint8_t> old = {'o', 'l', 'd'};
    int olderRenames = 0;
    os.during = [&](const std::string& operation) { olderRenames += operation == "SetFileInformationByHandle"; };
    const struct {
        platform::Status refusal;
        bool replaced;
    } cases[] = {
        {platform::err::InvalidParameter, true},   // before Windows 10 1607
        {platform::err::InvalidFunction, true},    // Windows 10 1607, Server 2016
        {platform::err::NotSupported, true},       // no POSIX flags on this file system
        {platform::err::SharingViolation, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.refusal);
        os.messageBoxes.clear();
        os.PutFile(kIconFile, old);
        os.Fail("SetFileRenameInfoEx", c.refusal, 1);
        olderRenames = 0;
        Choose(form->rbtnNoArrow);
        ClickApply();
        EXPECT_EQ(olderRenames, c.replaced ? 1 : 0);
        if (c.replaced) {
            EXPECT_TRUE(os.messageBoxes.empty());
            EXPECT_EQ(*os.FileBytes(kIconFile), Icon("NoArrow"));
        } else {
            EXPECT_EQ(BoxTexts(), std::vector<std::string>{std::string("Datei \"") + kIconFile + "\" kann nicht erstellt werden. " +
                                                           os.SystemErrorMessage(c.refusal)});
            EXPECT_EQ(*os.FileBytes(kIconFile), old);
        }
        EXPECT_EQ(os.FilesIn(kIconFolder), std::vector<std::string>{"Pelvane.ico"});
    }
}

}  // namespace
}  // namespace pelvane::test
