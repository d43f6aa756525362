#pragma once
// The file version of a module, as the window shows it.
#include <cstdint>
#include <string>

#include "platform/Platform.h"

namespace pelvane {

struct TFileVersion {
    std::int32_t Major = 0;
    std::int32_t Minor = 0;
    std::int32_t Release = 0;
    std::int32_t Build = 0;
    bool operator==(const TFileVersion&) const = default;
};

inline constexpr TFileVersion NoFileVersion{};

// The fixed file version of the module at `path`; 0.0.0.0 on any failure.
TFileVersion GetFileVersion(platform::Os& os, const std::string& path);
std::string VersionToString(const TFileVersion& version);

}  // namespace pelvane
