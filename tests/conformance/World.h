#pragma once
// What the conformance suite needs beyond the platform calls themselves: a
// scratch area on each backend, and ways to arrange files as a user could.
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "platform/Platform.h"

namespace pelvane::conformance {

// The module carries this resource (RCDATA "CONFORMANCEBLOB") with these bytes.
inline const std::string kBlobText = "Pelvane conformance blob\n";

// Counts the windows of their own (boxes, dialogs) the thread opens while it
// lives. On the real backend each is refused as it is made, so none waits.
class BoxWatch {
public:
    virtual ~BoxWatch() = default;
    virtual int Count() = 0;
};

class World {
public:
    virtual ~World() = default;
    virtual platform::Os& Os() = 0;
    virtual std::string ScratchFolder() = 0;   // exists and is empty
    virtual void PutFile(const std::string& path, const std::string& bytes) = 0;
    virtual std::optional<std::string> ReadFile(const std::string& path) = 0;
    virtual void SetReadOnly(const std::string& path) = 0;
    virtual std::shared_ptr<void> HoldOpen(const std::string& path) = 0;   // held while the result lives
    virtual std::vector<std::string> FilesIn(const std::string& folder) = 0;
    // What an ordinary user could plant: a second name for a file, a link to
    // a folder (under Wine a Unix symbolic link), a folder of their own.
    virtual void HardLink(const std::string& path, const std::string& existing) = 0;
    virtual void FolderLink(const std::string& path, const std::string& target) = 0;
    virtual void FileLink(const std::string& path, const std::string& target) = 0;
    // MoveFileExW as another process would call it.
    virtual platform::Status Move(const std::string& from, const std::string& to) = 0;
    virtual void GiveToAnotherUser(const std::string& path) = 0;
    // A folder's DACL when it is protected; nothing when the backend keeps
    // none (Wine keeps no security descriptor on this file system).
    virtual bool KeepsDacls() = 0;
    virtual std::optional<platform::Dacl> ProtectedDacl(const std::string& path) = 0;
    // The entries a file's or folder's DACL inherited (INHERITED_ACE), in order.
    virtual platform::Dacl InheritedEntries(const std::string& path) = 0;
    virtual void DeleteKeyTree(platform::Handle root, const std::string& path, std::uint32_t view) = 0;
    // A registry link at `userKey` of HKCU to `machineKey` of HKLM (the
    // 64-bit view), as a user could make one in their own hive: RegCreateKeyEx
    // with REG_OPTION_CREATE_LINK and its SymbolicLinkValue. It is removed,
    // never followed, when the result goes; nothing when it could not be made.
    virtual std::shared_ptr<void> RegistryLink(const std::string& userKey, const std::string& machineKey) = 0;
    virtual std::unique_ptr<BoxWatch> WatchBoxes() = 0;
};

std::unique_ptr<World> MakeWorld();   // one per backend

}  // namespace pelvane::conformance
