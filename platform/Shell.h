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

// Creates `folder` and every missing parent, following links: for folders
// no ordinary user can make or replace (the levels a user can are made by
// TResourceStream::SaveToFile inside held parents). The outcome is not
// reported: a folder that cannot be made shows up when something in it
// cannot be created.
void ForceDirectories(platform::Os& os, const std::string& folder);

// Hands a web address to the default browser; the result is not examined.
void OpenWebAddress(platform::Os& os, platform::Handle owner, const std::string& address);

}  // namespace pelvane
