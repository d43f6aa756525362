#pragma once
// A simulated Windows for host tests: registry with both views, a file system
// under a drive letter, module resources, shell, version, token, log-off and
// dialogs. Every operation can be made to fail with a chosen error code.
#include <deque>
#include <functional>
#include <map>
#include <memory>
#include <set>

#include "platform/Platform.h"

namespace pelvane::platform {

class SimOs final : public Os {
public:
    SimOs();

    // ---- fault injection: the next `times` calls of `operation` (its API name,
    // e.g. "RegSetValueEx") fail with `code`; times < 0 means every call. A
    // code of Success lets those calls pass, so that a later one can fail.
    void Fail(const std::string& operation, Status code, int times = -1);
    void ClearFailures() { failures_.clear(); }
    // The next call of `operation` raises std::bad_alloc, as a call whose own
    // allocation fails does.
    void Raise(const std::string& operation) { raises_.insert(operation); }
    // Called with the API name as each operation starts, before a failure is
    // injected: what another process does meanwhile.
    std::function<void(const std::string& operation)> during;

    // ---- registry. Paths are "HKLM\\..." or "HKCU\\..." as stored, after the
    // 32-bit view's redirection (HKLM\\Software\\Wow6432Node\\...).
    struct RegValue {
        std::string name;
        std::uint32_t type = 0;
        std::vector<std::uint8_t> data;
    };
    bool is32BitProcess = true;
    void AddKey(const std::string& path);
    void RemoveKey(const std::string& path);   // with its subkeys
    bool KeyExists(const std::string& path) const;
    void SetKeyReadOnly(const std::string& path, bool readOnly = true);    // opens for writing are refused
    void SetKeyUnopenable(const std::string& path, bool unopenable = true);
    void PutValue(const std::string& keyPath, const std::string& name, std::uint32_t type,
                  std::vector<std::uint8_t> data);
    void PutString(const std::string& keyPath, const std::string& name, const std::string& text);
    const RegValue* FindValue(const std::string& keyPath, const std::string& name) const;
    std::size_t OpenKeyCount() const { return openKeys_.size(); }
    // Every access mask passed to RegCreateKeyEx / RegOpenKeyEx, in order.
    std::vector<std::pair<std::string, std::uint32_t>> keyOpens;
    // The options each key was created with: a restart of the system drops
    // the volatile keys, with everything below them.
    std::uint32_t KeyOptions(const std::string& path) const;
    void RestartSystem();

    // ---- file system. Paths are Windows paths ("C:\\ProgramData\\...").
    // Names are entries; a link is an entry of its own that points at a path;
    // hard links are entries sharing one file. What the program creates is
    // owned by `tokenOwner`; what a test arranges, by Administrators unless
    // it says otherwise.
    void AddFolder(const std::string& path);
    void RemoveTree(const std::string& path);   // an entry and all below it; a link, not its target
    bool FolderExists(const std::string& path) const;
    void PutFile(const std::string& path, std::vector<std::uint8_t> bytes);
    const std::vector<std::uint8_t>* FileBytes(const std::string& path) const;   // through links
    void SetReadOnly(const std::string& path, bool readOnly = true);
    // As by another process that reads and writes it, sharing `share` (file::Share...).
    void HoldOpen(const std::string& path, bool held = true, std::uint32_t share = 0);
    // MoveFileExW by another process: refused while a handle on `from` with
    // data access (for a folder: listing it) does not share deletion.
    Status MoveAsUser(const std::string& from, const std::string& to);
    bool renameInfoExAvailable = true;   // false: a system before FileRenameInfoEx (Vista to 10 1511, Wine)
    void DenyFolder(const std::string& path);                   // nothing may be created inside it
    void AddLink(const std::string& path, const std::string& target);       // a symbolic link or junction
    void AddHardLink(const std::string& path, const std::string& existing);
    void SetOwner(const std::string& path, const std::string& owner);
    // The DACL given by CreateDirectory, SetSecurityInfo or
    // SetKernelObjectSecurity; nothing while inherited.
    std::optional<Dacl> DaclOf(const std::string& path) const;
    // The entries an unprotected DACL inherited: from the folder a file or
    // folder was created in, or passed on by SetSecurityInfo on a folder
    // above one of its names. A test sets them as another folder gave them.
    Dacl InheritedDaclOf(const std::string& path) const;
    void SetInheritedDacl(const std::string& path, Dacl dacl);
    std::vector<std::string> FilesIn(const std::string& folder) const;   // every entry but folders
    std::uint64_t freeBytes = UINT64_MAX;
    std::size_t OpenFileCount() const { return openFiles_.size(); }

