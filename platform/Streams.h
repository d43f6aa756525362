#pragma once
// Embedded resources as read-only byte blocks, and saving one to a file.
#include <cstdint>
#include <span>
#include <string>

#include "platform/Platform.h"

namespace pelvane {

class TResourceStream {
public:
    // Raises EResNotFound when the module has no such resource.
    TResourceStream(platform::Os& os, const std::string& name, const platform::ResId& type);

    std::span<const std::uint8_t> Bytes() const { return bytes_; }
    std::size_t Size() const { return bytes_.size(); }

    // Saves the whole block to `path`. The bytes go to a temporary file beside
    // it, which then replaces `path` in one step, so a failed save never leaves
    // a truncated file behind: the previous file stays whole.
    void SaveToFile(const std::string& path) const;

private:
    platform::Os& os_;
    std::span<const std::uint8_t> bytes_;
};

}  // namespace pelvane
