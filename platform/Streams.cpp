#include "platform/Streams.h"

#include <algorithm>
#include <deque>
#include <functional>
#include <optional>
#include <utility>

#include "platform/Errors.h"
#include "platform/Shell.h"
#include "platform/Text.h"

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
        // The base's owner before the token's: under Wine it owns every level
        // (the prefix's user), so the token is never opened there. A base that
        // cannot be read is an error only when the token's owner does not match.
        const Status base = ReadBaseOwner();
        if (base == err::Success && owner == *baseOwner_) return true;
        if (owner == TokenOwner(level)) return true;
        if (base != err::Success) RaiseCreateError(os_, level, base);
        return false;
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
    Status ReadBaseOwner()
    {
        if (!baseStatus_) {
            Handle raw = 0;
            Status status = os_.CreateFile(base_, file::ReadControl, file::ShareRead | file::ShareWrite | file::ShareDelete,
                                           file::OpenExisting, file::FlagBackupSemantics, raw);
            if (status == err::Success) {
                FileHandle folder(os_, raw);
                std::string owner;
                status = os_.GetSecurityInfo(folder.Get(), owner, nullptr);
                if (status == err::Success) baseOwner_ = owner;
            }
            baseStatus_ = status;
        }
        return *baseStatus_;
    }

    Os& os_;
    std::string base_;
    std::optional<std::string> tokenOwner_, baseOwner_;
    std::optional<Status> baseStatus_;
};

constexpr std::uint32_t kShareAll = file::ShareRead | file::ShareWrite | file::ShareDelete;

struct HeldLevel {
    Handle handle = 0;
    std::optional<Dacl> dacl;   // the file's own folder's protected DACL as found
};

// Opens one folder level without following a link, and refuses it unless it
// is a real folder with a trusted owner. Listing is a data access, so share
// modes apply to the handle; as it shares no deletion, the level cannot be
// renamed away or replaced while it is held. A missing level is made here:
// its parent is held already (or is the system's base), and what the name
// leads to afterwards is checked like any level. `ownDacl`: given for the
// file's own folder. `base`: the folder to make first when even the parent is
// missing, or nothing.
HeldLevel HoldFolderLevel(Os& os, const std::string& level, const Dacl* ownDacl, const std::string& base,
                          TrustedOwners& owners)
{
    // Wine shows a link to a folder through its name only; Windows through both.
    std::uint32_t attributes = os.GetFileAttributes(level);
    if (attributes == file::InvalidAttributes) {
        Status made = os.CreateDirectory(level, ownDacl);
        if (made == err::PathNotFound && !base.empty()) {
            ForceDirectories(os, base);
            made = os.CreateDirectory(level, ownDacl);
        }
        if (made != err::Success && made != err::AlreadyExists) RaiseCreateError(os, level, made);
        attributes = os.GetFileAttributes(level);
    }
    if (attributes != file::InvalidAttributes && !IsPlainFolder(attributes)) RaiseCreateError(os, level, err::AccessDenied);
    Handle raw = 0;
    Status status = os.CreateFile(level, file::ReadControl | file::ReadAttributes | file::ListDirectory |
                                             (ownDacl ? file::WriteDac : 0),
                                  file::ShareRead | file::ShareWrite, file::OpenExisting,
                                  file::FlagBackupSemantics | file::FlagOpenReparsePoint, raw);
    if (status != err::Success) RaiseCreateError(os, level, status);
    FileHandle folder(os, raw);
    FileInformation info;
    status = os.GetFileInformationByHandle(folder.Get(), info);
    if (status != err::Success) RaiseCreateError(os, level, status);
    if (!IsPlainFolder(info.attributes)) RaiseCreateError(os, level, err::AccessDenied);
    std::string owner;
    std::optional<Dacl> dacl;
    status = os.GetSecurityInfo(folder.Get(), owner, ownDacl ? &dacl : nullptr);
    if (status != err::Success) RaiseCreateError(os, level, status);
    if (!owners.Contains(owner, level)) RaiseCreateError(os, level, err::AccessDenied);
    return {folder.Release(), std::move(dacl)};
}

std::string FinalPathOf(Os& os, Handle handle, const std::string& shown)
{
    std::string path;
    const Status status = os.GetFinalPathNameByHandle(handle, path);
    if (status != err::Success) RaiseCreateError(os, shown, status);
    return path;
}

// A temporary file left by an earlier save goes first: opened once without
// following a link, checked, and deleted through that handle, so the name is
// resolved once. Deleting a link removes the link, never its target; a link
// or a second name found there was planted, so the save stops after removing
// it. Wine opens a file link's target all the same (and reports the target as
// a plain file): then the handle's own path is the target's, and nothing is
// deleted through it. `folderPath`: the final path of the folder it lies in.
void RemoveStaleFile(Os& os, const std::string& temp, const std::function<std::string()>& folderPath)
{
    Handle raw = 0;
    Status status = os.CreateFile(temp, file::Delete | file::ReadAttributes, kShareAll, file::OpenExisting,
                                  file::FlagOpenReparsePoint | file::FlagBackupSemantics, raw);
    if (status == err::FileNotFound) return;
    if (status != err::Success) RaiseCreateError(os, temp, status);
    FileHandle stale(os, raw);
    FileInformation info;
    status = os.GetFileInformationByHandle(stale.Get(), info);
    if (status != err::Success) RaiseCreateError(os, temp, status);
    const std::string leaf = temp.substr(temp.find_last_of("\\/") + 1);
    if (!SameTextAscii(FinalPathOf(os, stale.Get(), temp), folderPath() + "\\" + leaf)) {
        RaiseCreateError(os, temp, err::AccessDenied);
    }
    const bool planted =
        info.links != 1 || (info.attributes & (file::AttributeReparsePoint | file::AttributeDirectory)) != 0;
    status = os.SetFileDispositionInfo(stale.Get(), true);
    if (status != err::Success) RaiseCreateError(os, temp, status);
    status = stale.Close();
    if (status != err::Success) RaiseCreateError(os, temp, status);
    if (planted) RaiseCreateError(os, temp, err::AccessDenied);
}