    // ---- resources of the running module, and the module itself.
    void PutResource(const ResId& name, const ResId& type, std::vector<std::uint8_t> bytes);
    std::vector<std::string> resourceLookups;   // "TYPE/NAME" of every FindResource, upper case
    std::string moduleFileName = "C:\\Program Files\\Pelvane\\Pelvane.exe";

    // ---- shell
    bool mallocAvailable = true;
    std::string commonAppData = "C:\\ProgramData";
    struct ShellRequest {
        Handle owner;
        std::string verb, file;
        int show;
        bool byDesktopShell = false;   // DesktopShellExecute, which has no owner
        std::string parameters;
    };
    std::vector<ShellRequest> shellRequests;

    // ---- version resources, by file path
    void PutVersionResource(const std::string& path, std::vector<std::uint8_t> block);

    // ---- token and log-off
    std::uint32_t platformId = VerPlatformWin32Nt;
    std::uint64_t shutdownLuid = 0x13;
    std::vector<std::string> events;   // "OpenProcessToken 40", "Adjust ...", "ExitWindowsEx 16 0", ...
    std::vector<TokenPrivileges> adjustments;
    std::size_t OpenTokenCount() const { return tokens_.size(); }
    bool exitWindowsAccepted = true;
    std::string tokenOwner = sid::Administrators;   // TokenOwner of an elevated administrator
    std::function<void()> onExitWindowsEx;   // sees the system as the log-off request finds it

    // ---- dialogs
    struct MessageBoxCall {
        Handle owner;
        std::string text, caption;
        std::uint32_t flags;
    };
    std::vector<MessageBoxCall> messageBoxes;
    std::vector<DialogRequest> taskDialogs;
    std::vector<DialogRequest> messageWindows;
    bool taskDialogAvailable = true;
    std::deque<int> dialogAnswers;   // taken in turn; when none is left: IDOK, or the dialog's cancel answer
    Handle activeWindow = 0;

    // ---- GDI+: unusable when not installed or when "GdiplusStartup" is made
    // to fail; the first check decides for the whole run.
    bool gdiplusInstalled = true;
    int gdiplusChecks = 0;

