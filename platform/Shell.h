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

// Hands a web address to the default browser of the user at the desktop:
// through the desktop's shell, so that the browser runs with that user's
// rights, not elevated; where no desktop shell answers, through this
// process's own shell call. The result is not examined.
void OpenWebAddress(platform::Os& os, platform::Handle owner, const std::string& address);

// The user at the desktop when this process runs as another one (a standard
// user who elevated with an administrator's credentials): their string SID.
// Nothing when both are the same, when there is no shell window, or when
// either user cannot be read: then this process's own user is the one.
std::optional<std::string> OtherDesktopUser(platform::Os& os);

// Has the desktop's shell start the system's log-off in its user's own
// logon session, where other programs are asked first (shutdown /l, without
// /f). 0 when the shell took it; else the system's code of the failed step.
platform::Status LogOffDesktopUser(platform::Os& os);

}  // namespace pelvane