// The new temporary file: deleted through its own handle unless it became the
// saved file. A deletion that fails here is tried again by the next save.
class TemporaryFile {
public:
    TemporaryFile(Os& os, Handle handle) : os_(os), handle_(os, handle) {}
    ~TemporaryFile()
    {
        if (!kept_) os_.SetFileDispositionInfo(handle_.Get(), true);
        handle_.Close();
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
    FileHandle handle_;
    bool kept_ = false;
};

// Moves the written file over `path` by its handle. Windows 10 replaces with
// POSIX semantics a file that another process holds open sharing deletion
// (the shell reading the icon, a scanner); the older rename refuses that, and
// stays where the newer class or its flags are unknown (Wine replaces an open
// file either way, so only the simulation shows it).
Status ReplaceByHandle(Os& os, Handle file, const std::string& path)
{
    // How a system or file system says it lacks FileRenameInfoEx: anything
    // else is the rename's own failure.
    static constexpr Status kUnknownClass[] = {
        err::InvalidParameter,   // before Windows 10 1607
        err::InvalidFunction,    // Windows 10 1607 and Server 2016, long-term servicing included
        err::NotSupported,       // ReFS, exFAT and some network shares refuse the POSIX flags
    };
    const Status status = os.SetFileRenameInfoEx(file, path, file::RenameReplaceIfExists | file::RenamePosixSemantics);
    return std::ranges::find(kUnknownClass, status) != std::end(kUnknownClass)
               ? os.SetFileInformationByHandle(file, path, true)
               : status;
}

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

TFolderHold::~TFolderHold()
{
    for (auto level = levels_.rbegin(); level != levels_.rend(); ++level) os_->CloseHandle(*level);
}

TFolderHold::TFolderHold(TFolderHold&& other) noexcept : os_(other.os_), levels_(std::move(other.levels_))
{
    other.levels_.clear();
}

TFolderHold TResourceStream::SaveToFile(const std::string& path, std::size_t userLevels) const
{
    RequireFileName(os_, path);

    std::deque<std::string> levels;   // outermost first
    std::string base = ParentOf(path);
    for (std::size_t i = 0; i < userLevels && !base.empty(); ++i) {
        levels.push_front(base);
        base = ParentOf(base);
    }
    TrustedOwners owners(os_, base);
    TFolderHold hold(os_);   // every level stays held until the caller lets go
    for (const std::string& level : levels) {
        const bool own = &level == &levels.back();
        const HeldLevel held = HoldFolderLevel(os_, level, own ? &AdministratorsFolderDacl() : nullptr,
                                               &level == &levels.front() ? base : std::string(), owners);
        hold.Add(held.handle);
        // On the held folder alone, passed on to nothing it holds: a folder
        // that was there before (made by an older build, or by a user) may
        // hold a second name of any other file. What is in it that Pelvane
        // did not make keeps its DACL as it is; the icon comes as a new file,
        // which inherits the folder's entries as it is created. A folder that
        // has the DACL already keeps it.
        if (own && held.dacl != AdministratorsFolderDacl()) {
            const Status status = os_.SetKernelObjectSecurity(held.handle, AdministratorsFolderDacl());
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
    RemoveStaleFile(os_, temp, [&] {
        if (hold.Innermost() != 0) return FinalPathOf(os_, hold.Innermost(), temp);
        // No level of the user's: the folder is opened only to name it.
        const std::string folder = ParentOf(path);
        Handle raw = 0;
        const Status status = os_.CreateFile(folder, file::ReadAttributes, kShareAll, file::OpenExisting,
                                             file::FlagBackupSemantics, raw);
        if (status != err::Success) RaiseCreateError(os_, temp, status);
        const FileHandle opened(os_, raw);
        return FinalPathOf(os_, opened.Get(), temp);
    });
    Handle raw = 0;
    Status status = os_.CreateFile(temp, file::GenericRead | file::GenericWrite | file::Delete, 0, file::CreateNew,
                                   file::AttributeNormal | file::FlagOpenReparsePoint, raw);
    if (status != err::Success) RaiseCreateError(os_, temp, status);
    TemporaryFile out(os_, raw);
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
    status = ReplaceByHandle(os_, out.Get(), path);
    if (status != err::Success) RaiseCreateError(os_, path, status);
    status = out.KeepAndClose();
    if (status != err::Success) RaiseCreateError(os_, path, status);
    return hold;
}

}  // namespace pelvane