    // ---- Os
    Status RegCreateKeyEx(Handle root, const std::string& subKey, std::uint32_t options, std::uint32_t access,
                          Handle& key) override;
    Status RegOpenKeyEx(Handle root, const std::string& subKey, std::uint32_t access, Handle& key) override;
    Status RegSetValueEx(Handle key, const std::string& name, std::uint32_t type,
                         std::span<const std::uint8_t> data) override;
    Status RegQueryValueEx(Handle key, const std::string& name, std::uint32_t* type, std::vector<std::uint8_t>* data,
                           std::uint32_t* size) override;
    Status RegDeleteValue(Handle key, const std::string& name) override;
    Status RegCloseKey(Handle key) override;
    std::uint32_t GetFileAttributes(const std::string& path) override;
    Status CreateDirectory(const std::string& path, const Dacl* dacl) override;
    Status CreateFile(const std::string& path, std::uint32_t access, std::uint32_t share, std::uint32_t disposition,
                      std::uint32_t flags, Handle& file) override;
    Status WriteFile(Handle file, std::span<const std::uint8_t> data, std::uint32_t& written) override;
    Status FlushFileBuffers(Handle file) override;
    Status GetFileInformationByHandle(Handle file, FileInformation& info) override;
    Status SetFileInformationByHandle(Handle file, const std::string& to, bool replaceIfExists) override;
    Status SetFileRenameInfoEx(Handle file, const std::string& to, std::uint32_t flags) override;
    Status SetFileDispositionInfo(Handle file, bool deleteFile) override;
    Status GetFinalPathNameByHandle(Handle file, std::string& path) override;
    Status CloseHandle(Handle handle) override;
    Status DeleteFile(const std::string& path) override;
    Status GetSecurityInfo(Handle object, std::string& owner, std::optional<Dacl>* dacl) override;
    Status SetSecurityInfo(Handle object, const Dacl& dacl) override;
    Status SetKernelObjectSecurity(Handle object, const Dacl& dacl) override;
    std::string GetFullPathName(const std::string& path) override;
    std::string SystemErrorMessage(Status code) override;
    std::optional<std::span<const std::uint8_t>> FindResource(const ResId& name, const ResId& type) override;
    std::string ModuleFileName() override { return moduleFileName; }
    bool SHGetMalloc() override;
    std::string CommonAppDataPath(Handle owner) override;
    void ShellExecute(Handle owner, const std::string& verb, const std::string& file, int show) override;
    std::uint32_t GetFileVersionInfoSize(const std::string& path) override;
    bool GetFileVersionInfo(const std::string& path, std::vector<std::uint8_t>& buffer) override;
    bool VerQueryRoot(std::span<const std::uint8_t> buffer, FixedFileInfo& info) override;
    std::uint32_t PlatformId() override { return platformId; }
    bool OpenProcessToken(std::uint32_t desiredAccess, Handle& token) override;
    Status GetTokenInformation(Handle token, std::string& owner) override;
    bool LookupPrivilegeValue(const std::string& name, std::uint64_t& luid) override;
    bool AdjustTokenPrivileges(Handle token, bool disableAll, const TokenPrivileges& newState,
                               std::uint32_t bufferLength, TokenPrivileges& previous,
                               std::uint32_t& returnLength) override;
    bool ExitWindowsEx(std::uint32_t flags, std::uint32_t reason) override;
    int MessageBox(Handle owner, const std::string& text, const std::string& caption, std::uint32_t flags) override;
    std::optional<int> TaskDialogIndirect(const DialogRequest& request) override;
    int MessageWindow(const DialogRequest& request) override;
    Handle GetActiveWindow() override { return activeWindow; }
    std::string CharLowerBuff(const std::string& text) override;
    bool GdiplusCheck() override;

    // ---- whose desktop it is. "HKU\\<SID>\\..." is HKEY_USERS, a tree of
    // its own here (HKCU is not one of its hives). A registry link is a key
    // whose SymbolicLinkValue names its target; opens and creates follow it.
    void AddKeyLink(const std::string& path, const std::string& target);
    std::string processUser = "S-1-5-21-1004336348-1177238915-682003330-500";
    std::optional<std::string> shellWindowUser = processUser;   // nothing: no shell window
    std::string systemDirectory = "C:\\Windows\\System32";
    // The steps of DesktopShellExecute, in order: each can be made to fail.
    static const std::vector<std::string> kDesktopShellSteps;
    Status RegOpenLinkKey(Handle root, const std::string& subKey, std::uint32_t access, Handle& key) override;
    Status ProcessUser(std::string& user) override;
    std::optional<Status> ShellWindowUser(std::string& user) override;
    Status DesktopShellExecute(const std::string& file, const std::string& parameters, const std::string& verb,
                               int show) override;
    std::string SystemDirectory() override { return systemDirectory; }

private:
    struct Key {
        std::string path;   // as first spelled
        std::vector<RegValue> values;
        bool readOnly = false;
        bool unopenable = false;
        std::string linkTarget;   // canonical; a registry link when not empty
        std::uint32_t options = regoption::NonVolatile;
    };
    struct OpenKeyInfo {
        std::string path;   // canonical (upper case)
        std::uint32_t access;
    };
    struct Node {
        enum class Kind { File, Folder, Link } kind = Kind::File;
        std::vector<std::uint8_t> bytes;
        bool readOnly = false;
        bool heldOpen = false;
        std::uint32_t heldShare = 0;
        bool denied = false;      // a folder nothing may be created in
        std::string target;       // a link's target
        bool folderLink = false;  // a link made to a folder
        std::string owner = sid::Administrators;
        std::optional<Dacl> dacl;   // protected
        Dacl inherited;             // while not protected
    };
    struct Entry {
        std::string path;   // as spelled
        std::shared_ptr<Node> node;
    };
    struct OpenFile {
        std::shared_ptr<Node> node;
        std::string path;   // canonical, of the entry it was opened by
        std::uint32_t access;
        std::uint32_t share = 0;
        bool deletePending = false;
    };

