#pragma once
// Reading the fixed part from a VS_VERSIONINFO block, as VerQueryValueW does
// for the root "\".
#include <cstdint>
#include <optional>
#include <span>

#include "platform/Platform.h"

namespace pelvane::version {

constexpr std::uint32_t FixedFileInfoSignature = 0xFEEF04BD;

std::optional<platform::FixedFileInfo> ReadFixedFileInfo(std::span<const std::uint8_t> block);

}  // namespace pelvane::version
