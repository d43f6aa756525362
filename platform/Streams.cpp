#include "platform/Streams.h"

#include <algorithm>
#include <deque>
#include <optional>
#include <utility>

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
    Handle Release() { return std::exchange(handle_, 0); }
    Status Close()
    {
        const Status status = handle_ != 0 ? os_.CloseHandle(handle_) : err::Success;
        handle_ = 0;
        return status;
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

std::string ParentOf(const std::string& path)
{
    const auto cut = path.find_last_of("\\/");
    return cut == std::string::npos ? std::string() : path.substr(0, cut);
}

bool IsPlainFolder(std::uint32_t attributes)
{
    return (attributes & (file::AttributeDirectory | file::AttributeReparsePoint)) == file::AttributeDirectory;
}

// Who may own a folder the program writes in: the system's own accounts, the
// owner the program's token gives what it creates, and the owner of the
// folder the levels lie in (who can replace anything below it anyway; under
// Wine the files' owner is the prefix's user, not the token's owner).
class TrustedOwners {
public:
    TrustedOwners(Os& os, std::string base) : os_(os), base_(std::move(base)) {}

    bool Contains(const std::string& owner, const std::string& level)
    {
        for (const std::string* known : {&sid::Administrators, &sid::System, &sid::TrustedInstaller}) {
            if (owner == *known) return true;
        }
        return owner == TokenOwner(level) || owner == BaseOwner(level);
    }

private:
    const std::string& TokenOwner(const std::string& level)
    {
        if (!tokenOwner_) {
            Handle raw = 0;
            if (!os_.OpenProcessToken(TokenQuery, raw)) RaiseCreateError(os_, level, err::NoToken);
            FileHandle token(os_, raw);
            std::string owner;
            const Status status = os_.GetTokenInformation(token.Get(), owner);
            if (status != err::Success) RaiseCreateError(os_, level, status);
            tokenOwner_ = owner;
        }
        return *tokenOwner_;
    }
    const std::string& BaseOwner(const std::string& level)
    {
        if (!baseOwner_) {
            Handle raw = 0;
            Status status = os_.CreateFile(base_, file::ReadControl, file::ShareRead | file::ShareWrite | file::ShareDelete,
                                           file::OpenExisting, file::FlagBackupSemantics, raw);
            if (status != err::Success) RaiseCreateError(os_, level, status);
            FileHandle folder(os_, raw);
            std::string owner;
            status = os_.GetSecurityInfo(folder.Get(), owner);
            if (status != err::Success) RaiseCreateError(os_, level, status);
            baseOwner_ = owner;
        }
        return *baseOwner_;
    }

    Os& os_;
    std::string base_;
    std::optional<std::string> tokenOwner_, baseOwner_;
};

// Opens one folder level without following a link, and refuses it unless it
// is a real folder with a trusted owner. The handle shares no deletion, so
// the level cannot be renamed away while it is held.
Handle OpenFolderLevel(Os& os, const std::string& level, std::uint32_t extraAccess, TrustedOwners& owners)
{
    // Wine shows a link to a folder through its name only; Windows through both.
    const std::uint32_t attributes = os.GetFileAttributes(level);
    if (attributes != file::InvalidAttributes && !IsPlainFolder(attributes)) RaiseCreateError(os, level, err::AccessDenied);
    Handle raw = 0;
    Status status = os.CreateFile(level, file::ReadControl | file::ReadAttributes | extraAccess,
                                  file::ShareRead | file::ShareWrite, file::OpenExisting,
                                  file::FlagBackupSemantics | file::FlagOpenReparsePoint, raw);
    if (status != err::Success) RaiseCreateError(os, level, status);
    FileHandle folder(os, raw);
    FileInformation info;
    status = os.GetFileInformationByHandle(folder.Get(), info);
    if (status != err::Success) RaiseCreateError(os, level, status);
    if (!IsPlainFolder(info.attributes)) RaiseCreateError(os, level, err::AccessDenied);
    std::string owner;
    status = os.GetSecurityInfo(folder.Get(), owner);
    if (status != err::Success) RaiseCreateError(os, level, status);
    if (!owners.Contains(owner, level)) RaiseCreateError(os, level, err::AccessDenied);
    return folder.Release();
}

// A temporary file left by an earlier save goes first. Deleting a link removes
// the link, never its target; a link found there was planted, so the save
// stops after removing it.
void RemoveStaleFile(Os& os, const std::string& temp)
{
    const std::uint32_t attributes = os.GetFileAttributes(temp);
    if (attributes == file::InvalidAttributes) return;
    bool planted = (attributes & (file::AttributeReparsePoint | file::AttributeDirectory)) != 0;
    // A second name for some other file shows in its link count. When the
    // file cannot be opened to ask, the deletion below tells why.
    Handle raw = 0;
    if (!planted && os.CreateFile(temp, file::ReadAttributes, file::ShareRead | file::ShareWrite | file::ShareDelete,
                                  file::OpenExisting, file::FlagOpenReparsePoint, raw) == err::Success) {
        FileHandle stale(os, raw);
        FileInformation info;
        const Status status = os.GetFileInformationByHandle(stale.Get(), info);
        if (status != err::Success) RaiseCreateError(os, temp, status);
        planted = info.links != 1 || (info.attributes & file::AttributeReparsePoint) != 0;
    }
    const Status deleted = os.DeleteFile(temp);
    if (deleted != err::Success) RaiseCreateError(os, temp, deleted);
    if (planted) RaiseCreateError(os, temp, err::AccessDenied);
}

// The new temporary file: closed, and deleted unless it became the saved file.
// A deletion that fails here is tried again by the next save.
class TemporaryFile {
public:
    TemporaryFile(Os& os, std::string path, Handle handle) : os_(os), path_(std::move(path)), handle_(os, handle) {}
    ~TemporaryFile()
    {
        handle_.Close();
        if (!kept_) os_.DeleteFile(path_);
    }
    TemporaryFile(const TemporaryFile&) = delete;
    TemporaryFile& operator=(const TemporaryFile&) = delete;
    Handle Get() const { return handle_.Get(); }
    // After the rename the file is no longer temporary.
    Status KeepAndClose()
    {
        kept_ = true;
        return handle_.Close();
    }

private:
    Os& os_;
    std::string path_;
    FileHandle handle_;
    bool kept_ = false;
};

}  // namespace

