#pragma once
// The registry object: one per operation, created, used and freed inside it.
#include <cstdint>
#include <string>

#include "platform/Platform.h"

namespace pelvane {

class TRegistry {
public:
    explicit TRegistry(platform::Os& os);
    ~TRegistry();
    TRegistry(const TRegistry&) = delete;
    TRegistry& operator=(const TRegistry&) = delete;

    std::uint32_t Access() const { return access_; }
    void SetAccess(std::uint32_t access) { access_ = access; }
    platform::Handle RootKey() const { return rootKey_; }
    void SetRootKey(platform::Handle root);   // closes an open key when the root changes
    platform::Handle CurrentKey() const { return currentKey_; }
    const std::string& CurrentPath() const { return currentPath_; }

    // True or false; never raises. A leading backslash counts from the root key.
    bool OpenKey(const std::string& key, bool canCreate);
    // Opens an existing key one level at a time from the root, refusing any
    // level that is a registry link, so that a write never lands in another
    // hive. The levels above ask only to read values (to see whether they are
    // links); the key itself also takes Access(). False, with LastError(), for
    // a level that is missing, cannot be opened or is a link.
    bool OpenKeyWithoutLinks(const std::string& key);
    void WriteString(const std::string& name, const std::string& value);
    // At most `maxBytes` of the value are read: a longer one reads as empty.
    std::string ReadString(const std::string& name, std::uint32_t maxBytes = UINT32_MAX);
    bool ValueExists(const std::string& name);
    bool DeleteValue(const std::string& name);
    void CloseKey();
    // The system's code from the last OpenKey or DeleteValue.
    platform::Status LastError() const { return lastError_; }
    // A removal that did not happen, in the form of a refused write, with
    // the system's text for LastError().
    [[noreturn]] void RaiseDeleteError(const std::string& name) const;

private:
    platform::Os& os_;
    std::uint32_t access_ = platform::access::KeyAllAccess;
    platform::Handle rootKey_ = platform::hkey::CurrentUser;
    platform::Handle currentKey_ = 0;
    std::string currentPath_;
    platform::Status lastError_ = platform::err::Success;
};

}  // namespace pelvane
