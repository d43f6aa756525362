#pragma once
// Shell and folder helpers built on the platform calls.
#include <optional>
#include <string>

#include "platform/Platform.h"

namespace pelvane {

// The all-users application-data folder, without a trailing backslash;
// nothing when the shell's allocator cannot be had. A failed lookup after
// that gives an empty text, which the callers' file step then refuses.
std::optional<std::string> CommonAppDataFolder(platform::Os& os, platform::Handle owner);

// Creates `folder` and every missing parent, but nothing inside a link among
// its last `userLevels` folders, where an ordinary user may have put one;
// `folder` itself, when it is made here, gets `dacl` as its protected DACL
// (nullptr: inherited). The outcome is not reported: a folder that cannot be
// made shows up when a file in it cannot be created.
void ForceDirectories(platform::Os& os, const std::string& folder, std::size_t userLevels = 0,
                      const platform::Dacl* dacl = nullptr);

// Hands a web address to the default browser; the result is not examined.
void OpenWebAddress(platform::Os& os, platform::Handle owner, const std::string& address);

}  // namespace pelvane