    std::optional<Status> Injected(const std::string& operation);
    int NextAnswer(int whenNone);   // the next scripted dialog answer
    Handle NewHandle() { return nextHandle_ += 4; }
    std::optional<std::string> KeyPathOf(Handle root, const std::string& subKey, std::uint32_t access) const;
    // The key a canonical path reaches, every registry link on the way
    // followed (the last one only when `followLast`); nothing for a loop.
    std::optional<std::string> FollowKeyLinks(const std::string& canonical, bool followLast) const;
    Status OpenKey(Handle root, const std::string& subKey, std::uint32_t access, bool followLast, Handle& key);
    Key* FindKey(const std::string& canonical);
    OpenKeyInfo* OpenedKey(Handle key);
    std::uint64_t UsedBytes() const;
    // The canonical path a name reaches, every link on the way followed (the
    // last one only when `followLast`); nothing for a loop.
    std::optional<std::string> Resolve(const std::string& path, bool followLast) const;
    const Entry* Find(const std::string& path, bool followLast) const;
    Entry& Arranged(const std::string& path);   // an existing entry, for the arranging calls
    std::shared_ptr<Node> NewNode(Node::Kind kind, const std::string& owner);
    std::uint32_t AttributesOf(const Node& node) const;
    std::uint32_t LinksTo(const Node& node) const;
    bool IsOpen(const Node& node) const;
    // Whether the handles open on `node` (but `except`) refuse an open with `access` and `share`.
    bool ShareConflict(const Node& node, std::uint32_t access, std::uint32_t share, Handle except = 0) const;
    std::string SpelledPath(const std::string& canonical) const;
    Status Rename(Handle handle, const std::string& to, bool replaceIfExists, bool posixSemantics);
    // What a new file or folder inherits from the folder `parent`.
    static Dacl InheritedFrom(const Node& parent, bool folder);
    // Each unprotected entry below `folder` inherits anew, outermost first.
    void PassOnInheritableEntries(const std::string& folder);
    Status SetDaclOf(Handle handle, const Dacl& dacl, bool passOn);

    std::map<std::string, std::deque<std::pair<Status, int>>> failures_;
    std::set<std::string> raises_;
    std::map<std::string, Key> keys_;                 // by canonical path
    std::map<Handle, OpenKeyInfo> openKeys_;
    std::map<std::string, Entry> entries_;            // by canonical path
    std::map<Handle, OpenFile> openFiles_;
    std::map<std::string, std::vector<std::uint8_t>> resources_;   // "TYPE/NAME", upper case
    std::set<Handle> tokens_;
    std::map<std::string, std::vector<std::uint8_t>> versionResources_;   // by canonical path
    Handle nextHandle_ = 0x1000;
    std::optional<bool> gdiplusStarted_;   // decided by the first check, as the library stays loaded
    bool inDuring_ = false;
};

}  // namespace pelvane::platform
