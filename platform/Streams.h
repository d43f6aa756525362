#pragma once
// Embedded resources as read-only byte blocks, and saving one to a file.
#include <cstdint>
#include <span>
#include <string>
#include <vector>

#include "platform/Platform.h"

namespace pelvane {

// The protected DACL of a folder an administrator writes in: SYSTEM and
// Administrators full control, Users read and execute, inherited by all that
// is made in it.
const platform::Dacl& AdministratorsFolderDacl();

// Refuses an empty file name with the error creating it gives, so that
// nothing is written for a file that was never named.
void RequireFileName(platform::Os& os, const std::string& path);

// The folder levels a save checked, each held open sharing no deletion, so
// that none can be renamed away or replaced until the hold goes. The caller
// keeps it until it has pointed others at the saved file.
class TFolderHold {
public:
    explicit TFolderHold(platform::Os& os) : os_(&os) {}
    ~TFolderHold();
    TFolderHold(TFolderHold&& other) noexcept;
    TFolderHold& operator=(TFolderHold&&) = delete;
    TFolderHold(const TFolderHold&) = delete;
    TFolderHold& operator=(const TFolderHold&) = delete;

    void Add(platform::Handle level) { levels_.push_back(level); }
    platform::Handle Innermost() const { return levels_.empty() ? 0 : levels_.back(); }

private:
    platform::Os* os_;
    std::vector<platform::Handle> levels_;   // outermost first
};

class TResourceStream {
public:
    // Raises EResNotFound when the module has no such resource.
    TResourceStream(platform::Os& os, const std::string& name, const platform::ResId& type);

    std::span<const std::uint8_t> Bytes() const { return bytes_; }
    std::size_t Size() const { return bytes_.size(); }

    // Saves the whole block to `path`, running as an administrator where the
    // last `userLevels` folders of the path may have been made first by an
    // ordinary user. Each of those levels is held from its check on and
    // returned held; a missing one is made inside its held parent (the
    // folders above them, the system's, are made as needed) and then checked
    // as any other. Each must be a real folder, not a link, owned by an
    // administrator; the file's own folder gets AdministratorsFolderDacl,
    // which reaches nothing it held before.
    // The bytes go to a new temporary file beside `path`, which then
    // replaces `path` by its handle, so neither a planted link nor a failed
    // save touches anything but a whole new file: the previous one stays as
    // it was, and no temporary file is left. Failures raise EFCreateError
    // naming the path that failed, or EWriteError when the disk takes fewer
    // bytes than asked.
    TFolderHold SaveToFile(const std::string& path, std::size_t userLevels) const;

private:
    platform::Os& os_;
    std::span<const std::uint8_t> bytes_;
};

}  // namespace pelvane