const Dacl& AdministratorsFolderDacl()
{
    static const Dacl dacl = {
        {sid::System, file::AllAccess, ace::ObjectInherit | ace::ContainerInherit},
        {sid::Administrators, file::AllAccess, ace::ObjectInherit | ace::ContainerInherit},
        {sid::Users, file::ReadAndExecute, ace::ObjectInherit | ace::ContainerInherit},
    };
    return dacl;
}

void RequireFileName(Os& os, const std::string& path)
{
    if (path.empty()) RaiseCreateError(os, path, err::PathNotFound);
}

TResourceStream::TResourceStream(Os& os, const std::string& name, const ResId& type) : os_(os)
{
    const auto found = os.FindResource(name, type);
    if (!found) throw EResNotFound(FormatMessage("Ressource %s nicht gefunden", {name}));
    bytes_ = *found;
}

void TResourceStream::SaveToFile(const std::string& path, std::size_t userLevels) const
{
    RequireFileName(os_, path);

    std::deque<std::string> levels;   // outermost first
    std::string base = ParentOf(path);
    for (std::size_t i = 0; i < userLevels && !base.empty(); ++i) {
        levels.push_front(base);
        base = ParentOf(base);
    }
    TrustedOwners owners(os_, base);
    std::deque<FileHandle> held;   // every level stays open until the file is in place
    for (const std::string& level : levels) {
        const bool own = &level == &levels.back();
        held.emplace_back(os_, OpenFolderLevel(os_, level, own ? file::WriteDac : 0, owners));
        if (own) {
            const Status status = os_.SetSecurityInfo(held.back().Get(), AdministratorsFolderDacl());
            if (status != err::Success) RaiseCreateError(os_, level, status);
        }
    }

    // Windows refuses to replace a read-only file; a rename over one is not
    // refused everywhere (Wine as root lets it pass), so ask first.
    const std::uint32_t attributes = os_.GetFileAttributes(path);
    if (attributes != file::InvalidAttributes && (attributes & file::AttributeReadOnly) != 0) {
        RaiseCreateError(os_, path, err::AccessDenied);
    }

    const std::string temp = path + ".tmp";
    RemoveStaleFile(os_, temp);
    Handle raw = 0;
    Status status = os_.CreateFile(temp, file::GenericRead | file::GenericWrite | file::Delete, 0, file::CreateNew,
                                   file::AttributeNormal | file::FlagOpenReparsePoint, raw);
    if (status != err::Success) RaiseCreateError(os_, temp, status);
    TemporaryFile out(os_, temp, raw);
    FileInformation info;
    status = os_.GetFileInformationByHandle(out.Get(), info);
    if (status != err::Success) RaiseCreateError(os_, temp, status);
    if (info.links != 1 || (info.attributes & file::AttributeReparsePoint) != 0) {
        RaiseCreateError(os_, temp, err::AccessDenied);
    }

    std::span<const std::uint8_t> rest = bytes_;
    while (!rest.empty()) {
        std::uint32_t written = 0;
        if (os_.WriteFile(out.Get(), rest, written) != err::Success || written == 0) break;
        rest = rest.subspan(written);
    }
    if (!rest.empty()) throw EWriteError("Stream-Schreibfehler");
    status = os_.FlushFileBuffers(out.Get());
    if (status != err::Success) RaiseCreateError(os_, temp, status);

    // By the handle: whatever the path names by now, the file written is the one that moves.
    status = os_.SetFileInformationByHandle(out.Get(), path, true);
    if (status != err::Success) RaiseCreateError(os_, path, status);
    status = out.KeepAndClose();
    if (status != err::Success) RaiseCreateError(os_, path, status);
}

}  // namespace pelvane
