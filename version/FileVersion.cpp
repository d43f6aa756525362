#include "version/FileVersion.h"

#include <exception>
#include <vector>

namespace pelvane {

TFileVersion GetFileVersion(platform::Os& os, const std::string& path)
{
    try {
        const std::uint32_t size = os.GetFileVersionInfoSize(path);
        if (size == 0) return NoFileVersion;
        std::vector<std::uint8_t> buffer(size);
        platform::FixedFileInfo fixed;
        if (!os.GetFileVersionInfo(path, buffer) || !os.VerQueryRoot(buffer, fixed)) return NoFileVersion;
        return {static_cast<std::int32_t>(fixed.fileVersionMS >> 16), static_cast<std::int32_t>(fixed.fileVersionMS & 0xFFFF),
                static_cast<std::int32_t>(fixed.fileVersionLS >> 16), static_cast<std::int32_t>(fixed.fileVersionLS & 0xFFFF)};
    } catch (const std::exception&) {
        return NoFileVersion;   // the version line is never an error
    }
}

std::string VersionToString(const TFileVersion& version)
{
    return std::to_string(version.Major) + "." + std::to_string(version.Minor) + "." + std::to_string(version.Release) +
           "." + std::to_string(version.Build);
}

}  // namespace pelvane
