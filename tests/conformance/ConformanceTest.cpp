// One behaviour, two backends: these cases run against the simulated Windows
// on the host and against the real API under Wine. Where they disagree, the
// simulation is wrong.
#include <gtest/gtest.h>

#include <algorithm>

#include "platform/Errors.h"
#include "platform/Registry.h"
#include "platform/Shell.h"
#include "platform/Streams.h"
#include "tests/conformance/World.h"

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
    ASSERT_EQ(os().RegCreateKeyEx(hkey::CurrentUser, kScratchKey, kWrite64, key), err::Success);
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
    ASSERT_EQ(os().RegCreateKeyEx(hkey::CurrentUser, kScratchKey, kWrite64, key), err::Success);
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

TEST_F(Conformance, ForceDirectoriesCreatesEveryLevel)
{
    const std::string folder = world->ScratchFolder() + "\\one\\two";
    ForceDirectories(os(), folder);
    EXPECT_EQ(os().GetFileAttributes(folder) & file::AttributeDirectory, file::AttributeDirectory);
    ForceDirectories(os(), folder + "\\");   // existing, trailing backslash: nothing to do
}

TEST_F(Conformance, SaveToFileWritesAndReplacesWholeFiles)
{
    const std::string path = world->ScratchFolder() + "\\out.bin";
    TResourceStream stream(os(), "ConformanceBlob", RtRcData);
    stream.SaveToFile(path);
    EXPECT_EQ(world->ReadFile(path), kBlobText);
    world->PutFile(path, std::string(5000, 'x'));   // longer: replaced, not overwritten in part
    stream.SaveToFile(path);
    EXPECT_EQ(world->ReadFile(path), kBlobText);
    EXPECT_EQ(world->FilesIn(world->ScratchFolder()), std::vector<std::string>{"out.bin"});
}

TEST_F(Conformance, SaveToFileFailuresNameTheFileAndKeepTheOldOne)
{
    const std::string folder = world->ScratchFolder();
    TResourceStream stream(os(), "ConformanceBlob", RtRcData);
    auto expectCreateError = [&](const std::string& path, const std::string& shown) {
        try {
            stream.SaveToFile(path);
            ADD_FAILURE() << "saving to '" << path << "' must fail";
        } catch (const EFCreateError& e) {
            const std::string prefix = "Datei \"" + shown + "\" kann nicht erstellt werden. ";
            EXPECT_EQ(std::string(e.what()).substr(0, prefix.size()), prefix) << e.what();
            EXPECT_GT(std::string(e.what()).size(), prefix.size()) << "the system's text follows";
        }
    };

    const std::string readOnly = folder + "\\readonly.ico";
    world->PutFile(readOnly, "old");
    world->SetReadOnly(readOnly);
    expectCreateError(readOnly, readOnly);
    EXPECT_EQ(world->ReadFile(readOnly), "old");

    const std::string held = folder + "\\held.ico";
    world->PutFile(held, "old");
    {
        auto hold = world->HoldOpen(held);
        expectCreateError(held, held);
    }
    EXPECT_EQ(world->ReadFile(held), "old");

    expectCreateError(folder + "\\no such folder\\x.ico", folder + "\\no such folder\\x.ico");
    expectCreateError("", "");

    auto files = world->FilesIn(folder);
    std::sort(files.begin(), files.end());
    EXPECT_EQ(files, (std::vector<std::string>{"held.ico", "readonly.ico"})) << "no temporary file stays";
}

}  // namespace
}  // namespace pelvane::conformance
