// One behaviour, two backends: these cases run against the simulated Windows
// on the host and against the real API under Wine. Where they disagree, the
// simulation is wrong.
#include <gtest/gtest.h>

#include <algorithm>
#include <functional>

#include "app/Application.h"
#include "platform/Errors.h"
#include "platform/Registry.h"
#include "platform/Shell.h"
#include "platform/Streams.h"
#include "platform/Text.h"
#include "tests/conformance/World.h"
#include "version/FileVersion.h"

namespace pelvane::conformance {
namespace {

using namespace platform;

constexpr std::uint32_t kWrite64 = access::KeyAllAccess | access::Wow64_64Key;   // 0xF013F
const std::string kScratchKey = "Software\\PelvaneConformance";

class Conformance : public ::testing::Test {
protected:
    void SetUp() override
    {
        world = MakeWorld();
        for (Handle root : {hkey::CurrentUser, hkey::LocalMachine}) {
            for (std::uint32_t view : {access::Wow64_64Key, access::Wow64_32Key}) {
                world->DeleteKeyTree(root, kScratchKey, view);
            }
        }
    }
    void TearDown() override { SetUp(); }

    Os& os() { return world->Os(); }

    // The raw value as stored, read through a key opened in `view`.
    std::optional<std::pair<std::uint32_t, std::vector<std::uint8_t>>> RawValue(Handle root, const std::string& key,
                                                                               const std::string& name,
                                                                               std::uint32_t view)
    {
        Handle opened = 0;
        if (os().RegOpenKeyEx(root, key, access::KeyRead | view, opened) != err::Success) return std::nullopt;
        std::uint32_t type = 0;
        std::uint32_t size = 0;
        Status status = os().RegQueryValueEx(opened, name, &type, nullptr, &size);
        std::vector<std::uint8_t> data(size);
        if (status == err::Success) status = os().RegQueryValueEx(opened, name, &type, &data, &size);
        os().RegCloseKey(opened);
        if (status != err::Success) return std::nullopt;
        return std::make_pair(type, data);
    }

    std::unique_ptr<World> world;
};

TEST_F(Conformance, FailedOpenLeavesNoKeySoWritesRaiseAndReadsAreEmpty)
{
    TRegistry reg(os());
    reg.SetAccess(kWrite64);
    EXPECT_FALSE(reg.OpenKey(kScratchKey + "\\Missing", false));
    EXPECT_EQ(reg.CurrentKey(), 0u);
    try {
        reg.WriteString("29", "x");
        FAIL() << "WriteString without a key must raise";
    } catch (const ERegistryException& e) {
        EXPECT_STREQ(e.what(), "Fehler beim Setzen der Daten für '29'");
    }
    EXPECT_FALSE(reg.ValueExists("29"));
    EXPECT_EQ(reg.ReadString("29"), "");
    EXPECT_FALSE(reg.DeleteValue("29"));
}

TEST_F(Conformance, WrittenStringIsRegSzWithItsNulCounted)
{
    TRegistry reg(os());
    reg.SetRootKey(hkey::CurrentUser);
    reg.SetAccess(kWrite64);
    ASSERT_TRUE(reg.OpenKey(kScratchKey, true));
    reg.WriteString("Text", "Grüße");
    reg.WriteString("Empty", "");
    reg.CloseKey();

    const auto text = RawValue(hkey::CurrentUser, kScratchKey, "Text", access::Wow64_64Key);
    ASSERT_TRUE(text);
    EXPECT_EQ(text->first, regtype::Sz);
    const std::vector<std::uint8_t> expected = {'G', 0, 'r', 0, 0xFC, 0, 0xDF, 0, 'e', 0, 0, 0};
    EXPECT_EQ(text->second, expected);
    const auto empty = RawValue(hkey::CurrentUser, kScratchKey, "Empty", access::Wow64_64Key);
    ASSERT_TRUE(empty);
    EXPECT_EQ(empty->second.size(), 2u);
}

// A volatile key takes only volatile subkeys: so a lasting subkey shows that
// the key the registry object created outlives a restart, with every level.
TEST_F(Conformance, TheRegistryObjectCreatesLastingKeys)
{
    auto createChild = [this](const std::string& parent, std::uint32_t options) {
        Handle key = 0;
        const Status status = os().RegCreateKeyEx(hkey::CurrentUser, parent + "\\Child", options, kWrite64, key);
        if (key) os().RegCloseKey(key);
        return status;
    };
    TRegistry reg(os());
    reg.SetRootKey(hkey::CurrentUser);
    reg.SetAccess(kWrite64);
    ASSERT_TRUE(reg.OpenKey(kScratchKey + "\\Made\\Below", true));
    reg.CloseKey();
    EXPECT_EQ(createChild(kScratchKey + "\\Made\\Below", regoption::NonVolatile), err::Success);
    EXPECT_EQ(createChild(kScratchKey + "\\Made", regoption::NonVolatile), err::Success);

    Handle fleeting = 0;
    ASSERT_EQ(os().RegCreateKeyEx(hkey::CurrentUser, kScratchKey + "\\Fleeting", regoption::Volatile, kWrite64, fleeting),
              err::Success);
    os().RegCloseKey(fleeting);
    EXPECT_EQ(createChild(kScratchKey + "\\Fleeting", regoption::NonVolatile), err::ChildMustBeVolatile);
    EXPECT_EQ(createChild(kScratchKey + "\\Fleeting", regoption::Volatile), err::Success);
}

TEST_F(Conformance, SixtyFourBitWriteLandsInTheSixtyFourBitViewOnly)
{
    {
        TRegistry reg(os());
        reg.SetAccess(kWrite64);
        reg.SetRootKey(hkey::LocalMachine);
        ASSERT_TRUE(reg.OpenKey(kScratchKey, true));
        reg.WriteString("29", "C:\\x.ico");
    }
    EXPECT_TRUE(RawValue(hkey::LocalMachine, kScratchKey, "29", access::Wow64_64Key));
    EXPECT_FALSE(RawValue(hkey::LocalMachine, kScratchKey, "29", access::Wow64_32Key));

    // Without the view flag a 32-bit process is redirected to the 32-bit view.
    TRegistry plain(os());
    plain.SetRootKey(hkey::LocalMachine);
    EXPECT_FALSE(plain.OpenKey(kScratchKey, false));
}

TEST_F(Conformance, AValueLargerThanTheBufferGivesMoreDataAndItsSizeAndReadStringPastItsBoundIsEmpty)
{
    Handle key = 0;
    ASSERT_EQ(os().RegCreateKeyEx(hkey::CurrentUser, kScratchKey, regoption::NonVolatile, kWrite64, key), err::Success);
    const std::vector<std::uint8_t> abc = {'a', 0, 'b', 0, 'c', 0, 0, 0};
    os().RegSetValueEx(key, "Abc", regtype::Sz, abc);
    const struct {
        std::size_t buffer;
        Status status;
        std::vector<std::uint8_t> read;
    } cases[] = {{0, err::MoreData, {}}, {7, err::MoreData, {}}, {8, err::Success, abc}, {64, err::Success, abc}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.buffer);
        std::uint32_t type = 0;
        std::uint32_t size = 0;
        std::vector<std::uint8_t> data(c.buffer, 0xEE);
        EXPECT_EQ(os().RegQueryValueEx(key, "Abc", &type, &data, &size), c.status);
        EXPECT_EQ(type, regtype::Sz);
        EXPECT_EQ(size, 8u);
        EXPECT_EQ(data, c.read);
    }
    os().RegCloseKey(key);

