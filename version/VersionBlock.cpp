#include "version/VersionBlock.h"

namespace pelvane::version {

namespace {
std::uint32_t U16(std::span<const std::uint8_t> b, std::size_t at) { return b[at] | (b[at + 1] << 8); }
std::uint32_t U32(std::span<const std::uint8_t> b, std::size_t at) { return U16(b, at) | (U16(b, at + 2) << 16); }
}  // namespace

std::optional<platform::FixedFileInfo> ReadFixedFileInfo(std::span<const std::uint8_t> block)
{
    constexpr std::size_t fixedSize = 13 * 4;
    if (block.size() < 6) return std::nullopt;
    const std::size_t length = U16(block, 0);
    const std::size_t valueLength = U16(block, 2);
    if (length > block.size() || valueLength < fixedSize) return std::nullopt;
    // The key "VS_VERSION_INFO" in UTF-16 with its NUL, then padding to 32 bits.
    std::size_t at = 6;
    while (at + 1 < length && U16(block, at) != 0) at += 2;
    at += 2;
    at = (at + 3) & ~std::size_t{3};
    if (at + fixedSize > length) return std::nullopt;
    platform::FixedFileInfo info;
    std::uint32_t* fields[] = {&info.signature,        &info.strucVersion,     &info.fileVersionMS, &info.fileVersionLS,
                               &info.productVersionMS, &info.productVersionLS, &info.flagsMask,     &info.flags,
                               &info.os,               &info.fileType,         &info.fileSubtype,   &info.fileDateMS,
                               &info.fileDateLS};
    for (std::uint32_t* field : fields) {
        *field = U32(block, at);
        at += 4;
    }
    if (info.signature != FixedFileInfoSignature) return std::nullopt;
    return info;
}

}  // namespace pelvane::version
