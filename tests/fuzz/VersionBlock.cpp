// The version block on any bytes, read directly and through the version
// query as the window's version line asks for it.
#include <cstdint>
#include <cstdlib>

#include "platform/sim/SimOs.h"
#include "version/FileVersion.h"
#include "version/VersionBlock.h"

using namespace pelvane;

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    const auto fixed = version::ReadFixedFileInfo({data, size});
    if (fixed && fixed->signature != version::FixedFileInfoSignature) std::abort();

    platform::SimOs os;
    os.PutVersionResource(os.moduleFileName, {data, data + size});
    const TFileVersion version = GetFileVersion(os, os.moduleFileName);
    const TFileVersion expected =
        fixed ? TFileVersion{static_cast<std::int32_t>(fixed->fileVersionMS >> 16), static_cast<std::int32_t>(fixed->fileVersionMS & 0xFFFF),
                             static_cast<std::int32_t>(fixed->fileVersionLS >> 16), static_cast<std::int32_t>(fixed->fileVersionLS & 0xFFFF)}
              : NoFileVersion;
    if (VersionToString(version) != VersionToString(expected)) std::abort();
    return 0;
}