    TRegistry reg(os());
    ASSERT_TRUE(reg.OpenKey(kScratchKey, false));
    EXPECT_EQ(reg.ReadString("Abc", 8), "abc");
    EXPECT_EQ(reg.ReadString("Abc", 7), "");
}

TEST_F(Conformance, ReadStringStopsAtNulDoesNotExpandAndRefusesOtherTypes)
{
    Handle key = 0;
    ASSERT_EQ(os().RegCreateKeyEx(hkey::CurrentUser, kScratchKey, regoption::NonVolatile, kWrite64, key), err::Success);
    const std::vector<std::uint8_t> twoStrings = {'a', 0, 'b', 0, 0, 0, 'c', 0, 0, 0};
    const std::vector<std::uint8_t> expand = {'%', 0, 'T', 0, 'E', 0, 'M', 0, 'P', 0, '%', 0, 0, 0};
    const std::vector<std::uint8_t> dword = {1, 0, 0, 0};
    os().RegSetValueEx(key, "Two", regtype::Sz, twoStrings);
    os().RegSetValueEx(key, "Expand", regtype::ExpandSz, expand);
    os().RegSetValueEx(key, "Number", regtype::Dword, dword);
    os().RegCloseKey(key);

    TRegistry reg(os());
    ASSERT_TRUE(reg.OpenKey(kScratchKey, false));
    EXPECT_EQ(reg.ReadString("Two"), "ab");
    EXPECT_EQ(reg.ReadString("Expand"), "%TEMP%");
    EXPECT_EQ(reg.ReadString("Missing"), "");
    try {
        reg.ReadString("Number");
        FAIL() << "a DWORD is not a string";
    } catch (const ERegistryException& e) {
        EXPECT_STREQ(e.what(), "Ungültiger Datentyp für 'Number'");
    }
}

TEST_F(Conformance, PathsRelativeToTheOpenKeyOrFromTheRoot)
{
    TRegistry reg(os());
    reg.SetAccess(kWrite64);
    ASSERT_TRUE(reg.OpenKey(kScratchKey, true));
    ASSERT_TRUE(reg.OpenKey("Child", true));   // below the open key
    EXPECT_EQ(reg.CurrentPath(), kScratchKey + "\\Child");
    reg.WriteString("v", "1");
    ASSERT_TRUE(reg.OpenKey("\\" + kScratchKey, false));   // from the root
    EXPECT_EQ(reg.CurrentPath(), kScratchKey);
    EXPECT_FALSE(reg.ValueExists("v"));
    ASSERT_TRUE(reg.OpenKey("\\" + kScratchKey + "\\Child", false));
    EXPECT_TRUE(reg.ValueExists("v"));
    EXPECT_TRUE(reg.DeleteValue("v"));
    EXPECT_FALSE(reg.ValueExists("v"));
    EXPECT_FALSE(reg.DeleteValue("v"));

    reg.SetRootKey(hkey::CurrentUser);   // unchanged root keeps the key
    EXPECT_NE(reg.CurrentKey(), 0u);
    reg.SetRootKey(hkey::LocalMachine);
    EXPECT_EQ(reg.CurrentKey(), 0u);
}

// A user can replace a key of their own hive, or one above it, by a link
// into the machine's hive; a plain open follows it.
TEST_F(Conformance, OpeningWithoutLinksRefusesALinkAtAnyLevelAndItsTargetGetsNothing)
{
    constexpr std::uint32_t kLook64 = access::KeyQueryValue | access::Wow64_64Key;
    const std::string run = "Software\\Microsoft\\Windows\\CurrentVersion\\Run";
    Handle opened = 0;
    ASSERT_EQ(os().RegCreateKeyEx(hkey::LocalMachine, run, regoption::NonVolatile, kLook64, opened), err::Success);   // there on every system
    os().RegCloseKey(opened);
    const struct {
        const char* level;
        std::string link, target, key;
    } cases[] = {
        {"the key itself", kScratchKey + "\\Run", run, kScratchKey + "\\Run"},
        {"a key above it", kScratchKey + "\\CurrentVersion", "Software\\Microsoft\\Windows\\CurrentVersion",
         kScratchKey + "\\CurrentVersion\\Run"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.level);
        const auto link = world->RegistryLink(c.link, c.target);
        ASSERT_TRUE(link);
        ASSERT_EQ(os().RegOpenKeyEx(hkey::CurrentUser, c.key, kLook64, opened), err::Success) << "followed";
        os().RegCloseKey(opened);
        ASSERT_EQ(os().RegOpenLinkKey(hkey::CurrentUser, c.link, kLook64, opened), err::Success);
        std::uint32_t type = 0, size = 0;
        EXPECT_EQ(os().RegQueryValueEx(opened, "SymbolicLinkValue", &type, nullptr, &size), err::Success)
            << "the link itself, opened as such, names its target";
        EXPECT_EQ(type, 6u);   // REG_LINK
        os().RegCloseKey(opened);

        TRegistry reg(os());
        reg.SetAccess(access::KeySetValue | access::Wow64_64Key);
        reg.SetRootKey(hkey::CurrentUser);
        const bool refused = !reg.OpenKeyWithoutLinks(c.key);
        EXPECT_TRUE(refused);
        if (!refused) reg.WriteString("PelvaneConformanceThanks", "written through a link");
        reg.CloseKey();
        EXPECT_FALSE(RawValue(hkey::LocalMachine, run, "PelvaneConformanceThanks", access::Wow64_64Key));
        if (!refused && os().RegOpenKeyEx(hkey::LocalMachine, run, access::KeySetValue | access::Wow64_64Key,
                                          opened) == err::Success) {
            os().RegDeleteValue(opened, "PelvaneConformanceThanks");
            os().RegCloseKey(opened);
        }
    }

    // Without a link the same open is granted, with no more than the access given.
    ASSERT_EQ(os().RegCreateKeyEx(hkey::CurrentUser, kScratchKey + "\\Plain\\Run", regoption::NonVolatile, kWrite64, opened), err::Success);
    os().RegCloseKey(opened);
    TRegistry reg(os());
    reg.SetAccess(access::KeySetValue | access::Wow64_64Key);
    reg.SetRootKey(hkey::CurrentUser);
    ASSERT_TRUE(reg.OpenKeyWithoutLinks(kScratchKey + "\\Plain\\Run"));
    EXPECT_EQ(reg.CurrentPath(), kScratchKey + "\\Plain\\Run");
    reg.WriteString("Entry", "x");
    EXPECT_TRUE(RawValue(hkey::CurrentUser, kScratchKey + "\\Plain\\Run", "Entry", access::Wow64_64Key));
    EXPECT_FALSE(reg.OpenKeyWithoutLinks(kScratchKey + "\\Plain\\Missing"));
    EXPECT_EQ(reg.LastError(), err::FileNotFound);
}

TEST_F(Conformance, ResourcesAreFoundWithoutRegardToCase)
{
    for (const std::string name : {"CONFORMANCEBLOB", "ConformanceBlob"}) {
        TResourceStream stream(os(), name, RtRcData);
        EXPECT_EQ(std::string(stream.Bytes().begin(), stream.Bytes().end()), kBlobText);
    }
    try {
        TResourceStream missing(os(), "NoSuchThing", RtRcData);
        FAIL();
    } catch (const EResNotFound& e) {
        EXPECT_STREQ(e.what(), "Ressource NoSuchThing nicht gefunden");
    }
}

TEST_F(Conformance, NamedResourceTypesAreFoundWithoutRegardToCase)
{
    for (const std::string type : {"BLOBTYPE", "BlobType"}) {
        const auto bytes = os().FindResource(std::string("ConformanceBlob"), type);
        ASSERT_TRUE(bytes) << type;
        EXPECT_EQ(std::string(bytes->begin(), bytes->end()), kBlobText);
    }
    EXPECT_FALSE(os().FindResource(std::string("CONFORMANCEBLOB"), std::string("OTHERTYPE")));
}

// The library stays loaded and started once the first check has started it.
TEST_F(Conformance, GdiplusIsUsableAndEveryCheckSaysTheSame)
{
    EXPECT_TRUE(os().GdiplusCheck());
    EXPECT_TRUE(os().GdiplusCheck());
}

TEST_F(Conformance, ForceDirectoriesCreatesEveryLevel)
{
    const std::string folder = world->ScratchFolder() + "\\one\\two";
    ForceDirectories(os(), folder);
    EXPECT_EQ(os().GetFileAttributes(folder) & file::AttributeDirectory, file::AttributeDirectory);
    ForceDirectories(os(), folder + "\\");   // existing, trailing backslash: nothing to do
}

TEST_F(Conformance, SaveToFileMakesMissingLevelsOnlyInsideRealFolders)
{
    const std::string scratch = world->ScratchFolder();
    const std::string elsewhere = scratch + "\\elsewhere";
    ForceDirectories(os(), elsewhere);
    world->FolderLink(scratch + "\\vendor", elsewhere);
    TResourceStream stream(os(), "ConformanceBlob", RtRcData);
    EXPECT_THROW(stream.SaveToFile(scratch + "\\vendor\\own\\x.ico", 2), EFCreateError);
    EXPECT_EQ(os().GetFileAttributes(elsewhere + "\\own"), file::InvalidAttributes);

    // Above those levels a link is the system's own (a moved all-users folder): it is followed.
    stream.SaveToFile(scratch + "\\vendor\\one\\two\\x.ico", 2);
    EXPECT_EQ(world->ReadFile(elsewhere + "\\one\\two\\x.ico"), kBlobText);
    // And missing folders there are made first.
    stream.SaveToFile(scratch + "\\deep\\er\\one\\two\\x.ico", 2);
    EXPECT_EQ(world->ReadFile(scratch + "\\deep\\er\\one\\two\\x.ico"), kBlobText);
}

// Share modes apply to a folder's handle only with a data access such as
// listing it; a move opens the folder for deletion.
TEST_F(Conformance, AFolderHeldWithListAccessAndNoDeleteSharingCannotBeMoved)
{
    const std::string folder = world->ScratchFolder() + "\\held";
    const std::string moved = world->ScratchFolder() + "\\moved";
    ForceDirectories(os(), folder);
    const struct {
        const char* name;
        std::uint32_t access;
        Status move;
    } cases[] = {
        {"listing it", file::ReadControl | file::ReadAttributes | file::ListDirectory, err::SharingViolation},
        {"attributes only", file::ReadControl | file::ReadAttributes, err::Success},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        Handle held = 0;
        ASSERT_EQ(os().CreateFile(folder, c.access, file::ShareRead | file::ShareWrite, file::OpenExisting,
                                  file::FlagBackupSemantics | file::FlagOpenReparsePoint, held),
                  err::Success);
        EXPECT_EQ(world->Move(folder, moved), c.move);
        if (c.move == err::Success) {
            EXPECT_EQ(world->Move(moved, folder), err::Success);
        }
        EXPECT_EQ(os().CloseHandle(held), err::Success);
    }
    EXPECT_EQ(world->Move(folder, moved), err::Success) << "free once the handle is closed";
}

TEST_F(Conformance, AFileIsDeletedThroughItsHandleAndTheHandleNamesItsFile)
{
    const std::string folder = world->ScratchFolder();
    const std::string path = folder + "\\gone.tmp";
    world->PutFile(path, "x");
    world->PutFile(folder + "\\kept.txt", "kept");
    Handle raw = 0;
    ASSERT_EQ(os().CreateFile(path, file::Delete | file::ReadAttributes, file::ShareRead | file::ShareWrite | file::ShareDelete,
                              file::OpenExisting, file::FlagOpenReparsePoint | file::FlagBackupSemantics, raw),
              err::Success);
    std::string reached;
    EXPECT_EQ(os().GetFinalPathNameByHandle(raw, reached), err::Success);
    EXPECT_TRUE(SameTextAscii(reached, path)) << reached;
    EXPECT_EQ(os().SetFileDispositionInfo(raw, true), err::Success);
    EXPECT_EQ(os().CloseHandle(raw), err::Success);
    EXPECT_EQ(world->FilesIn(folder), std::vector<std::string>{"kept.txt"});

    // A handle without the right to delete cannot.
    ASSERT_EQ(os().CreateFile(folder + "\\kept.txt", file::ReadAttributes, file::ShareRead | file::ShareWrite | file::ShareDelete,
                              file::OpenExisting, 0, raw),
              err::Success);
    EXPECT_EQ(os().SetFileDispositionInfo(raw, true), err::AccessDenied);
    os().CloseHandle(raw);
    EXPECT_EQ(world->ReadFile(folder + "\\kept.txt"), "kept");
}

TEST_F(Conformance, SaveToFileWritesAndReplacesWholeFiles)
{
    const std::string path = world->ScratchFolder() + "\\out.bin";
    TResourceStream stream(os(), "ConformanceBlob", RtRcData);
    stream.SaveToFile(path, 0);
    EXPECT_EQ(world->ReadFile(path), kBlobText);
    world->PutFile(path, std::string(5000, 'x'));   // longer: replaced, not overwritten in part
    stream.SaveToFile(path, 1);
    EXPECT_EQ(world->ReadFile(path), kBlobText);
    world->PutFile(path + ".tmp", "left by an earlier save");
    stream.SaveToFile(path, 1);
    EXPECT_EQ(world->ReadFile(path), kBlobText);
    EXPECT_EQ(world->FilesIn(world->ScratchFolder()), std::vector<std::string>{"out.bin"});
}

// The DACL is set through the held level's handle, which lists the folder:
// the call succeeds where the folder already holds the icon.
TEST_F(Conformance, SaveToFileGivesItsFolderTheAdministratorsDacl)
{
    const std::string scratch = world->ScratchFolder();
    TResourceStream stream(os(), "ConformanceBlob", RtRcData);
    stream.SaveToFile(scratch + "\\vendor\\own\\Pelvane.ico", 2);
    const std::string existing = scratch + "\\existing";
    ForceDirectories(os(), existing);
    world->PutFile(existing + "\\Pelvane.ico", "old");
    if (world->KeepsDacls()) {
        EXPECT_FALSE(world->ProtectedDacl(existing));
    }

    Handle held = 0;
    ASSERT_EQ(os().CreateFile(existing, file::ReadControl | file::ReadAttributes | file::ListDirectory | file::WriteDac,
                              file::ShareRead | file::ShareWrite, file::OpenExisting,
                              file::FlagBackupSemantics | file::FlagOpenReparsePoint, held),
              err::Success);
    EXPECT_EQ(os().SetKernelObjectSecurity(held, AdministratorsFolderDacl()), err::Success);
    std::string owner;
    std::optional<Dacl> dacl;
    EXPECT_EQ(os().GetSecurityInfo(held, owner, &dacl), err::Success);
    if (world->KeepsDacls()) {
        EXPECT_EQ(dacl, AdministratorsFolderDacl()) << "read back as set";
    }
    os().CloseHandle(held);
    stream.SaveToFile(existing + "\\Pelvane.ico", 1);
    EXPECT_EQ(world->ReadFile(existing + "\\Pelvane.ico"), kBlobText);

    if (!world->KeepsDacls()) GTEST_SKIP() << "no security descriptors are kept here";
    EXPECT_EQ(world->ProtectedDacl(scratch + "\\vendor\\own"), AdministratorsFolderDacl()) << "given when the folder is made";
    EXPECT_FALSE(world->ProtectedDacl(scratch + "\\vendor")) << "the outer level inherits";
    EXPECT_EQ(world->ProtectedDacl(existing), AdministratorsFolderDacl()) << "set when it was there before";
}

// SetSecurityInfo passes a folder's inheritable entries on to the files it
// holds, a second name of a file elsewhere included; SetKernelObjectSecurity
// gives them to the folder alone. A file made inside later inherits them
// either way.
TEST_F(Conformance, AFolderDaclReachesWhatItHoldsOnlyThroughSetSecurityInfo)
{
    Dacl inherited;
    for (const Ace& entry : AdministratorsFolderDacl()) inherited.push_back({entry.sid, entry.mask, ace::Inherited});
    const struct {
        const char* name;
        Status (Os::*set)(Handle, const Dacl&);
        bool passedOn;
    } cases[] = {
        {"SetSecurityInfo", &Os::SetSecurityInfo, true},
        {"SetKernelObjectSecurity", &Os::SetKernelObjectSecurity, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const std::string folder = world->ScratchFolder() + "\\" + c.name;
        const std::string victim = world->ScratchFolder() + "\\" + c.name + ".txt";
        ForceDirectories(os(), folder);
        world->PutFile(victim, "victim");
        world->HardLink(folder + "\\second name.txt", victim);
        const Dacl before = world->InheritedEntries(victim);
        Handle held = 0;
        ASSERT_EQ(os().CreateFile(folder, file::ReadControl | file::ListDirectory | file::WriteDac,
                                  file::ShareRead | file::ShareWrite, file::OpenExisting,
                                  file::FlagBackupSemantics | file::FlagOpenReparsePoint, held),
                  err::Success);
        EXPECT_EQ((os().*c.set)(held, AdministratorsFolderDacl()), err::Success);
        os().CloseHandle(held);
        Handle made = 0;
        ASSERT_EQ(os().CreateFile(folder + "\\new.txt", file::GenericWrite, 0, file::CreateNew, file::AttributeNormal, made),
                  err::Success);
        os().CloseHandle(made);
        if (!world->KeepsDacls()) continue;
        EXPECT_EQ(world->InheritedEntries(victim), c.passedOn ? inherited : before);
        EXPECT_EQ(world->InheritedEntries(folder + "\\new.txt"), inherited);
    }
}

// The first part of a file-create error, up to the system's text.
std::string CreateErrorFor(const std::string& path) { return "Datei \"" + path + "\" kann nicht erstellt werden. "; }

TEST_F(Conformance, SaveToFileFailuresNameThePathAndKeepTheOldFile)
{
    const std::string folder = world->ScratchFolder();
    TResourceStream stream(os(), "ConformanceBlob", RtRcData);
    auto expectCreateError = [&](const std::string& path, std::size_t levels, const std::string& shown) {
        try {
            stream.SaveToFile(path, levels);
            ADD_FAILURE() << "saving to '" << path << "' must fail";
        } catch (const EFCreateError& e) {
            EXPECT_EQ(std::string(e.what()).substr(0, CreateErrorFor(shown).size()), CreateErrorFor(shown)) << e.what();
            EXPECT_GT(std::string(e.what()).size(), CreateErrorFor(shown).size()) << "the system's text follows";
        }
    };

    const std::string readOnly = folder + "\\readonly.ico";
    world->PutFile(readOnly, "old");
    world->SetReadOnly(readOnly);
    expectCreateError(readOnly, 1, readOnly);
    EXPECT_EQ(world->ReadFile(readOnly), "old");

    const std::string held = folder + "\\held.ico";
    world->PutFile(held, "old");
    {
        auto hold = world->HoldOpen(held);
        expectCreateError(held, 1, held);
    }
    EXPECT_EQ(world->ReadFile(held), "old");

    // A temporary file that cannot be removed: it is named, and left to the next save.
    const std::string stale = folder + "\\stale.ico";
    world->PutFile(stale, "old");
    world->PutFile(stale + ".tmp", "stale");
    {
        auto hold = world->HoldOpen(stale + ".tmp");
        expectCreateError(stale, 1, stale + ".tmp");
    }
    EXPECT_EQ(world->ReadFile(stale), "old");
    stream.SaveToFile(stale, 1);
    EXPECT_EQ(world->ReadFile(stale), kBlobText);

    expectCreateError(readOnly + "\\sub\\x.ico", 1, readOnly + "\\sub");   // a level that cannot be made
    expectCreateError(folder + "\\no such folder\\x.ico", 0, folder + "\\no such folder\\x.ico.tmp");
    expectCreateError("", 1, "");

    auto files = world->FilesIn(folder);
    std::sort(files.begin(), files.end());
    EXPECT_EQ(files, (std::vector<std::string>{"held.ico", "readonly.ico", "stale.ico"})) << "no temporary file stays";
}

// Each is something an ordinary user could have made before the save; each
// is refused, and nothing outside the save's own folder changes.
TEST_F(Conformance, SaveToFileRefusesWhatAUserPlanted)
{
    const std::string scratch = world->ScratchFolder();
    const std::string victim = scratch + "\\victim.txt";
    const std::string elsewhere = scratch + "\\elsewhere";
    const struct {
        const char* name;
        std::string file;     // saved with two levels below the scratch folder
        bool withOldFile;     // its folders made, and an old file in place
        std::function<void(World&)> plant;
        std::string shown;
    } cases[] = {
        {"hard-linked temporary file", scratch + "\\a\\own\\x.ico", true,
         [&](World& w) { w.HardLink(scratch + "\\a\\own\\x.ico.tmp", victim); }, scratch + "\\a\\own\\x.ico.tmp"},
        {"the file's folder a link", scratch + "\\b\\own\\x.ico", false,
         [&](World& w) {
             ForceDirectories(os(), scratch + "\\b");
             w.FolderLink(scratch + "\\b\\own", elsewhere);
         },
         scratch + "\\b\\own"},
        {"the outer folder a link", scratch + "\\c\\own\\x.ico", false,
         [&](World& w) {
             ForceDirectories(os(), elsewhere + "\\own");
             w.FolderLink(scratch + "\\c", elsewhere);
         },
         scratch + "\\c"},
        {"the file's folder another user's", scratch + "\\d\\own\\x.ico", true,
         [&](World& w) { w.GiveToAnotherUser(scratch + "\\d\\own"); }, scratch + "\\d\\own"},
        // Wine opens the link's target even when asked not to follow it; deleting through that would delete the victim.
        {"symbolically linked temporary file", scratch + "\\e\\own\\x.ico", true,
         [&](World& w) { w.FileLink(scratch + "\\e\\own\\x.ico.tmp", victim); }, scratch + "\\e\\own\\x.ico.tmp"},
    };
    TResourceStream stream(os(), "ConformanceBlob", RtRcData);
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const std::string folder = c.file.substr(0, c.file.find_last_of('\\'));
        ForceDirectories(os(), elsewhere);
        world->PutFile(victim, "victim");
        if (c.withOldFile) {
            ForceDirectories(os(), folder);
            world->PutFile(c.file, "old");
        }
        c.plant(*world);
        ASSERT_NE(os().GetFileAttributes(folder), file::InvalidAttributes) << "the plant is in place";
        try {
            stream.SaveToFile(c.file, 2);
            ADD_FAILURE() << "the save must be refused";
        } catch (const EFCreateError& e) {
            EXPECT_EQ(std::string(e.what()).substr(0, CreateErrorFor(c.shown).size()), CreateErrorFor(c.shown)) << e.what();
        }
        EXPECT_EQ(world->ReadFile(victim), "victim");
        EXPECT_TRUE(world->FilesIn(elsewhere).empty());
        EXPECT_TRUE(world->FilesIn(elsewhere + "\\own").empty());
        if (c.withOldFile) {
            EXPECT_EQ(world->ReadFile(c.file), "old");
        }
        // Where the link's target was opened instead, nothing was deleted and the link stays.
        const auto left = world->FilesIn(folder);
        if (c.withOldFile && left.size() != 1) {
            EXPECT_EQ(world->ReadFile(c.file + ".tmp"), "victim") << "only a link to the victim may stay";
        } else if (c.withOldFile) {
            EXPECT_EQ(left, std::vector<std::string>{"x.ico"}) << "the planted name is gone";
        }
    }
}

TEST_F(Conformance, HardLinksShareOneFileAndDeletingANameKeepsTheOther)
{
    const std::string first = world->ScratchFolder() + "\\first.txt";
    const std::string second = world->ScratchFolder() + "\\second.txt";
    world->PutFile(first, "shared");
    world->HardLink(second, first);
    auto links = [&](const std::string& path) {
        Handle raw = 0;
        EXPECT_EQ(os().CreateFile(path, file::ReadAttributes, file::ShareRead | file::ShareWrite | file::ShareDelete,
                                  file::OpenExisting, file::FlagOpenReparsePoint, raw),
                  err::Success);
        FileInformation info;
        EXPECT_EQ(os().GetFileInformationByHandle(raw, info), err::Success);
        os().CloseHandle(raw);
        return info.links;
    };
    EXPECT_EQ(links(second), 2u);
    EXPECT_EQ(os().DeleteFile(second), err::Success);
    EXPECT_EQ(links(first), 1u);
    EXPECT_EQ(world->ReadFile(first), "shared");

    Handle raw = 0;
    EXPECT_EQ(os().CreateFile(first, file::GenericRead | file::GenericWrite, 0, file::CreateNew, file::AttributeNormal, raw),
              err::FileExists);
    EXPECT_EQ(raw, 0u);
}

TEST_F(Conformance, AFolderLinkReadsAsAReparsePointByItsName)
{
    const std::string target = world->ScratchFolder() + "\\target";
    const std::string link = world->ScratchFolder() + "\\link";
    ForceDirectories(os(), target);
    world->FolderLink(link, target);
    const std::uint32_t attributes = os().GetFileAttributes(link);
    EXPECT_NE(attributes, file::InvalidAttributes);
    EXPECT_EQ(attributes & file::AttributeReparsePoint, file::AttributeReparsePoint);
    EXPECT_EQ(os().GetFileAttributes(target) & file::AttributeReparsePoint, 0u);
}

// Where the system or the file system lacks FileRenameInfoEx it refuses it
// with InvalidParameter, InvalidFunction or NotSupported and changes nothing.
TEST_F(Conformance, RenameByHandleMovesTheOpenFileOverTheTarget)
{
    const std::string folder = world->ScratchFolder();
    const std::string target = folder + "\\target.ico";
    const struct {
        const char* name;
        std::function<Status(Handle)> rename;
        bool mayBeUnknown;
    } cases[] = {
        {"FileRenameInfo", [&](Handle file) {
             EXPECT_NE(os().SetFileInformationByHandle(file, target, false), err::Success) << "no replace asked";
             return os().SetFileInformationByHandle(file, target, true);
         }, false},
        {"FileRenameInfoEx", [&](Handle file) {
             return os().SetFileRenameInfoEx(file, target, file::RenameReplaceIfExists | file::RenamePosixSemantics);
         }, true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        world->PutFile(target, "old");
        Handle raw = 0;
        ASSERT_EQ(os().CreateFile(folder + "\\new.tmp", file::GenericRead | file::GenericWrite | file::Delete, 0,
                                  file::CreateNew, file::AttributeNormal | file::FlagOpenReparsePoint, raw),
                  err::Success);
        std::uint32_t written = 0;
        const std::string text = "new";
        os().WriteFile(raw, {reinterpret_cast<const std::uint8_t*>(text.data()), text.size()}, written);
        EXPECT_EQ(os().FlushFileBuffers(raw), err::Success);
        const Status status = c.rename(raw);
        const bool unknown = status == err::InvalidParameter || status == err::InvalidFunction || status == err::NotSupported;
        if (c.mayBeUnknown && unknown) {
            EXPECT_EQ(os().SetFileDispositionInfo(raw, true), err::Success);
            EXPECT_EQ(os().CloseHandle(raw), err::Success);
            EXPECT_EQ(world->ReadFile(target), "old");
        } else {
            EXPECT_EQ(status, err::Success);
            EXPECT_EQ(os().CloseHandle(raw), err::Success);
            EXPECT_EQ(world->ReadFile(target), "new");
        }
        EXPECT_EQ(world->FilesIn(folder), std::vector<std::string>{"target.ico"});
    }
}

// The system's lowering, after a first character that stays as it is.
TEST_F(Conformance, TheApplicationTitleIsTheFileNameUpToItsFirstFullStopWithTheRestLowerCased)
{
    const std::pair<const char*, const char*> cases[] = {
        {"C:\\Program Files\\Pelvane\\Pelvane.exe", "Pelvane"},
        {"C:\\x\\PELVANE.EXE", "Pelvane"},
        {"C:\\x\\my.tool.exe", "my"},
        {"D:\\MY.APP.EXE", "My"},
        {"C:\\Tools\\ÄRGER.exe", "Ärger"},
        {"Pelvane", "Pelvane"},
        {"C:\\x\\ŁÓDŹ.EXE", "Łódź"},                 // Latin Extended-A
        {"C:\\x\\ŽŮŘŠĚČ.EXE", "Žůřšěč"},
        {"C:\\x\\ΠΡΌΓΡΑΜΜΑ.EXE", "Πρόγραμμα"},       // Greek, with a tonos
        {"C:\\x\\ПРОГРАММА.EXE", "Программа"},       // Cyrillic
        {"C:\\x\\ЁЖЇК.EXE", "Ёжїк"},
        {"C:\\x\\𝐀BC.EXE", "𝐀bc"},                   // a first character outside the BMP stays whole
        {"C:\\x\\A😀B.EXE", "A😀b"},                 // so does one further on
        {"C:\\x\\X.exe", "X"},
        {"C:\\x\\.exe", ""},
    };
    for (const auto& [path, title] : cases) EXPECT_EQ(ApplicationTitle(os(), path), title) << path;
}

// No version is no error: nothing is shown, on the real backend as on the simulation.
TEST_F(Conformance, AFileWithoutAVersionResourceAndAMissingPathGiveZerosAndNoBox)
{
    const std::string scratch = world->ScratchFolder();
    world->PutFile(scratch + "\\plain.dll", "no version resource here");
    const auto watch = world->WatchBoxes();
    for (const std::string& path : {os().ModuleFileName(), scratch + "\\plain.dll", scratch + "\\missing.exe",
                                    scratch + "\\no such folder\\x.exe"}) {
        EXPECT_EQ(VersionToString(GetFileVersion(os(), path)), "0.0.0.0") << path;
    }
    EXPECT_EQ(watch->Count(), 0) << "a box was shown";
}

TEST_F(Conformance, TheProcessAndTheShellWindowWhereThereIsOneRunAsTheSameUser)
{
    std::string user;
    ASSERT_EQ(os().ProcessUser(user), err::Success);
    EXPECT_EQ(user.rfind("S-1-5-", 0), 0u) << user;
    std::string shellUser;
    if (const std::optional<Status> shell = os().ShellWindowUser(shellUser)) {   // Wine has no shell window
        EXPECT_EQ(*shell, err::Success);
        EXPECT_EQ(shellUser, user) << "the tests run as the user at the desktop";
    }
}

TEST_F(Conformance, TheTokenNamesAnOwner)
{
    Handle token = 0;
    ASSERT_TRUE(os().OpenProcessToken(TokenQuery, token));
    std::string owner;
    EXPECT_EQ(os().GetTokenInformation(token, owner), err::Success);
    EXPECT_EQ(owner.rfind("S-1-", 0), 0u) << owner;
    os().CloseHandle(token);
}

}  // namespace
}  // namespace pelvane::conformance
