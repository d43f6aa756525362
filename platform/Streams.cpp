#include "platform/Streams.h"

#include "platform/Errors.h"

namespace pelvane {

using namespace platform;

namespace {

// Closes a file handle on every path out.
class FileHandle {
public:
    FileHandle(Os& os, Handle handle) : os_(os), handle_(handle) {}
    ~FileHandle() { Close(); }
    FileHandle(const FileHandle&) = delete;
    FileHandle& operator=(const FileHandle&) = delete;
    Handle Get() const { return handle_; }
    void Close()
    {
        if (handle_ != 0) os_.CloseHandle(handle_);
        handle_ = 0;
    }

private:
    Os& os_;
    Handle handle_;
};

[[noreturn]] void RaiseCreateError(Os& os, const std::string& path, Status code)
{
    throw EFCreateError(FormatMessage("Datei \"%s\" kann nicht erstellt werden. %s",
                                      {os.GetFullPathName(path), os.SystemErrorMessage(code)}));
}

}  // namespace

TResourceStream::TResourceStream(Os& os, const std::string& name, const ResId& type) : os_(os)
{
    const auto found = os.FindResource(name, type);
    if (!found) throw EResNotFound(FormatMessage("Ressource %s nicht gefunden", {name}));
    bytes_ = *found;
}

void TResourceStream::SaveToFile(const std::string& path) const
{
    // An empty path names no folder to put a temporary file in: let the
    // system refuse it as it refuses any empty file name.
    const std::string temp = path.empty() ? path : path + ".tmp";
    // Windows refuses to recreate a read-only file; a rename over one is not
    // refused everywhere (Wine as root lets it pass), so ask first.
    const std::uint32_t attributes = path.empty() ? file::InvalidAttributes : os_.GetFileAttributes(path);
    if (attributes != file::InvalidAttributes && (attributes & file::AttributeReadOnly) != 0) {
        RaiseCreateError(os_, path, err::AccessDenied);
    }
    Handle raw = 0;
    const Status created = os_.CreateFile(temp, file::GenericRead | file::GenericWrite, 0, file::CreateAlways,
                                          file::AttributeNormal, raw);
    if (created != err::Success) RaiseCreateError(os_, path, created);

    FileHandle handle(os_, raw);
    std::span<const std::uint8_t> rest = bytes_;
    while (!rest.empty()) {
        std::uint32_t written = 0;
        const Status status = os_.WriteFile(handle.Get(), rest, written);
        if (status != err::Success || written == 0) break;
        rest = rest.subspan(written);
    }
    handle.Close();
    if (!rest.empty()) {
        os_.DeleteFile(temp);
        throw EWriteError("Stream-Schreibfehler");
    }
    const Status moved = os_.MoveFileEx(temp, path, file::MoveReplaceExisting | file::MoveWriteThrough);
    if (moved != err::Success) {
        os_.DeleteFile(temp);
        RaiseCreateError(os_, path, moved);
    }
}

}  // namespace pelvane
