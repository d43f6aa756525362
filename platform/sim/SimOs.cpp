#include "platform/sim/SimOs.h"

#include <algorithm>
#include <new>

#include "platform/Text.h"
#include "version/VersionBlock.h"

namespace pelvane::platform {

namespace {

std::string Canonical(std::string path)
{
    std::replace(path.begin(), path.end(), '/', '\\');
    while (!path.empty() && path.back() == '\\') path.pop_back();
    return AsciiUpper(path);
}

std::string ParentOf(const std::string& path)
{
    const auto cut = path.find_last_of('\\');
    return cut == std::string::npos ? std::string() : path.substr(0, cut);
}

// The share mode an access needs of the other handles on a file: only data
// access and deletion take part (GENERIC_ALL 0x10000000, GENERIC_EXECUTE
// 0x20000000, FILE_EXECUTE 0x20, FILE_WRITE_DATA 0x2, FILE_APPEND_DATA 0x4).
std::uint32_t SharesNeeded(std::uint32_t access)
{
    const bool all = (access & 0x10000000u) != 0;
    std::uint32_t needed = 0;
    if (all || (access & (file::GenericRead | 0x20000000u | file::ListDirectory | 0x20)) != 0) needed |= file::ShareRead;
    if (all || (access & (file::GenericWrite | 0x2 | 0x4)) != 0) needed |= file::ShareWrite;
    if (all || (access & file::Delete) != 0) needed |= file::ShareDelete;
    return needed;
}

constexpr std::uint32_t kShareAll = file::ShareRead | file::ShareWrite | file::ShareDelete;

bool WantsWrite(std::uint32_t access)
{
    // KEY_SET_VALUE, KEY_CREATE_SUB_KEY, DELETE, WRITE_DAC, WRITE_OWNER
    return (access & (0x0002 | 0x0004 | 0x00010000 | 0x00040000 | 0x00080000)) != 0;
}

std::string ResourceKey(const ResId& name, const ResId& type)
{
    auto text = [](const ResId& id) {
        if (const auto* number = std::get_if<std::uint16_t>(&id)) return "#" + std::to_string(*number);
        return AsciiUpper(std::get<std::string>(id));
    };
    return text(type) + "/" + text(name);
}

}  // namespace

SimOs::SimOs()
{
    AddFolder("C:\\");
    AddFolder(commonAppData);
    AddKey("HKCU\\Software\\Microsoft\\Windows\\CurrentVersion\\RunOnce");
    AddKey("HKLM\\Software\\Microsoft\\Windows\\CurrentVersion\\Explorer");
}

void SimOs::Fail(const std::string& operation, Status code, int times)
{
    failures_[operation].push_back({code, times});
}

std::optional<Status> SimOs::Injected(const std::string& operation)
{
    if (during && !inDuring_) {
        inDuring_ = true;
        during(operation);
        inDuring_ = false;
    }
    if (raises_.erase(operation) != 0) throw std::bad_alloc();
    auto it = failures_.find(operation);
    if (it == failures_.end() || it->second.empty()) return std::nullopt;
    auto& [code, times] = it->second.front();
    const Status result = code;
    if (times > 0 && --times == 0) it->second.pop_front();
    if (result == err::Success) return std::nullopt;
    return result;
}

// ---------------------------------------------------------------- registry

void SimOs::AddKey(const std::string& path)
{
    std::string partial;
    std::size_t start = 0;
    while (start <= path.size()) {
        auto end = path.find('\\', start);
        if (end == std::string::npos) end = path.size();
        partial = path.substr(0, end);
        keys_.try_emplace(Canonical(partial), Key{partial, {}, false, false, {}});
        start = end + 1;
    }
}

void SimOs::RemoveKey(const std::string& path)
{
    const std::string canonical = Canonical(path);
    std::erase_if(keys_, [&](const auto& entry) {
        return entry.first == canonical || entry.first.starts_with(canonical + "\\");
    });
}

bool SimOs::KeyExists(const std::string& path) const { return keys_.contains(Canonical(path)); }

std::uint32_t SimOs::KeyOptions(const std::string& path) const
{
    const auto it = keys_.find(Canonical(path));
    return it == keys_.end() ? regoption::NonVolatile : it->second.options;
}

void SimOs::RestartSystem()
{
    std::vector<std::string> gone;
    for (const auto& [canonical, key] : keys_) {
        if (key.options & regoption::Volatile) gone.push_back(key.path);
    }
    for (const std::string& path : gone) RemoveKey(path);
    openKeys_.clear();
}

void SimOs::SetKeyReadOnly(const std::string& path, bool readOnly)
{
    AddKey(path);
    keys_[Canonical(path)].readOnly = readOnly;
}

void SimOs::SetKeyUnopenable(const std::string& path, bool unopenable)
{
    AddKey(path);
    keys_[Canonical(path)].unopenable = unopenable;
}

void SimOs::PutValue(const std::string& keyPath, const std::string& name, std::uint32_t type,
                     std::vector<std::uint8_t> data)
{
    AddKey(keyPath);
    auto& values = keys_[Canonical(keyPath)].values;
    auto it = std::find_if(values.begin(), values.end(), [&](const RegValue& v) { return SameTextAscii(v.name, name); });
    if (it != values.end()) {
        it->type = type;
        it->data = std::move(data);
    } else {
        values.push_back({name, type, std::move(data)});
    }
}

void SimOs::PutString(const std::string& keyPath, const std::string& name, const std::string& text)
{
    std::vector<std::uint8_t> bytes;
    for (char16_t unit : Utf16(text) + u'\0') {
        bytes.push_back(static_cast<std::uint8_t>(unit & 0xFF));
        bytes.push_back(static_cast<std::uint8_t>(unit >> 8));
    }
    PutValue(keyPath, name, regtype::Sz, std::move(bytes));
}

const SimOs::RegValue* SimOs::FindValue(const std::string& keyPath, const std::string& name) const
{
    auto key = keys_.find(Canonical(keyPath));
    if (key == keys_.end()) return nullptr;
    for (const auto& value : key->second.values) {
        if (SameTextAscii(value.name, name)) return &value;
    }
    return nullptr;
}

std::optional<std::string> SimOs::KeyPathOf(Handle root, const std::string& subKey, std::uint32_t access) const
{
    std::string base;
    if (root == hkey::CurrentUser) {
        base = "HKCU";
    } else if (root == hkey::LocalMachine) {
        base = "HKLM";
    } else if (root == hkey::Users) {
        base = "HKU";
    } else if (auto it = openKeys_.find(root); it != openKeys_.end()) {
        base = it->second.path;
    } else {
        return std::nullopt;
    }
    std::string path = subKey.empty() ? base : base + "\\" + subKey;
    std::string canonical = Canonical(path);
    // A 32-bit process sees HKLM\Software through Wow6432Node unless it asks
    // for the 64-bit view.
    const bool toWow = (is32BitProcess && (access & access::Wow64_64Key) == 0) || (access & access::Wow64_32Key) != 0;
    const std::string software = "HKLM\\SOFTWARE";
    if (toWow && (canonical == software || canonical.starts_with(software + "\\")) &&
        !canonical.starts_with(software + "\\WOW6432NODE")) {
        canonical.insert(software.size(), "\\WOW6432NODE");
    }
    return canonical;
}

SimOs::Key* SimOs::FindKey(const std::string& canonical)
{
    auto it = keys_.find(canonical);
    return it == keys_.end() ? nullptr : &it->second;
}

SimOs::OpenKeyInfo* SimOs::OpenedKey(Handle key)
{
    auto it = openKeys_.find(key);
    return it == openKeys_.end() ? nullptr : &it->second;
}

std::optional<std::string> SimOs::FollowKeyLinks(const std::string& canonical, bool followLast) const
{
    std::string path = canonical;
    for (int hop = 0; hop < 32; ++hop) {
        bool followed = false;
        // Each level from the root down: the first link met is replaced by its target.
        for (std::size_t cut = path.find('\\'); cut != std::string::npos && !followed;) {
            const std::size_t next = path.find('\\', cut + 1);
            const bool last = next == std::string::npos;
            auto it = keys_.find(path.substr(0, next));
            if (it == keys_.end()) return path;
            if (!it->second.linkTarget.empty() && (!last || followLast)) {
                path = it->second.linkTarget + (last ? std::string() : path.substr(next));
                followed = true;
            }
            cut = next;
        }
        if (!followed) return path;
    }
    return std::nullopt;
}

void SimOs::AddKeyLink(const std::string& path, const std::string& target)
{
    AddKey(path);
    Key& link = keys_[Canonical(path)];
    link.linkTarget = Canonical(target);
    // The value as REG_LINK holds it: the target's native path, without a NUL.
    std::string native = link.linkTarget;
    for (const auto& [from, to] : {std::pair<std::string, std::string>{"HKLM", "\\REGISTRY\\MACHINE"},
                                   {"HKU", "\\REGISTRY\\USER"}}) {
        if (native.rfind(from + "\\", 0) == 0) native = to + native.substr(from.size());
    }
    std::vector<std::uint8_t> bytes;
    for (char16_t unit : Utf16(native)) {
        bytes.push_back(static_cast<std::uint8_t>(unit & 0xFF));
        bytes.push_back(static_cast<std::uint8_t>(unit >> 8));
    }
    link.values = {{"SymbolicLinkValue", 6 /* REG_LINK */, std::move(bytes)}};
}

Status SimOs::RegCreateKeyEx(Handle root, const std::string& subKey, std::uint32_t options, std::uint32_t access,
                             Handle& key)
{
    keyOpens.push_back({subKey, access});
    key = 0;
    if (auto injected = Injected("RegCreateKeyEx")) return *injected;
    const auto named = KeyPathOf(root, subKey, access);
    if (!named) return err::InvalidHandle;
    const auto path = FollowKeyLinks(*named, true);
    if (!path) return err::FileNotFound;
    if (Key* existing = FindKey(*path)) {
        if (existing->unopenable || (existing->readOnly && WantsWrite(access))) return err::AccessDenied;
    } else {
        // The nearest existing ancestor must let subkeys be created.
        std::string parent = ParentOf(*path);
        while (!parent.empty() && !FindKey(parent)) parent = ParentOf(parent);
        const Key* ancestor = FindKey(parent);
        if (ancestor && (ancestor->readOnly || ancestor->unopenable)) return err::AccessDenied;
        if (ancestor && (ancestor->options & regoption::Volatile) && !(options & regoption::Volatile)) {
            return err::ChildMustBeVolatile;
        }
        std::string spelled = *path;
        AddKey(spelled);
        // Every level made here takes the options: an existing key keeps its own.
        for (std::string level = *path; level != parent; level = ParentOf(level)) FindKey(level)->options = options;
    }
    key = NewHandle();
    openKeys_[key] = {*path, access};
    return err::Success;
}

Status SimOs::RegOpenKeyEx(Handle root, const std::string& subKey, std::uint32_t access, Handle& key)
{
    return OpenKey(root, subKey, access, true, key);
}

Status SimOs::RegOpenLinkKey(Handle root, const std::string& subKey, std::uint32_t access, Handle& key)
{
    return OpenKey(root, subKey, access, false, key);
}

Status SimOs::OpenKey(Handle root, const std::string& subKey, std::uint32_t access, bool followLast, Handle& key)
{
    keyOpens.push_back({subKey, access});
    key = 0;
    if (auto injected = Injected("RegOpenKeyEx")) return *injected;
    const auto named = KeyPathOf(root, subKey, access);
    if (!named) return err::InvalidHandle;
    const auto path = FollowKeyLinks(*named, followLast);
    if (!path) return err::FileNotFound;
    Key* existing = FindKey(*path);
    if (!existing) return err::FileNotFound;
    if (existing->unopenable || (existing->readOnly && WantsWrite(access))) return err::AccessDenied;
    key = NewHandle();
    openKeys_[key] = {*path, access};
    return err::Success;
}

Status SimOs::RegSetValueEx(Handle key, const std::string& name, std::uint32_t type,
                            std::span<const std::uint8_t> data)
{
    if (auto injected = Injected("RegSetValueEx")) return *injected;
    OpenKeyInfo* opened = OpenedKey(key);
    if (!opened) return err::InvalidHandle;
    if ((opened->access & access::KeySetValue) == 0) return err::AccessDenied;
    Key* target = FindKey(opened->path);
    if (!target) return err::InvalidHandle;   // deleted meanwhile
    PutValue(target->path, name, type, {data.begin(), data.end()});
    return err::Success;
}

Status SimOs::RegQueryValueEx(Handle key, const std::string& name, std::uint32_t* type,
                              std::vector<std::uint8_t>* data, std::uint32_t* size)
{
    if (auto injected = Injected("RegQueryValueEx")) return *injected;
    OpenKeyInfo* opened = OpenedKey(key);
    if (!opened) return err::InvalidHandle;
    Key* target = FindKey(opened->path);
    if (!target) return err::InvalidHandle;
    const RegValue* value = FindValue(target->path, name);
    if (!value) return err::FileNotFound;
    if (type) *type = value->type;
    if (size) *size = static_cast<std::uint32_t>(value->data.size());
    if (!data) return err::Success;
    if (data->size() < value->data.size()) {
        data->clear();
        return err::MoreData;
    }
    *data = value->data;
    return err::Success;
}

Status SimOs::RegDeleteValue(Handle key, const std::string& name)
{
    if (auto injected = Injected("RegDeleteValue")) return *injected;
    OpenKeyInfo* opened = OpenedKey(key);
    if (!opened) return err::InvalidHandle;
    if ((opened->access & access::KeySetValue) == 0) return err::AccessDenied;
    Key* target = FindKey(opened->path);
    if (!target) return err::InvalidHandle;
    auto& values = target->values;
    auto it = std::find_if(values.begin(), values.end(), [&](const RegValue& v) { return SameTextAscii(v.name, name); });
    if (it == values.end()) return err::FileNotFound;
    values.erase(it);
    return err::Success;
}

Status SimOs::RegCloseKey(Handle key)
{
    return openKeys_.erase(key) ? err::Success : err::InvalidHandle;
}

// ---------------------------------------------------------------- files

std::shared_ptr<SimOs::Node> SimOs::NewNode(Node::Kind kind, const std::string& owner)
{
    auto node = std::make_shared<Node>();
    node->kind = kind;
    node->owner = owner;
    return node;
}

std::optional<std::string> SimOs::Resolve(const std::string& path, bool followLast) const
{
    std::string canonical = Canonical(path);
    for (int hops = 0; hops < 32; ++hops) {
        bool followed = false;
        for (std::size_t end = canonical.find('\\');; end = canonical.find('\\', end + 1)) {
            const bool last = end == std::string::npos;
            const auto it = entries_.find(canonical.substr(0, end));
            if (it != entries_.end() && it->second.node->kind == Node::Kind::Link && (!last || followLast)) {
                canonical = Canonical(it->second.node->target) + (last ? "" : canonical.substr(end));
                followed = true;
                break;
            }
            if (last) break;
        }
        if (!followed) return canonical;
    }
    return std::nullopt;
}

const SimOs::Entry* SimOs::Find(const std::string& path, bool followLast) const
{
    const auto canonical = Resolve(path, followLast);
    if (!canonical) return nullptr;
    const auto it = entries_.find(*canonical);
    return it == entries_.end() ? nullptr : &it->second;
}

SimOs::Entry& SimOs::Arranged(const std::string& path) { return entries_.at(*Resolve(path, false)); }

std::uint32_t SimOs::AttributesOf(const Node& node) const
{
    switch (node.kind) {
    case Node::Kind::Folder: return file::AttributeDirectory;
    case Node::Kind::Link: return file::AttributeReparsePoint | (node.folderLink ? file::AttributeDirectory : 0);
    case Node::Kind::File: break;
    }
    return node.readOnly ? file::AttributeReadOnly : file::AttributeNormal;
}

std::uint32_t SimOs::LinksTo(const Node& node) const
{
    return static_cast<std::uint32_t>(
        std::count_if(entries_.begin(), entries_.end(), [&](const auto& entry) { return entry.second.node.get() == &node; }));
}

bool SimOs::ShareConflict(const Node& node, std::uint32_t access, std::uint32_t share, Handle except) const
{
    const std::uint32_t needed = SharesNeeded(access);
    if (needed == 0) return false;
    const std::uint32_t readWrite = file::ShareRead | file::ShareWrite;
    if (node.heldOpen && ((needed & ~node.heldShare) != 0 || (readWrite & ~share) != 0)) return true;
    return std::any_of(openFiles_.begin(), openFiles_.end(), [&](const auto& open) {
        if (open.first == except || open.second.node.get() != &node) return false;
        const std::uint32_t held = SharesNeeded(open.second.access);
        return held != 0 && ((needed & ~open.second.share) != 0 || (held & ~share) != 0);
    });
}

std::string SimOs::SpelledPath(const std::string& canonical) const
{
    std::string spelled;
    for (std::size_t end = canonical.find('\\');; end = canonical.find('\\', end + 1)) {
        const auto it = entries_.find(canonical.substr(0, end));
        const std::string& name = it != entries_.end() ? it->second.path : canonical;
        const auto cut = name.find_last_of('\\');
        const std::string leaf = cut == std::string::npos ? name : name.substr(cut + 1);
        spelled += (spelled.empty() ? "" : "\\") + leaf;
        if (end == std::string::npos) return spelled;
    }
}

bool SimOs::IsOpen(const Node& node) const
{
    return node.heldOpen ||
           std::any_of(openFiles_.begin(), openFiles_.end(), [&](const auto& open) { return open.second.node.get() == &node; });
}

void SimOs::AddFolder(const std::string& path)
{
    std::string spelled = path;
    while (!spelled.empty() && spelled.back() == '\\') spelled.pop_back();
    for (; !spelled.empty(); spelled = ParentOf(spelled)) {
        entries_.try_emplace(*Resolve(spelled, false), Entry{spelled, NewNode(Node::Kind::Folder, sid::Administrators)});
    }
}

void SimOs::RemoveTree(const std::string& path)
{
    const auto canonical = Resolve(path, false);
    if (!canonical) return;
    std::erase_if(entries_, [&](const auto& entry) {
        return entry.first == *canonical || entry.first.starts_with(*canonical + "\\");
    });
}

bool SimOs::FolderExists(const std::string& path) const
{
    const Entry* entry = Find(path, true);
    return entry && entry->node->kind == Node::Kind::Folder;
}

void SimOs::PutFile(const std::string& path, std::vector<std::uint8_t> bytes)
{
    AddFolder(ParentOf(path));
    auto node = NewNode(Node::Kind::File, sid::Administrators);
    node->bytes = std::move(bytes);
    entries_[*Resolve(path, false)] = Entry{path, node};
}

const std::vector<std::uint8_t>* SimOs::FileBytes(const std::string& path) const
{
    const Entry* entry = Find(path, true);
    return entry && entry->node->kind == Node::Kind::File ? &entry->node->bytes : nullptr;
}

void SimOs::SetReadOnly(const std::string& path, bool readOnly) { Arranged(path).node->readOnly = readOnly; }

void SimOs::HoldOpen(const std::string& path, bool held, std::uint32_t share)
{
    Node& node = *Arranged(path).node;
    node.heldOpen = held;
    node.heldShare = share;
}

Status SimOs::MoveAsUser(const std::string& from, const std::string& to)
{
    const auto source = Resolve(from, false);
    const auto target = Resolve(to, false);
    if (!source || !target) return err::CantResolveFileName;
    const auto it = entries_.find(*source);
    if (it == entries_.end()) return err::FileNotFound;
    if (ShareConflict(*it->second.node, file::Delete, kShareAll)) return err::SharingViolation;
    if (entries_.contains(*target)) return err::AlreadyExists;
    if (!entries_.contains(ParentOf(*target))) return err::PathNotFound;
    // The entry and everything below it, and the handles opened through them.
    std::map<std::string, Entry> moved;
    for (auto entry = entries_.begin(); entry != entries_.end();) {
        if (entry->first == *source || entry->first.starts_with(*source + "\\")) {
            Entry e = std::move(entry->second);
            const std::string rest = entry->first.substr(source->size());
            e.path = to + (rest.size() <= e.path.size() ? e.path.substr(e.path.size() - rest.size()) : rest);
            moved[*target + rest] = std::move(e);
            entry = entries_.erase(entry);
        } else {
            ++entry;
        }
    }
    entries_.merge(moved);
    for (auto& [handle, open] : openFiles_) {
        if (open.path == *source || open.path.starts_with(*source + "\\")) {
            open.path = *target + open.path.substr(source->size());
        }
    }
    return err::Success;
}

void SimOs::DenyFolder(const std::string& path) { Arranged(path).node->denied = true; }

void SimOs::AddLink(const std::string& path, const std::string& target)
{
    AddFolder(ParentOf(path));
    auto node = NewNode(Node::Kind::Link, sid::Administrators);
    node->target = target;
    node->folderLink = FolderExists(target);
    entries_[*Resolve(path, false)] = Entry{path, node};
}

void SimOs::AddHardLink(const std::string& path, const std::string& existing)
{
    AddFolder(ParentOf(path));
    entries_[*Resolve(path, false)] = Entry{path, Arranged(existing).node};
}

void SimOs::SetOwner(const std::string& path, const std::string& owner) { Arranged(path).node->owner = owner; }

std::optional<Dacl> SimOs::DaclOf(const std::string& path) const
{
    const Entry* entry = Find(path, false);
    return entry ? entry->node->dacl : std::nullopt;
}

Dacl SimOs::InheritedDaclOf(const std::string& path) const
{
    const Entry* entry = Find(path, false);
    return entry ? entry->node->inherited : Dacl();
}

void SimOs::SetInheritedDacl(const std::string& path, Dacl dacl) { Arranged(path).node->inherited = std::move(dacl); }

Dacl SimOs::InheritedFrom(const Node& parent, bool folder)
{
    // A file takes the entries meant for objects, a folder those meant for
    // containers, and keeps them inheritable for what it will hold.
    Dacl inherited;
    for (const Ace& entry : parent.dacl ? *parent.dacl : parent.inherited) {
        if ((entry.flags & (folder ? ace::ContainerInherit : ace::ObjectInherit)) == 0) continue;
        const std::uint32_t kept = folder ? entry.flags & (ace::ObjectInherit | ace::ContainerInherit) : 0;
        inherited.push_back({entry.sid, entry.mask, kept | ace::Inherited});
    }
    return inherited;
}

void SimOs::PassOnInheritableEntries(const std::string& folder)
{
    // In key order a folder comes before all below it. Every name below it
    // counts, so a file with a second name elsewhere changes there too.
    for (auto& [key, entry] : entries_) {
        if (!key.starts_with(folder + "\\") || entry.node->dacl) continue;
        const auto parent = entries_.find(ParentOf(key));
        if (parent != entries_.end()) {
            entry.node->inherited = InheritedFrom(*parent->second.node, entry.node->kind == Node::Kind::Folder);
        }
    }
}

std::vector<std::string> SimOs::FilesIn(const std::string& folder) const
{
    std::vector<std::string> names;
    const auto canonical = Resolve(folder, true);
    for (const auto& [key, entry] : entries_) {
        if (canonical && ParentOf(key) == *canonical && entry.node->kind != Node::Kind::Folder) {
            names.push_back(entry.path.substr(entry.path.find_last_of('\\') + 1));
        }
    }
    return names;
}

std::uint64_t SimOs::UsedBytes() const
{
    std::set<const Node*> counted;
    std::uint64_t used = 0;
    for (const auto& [key, entry] : entries_) {
        if (counted.insert(entry.node.get()).second) used += entry.node->bytes.size();
    }
    return used;
}

std::uint32_t SimOs::GetFileAttributes(const std::string& path)
{
    const Entry* entry = Find(path, false);   // a link's own attributes
    return entry ? AttributesOf(*entry->node) : file::InvalidAttributes;
}

Status SimOs::CreateDirectory(const std::string& path, const Dacl* dacl)
{
    if (auto injected = Injected("CreateDirectory")) return *injected;
    const auto canonical = Resolve(path, false);
    if (!canonical) return err::CantResolveFileName;
    if (entries_.contains(*canonical)) return err::AlreadyExists;
    const auto parent = entries_.find(ParentOf(*canonical));
    if (parent == entries_.end() || parent->second.node->kind != Node::Kind::Folder) return err::PathNotFound;
    if (parent->second.node->denied) return err::AccessDenied;
    auto node = NewNode(Node::Kind::Folder, tokenOwner);
    if (dacl) node->dacl = *dacl;
    else node->inherited = InheritedFrom(*parent->second.node, true);
    entries_[*canonical] = Entry{path, node};
    return err::Success;
}

Status SimOs::CreateFile(const std::string& path, std::uint32_t access, std::uint32_t share, std::uint32_t disposition,
                         std::uint32_t flags, Handle& handle)
{
    handle = 0;
    if (auto injected = Injected("CreateFile")) return *injected;
    if (path.empty()) return err::PathNotFound;
    const auto canonical = Resolve(path, (flags & file::FlagOpenReparsePoint) == 0);
    if (!canonical) return err::CantResolveFileName;
    const auto parent = entries_.find(ParentOf(*canonical));
    if (parent == entries_.end() || parent->second.node->kind != Node::Kind::Folder) return err::PathNotFound;
    std::shared_ptr<Node> node;
    if (auto it = entries_.find(*canonical); it != entries_.end()) {
        node = it->second.node;
        if (disposition == file::CreateNew) return err::FileExists;
        if (node->kind == Node::Kind::Folder && (flags & file::FlagBackupSemantics) == 0) return err::AccessDenied;
        if (ShareConflict(*node, access, share)) return err::SharingViolation;
        const bool writes = (access & (file::GenericWrite | file::Delete | file::WriteDac)) != 0;
        if (node->readOnly && writes) return err::AccessDenied;
        if (disposition == file::CreateAlways) {
            if (node->kind != Node::Kind::File) return err::AccessDenied;
            node->bytes.clear();   // every hard link of the file sees it
        } else if (disposition != file::OpenExisting) {
            return err::InvalidParameter;
        }
    } else {
        if (disposition == file::OpenExisting) return err::FileNotFound;
        if (parent->second.node->denied) return err::AccessDenied;
        if (disposition != file::CreateAlways && disposition != file::CreateNew) return err::InvalidParameter;
        node = NewNode(Node::Kind::File, tokenOwner);
        node->inherited = InheritedFrom(*parent->second.node, false);
        entries_[*canonical] = Entry{path, node};
    }
    handle = NewHandle();
    openFiles_[handle] = {node, *canonical, access, share};
    return err::Success;
}

Status SimOs::WriteFile(Handle handle, std::span<const std::uint8_t> data, std::uint32_t& written)
{
    written = 0;
    if (auto injected = Injected("WriteFile")) return *injected;
    auto open = openFiles_.find(handle);
    if (open == openFiles_.end() || open->second.node->kind != Node::Kind::File) return err::InvalidHandle;
    if ((open->second.access & file::GenericWrite) == 0) return err::AccessDenied;
    const std::uint64_t used = UsedBytes();
    const std::uint64_t room = freeBytes > used ? freeBytes - used : 0;
    const auto count = static_cast<std::size_t>(std::min<std::uint64_t>(room, data.size()));
    auto& bytes = open->second.node->bytes;
    bytes.insert(bytes.end(), data.begin(), data.begin() + static_cast<std::ptrdiff_t>(count));
    written = static_cast<std::uint32_t>(count);
    return count < data.size() ? err::DiskFull : err::Success;
}

Status SimOs::FlushFileBuffers(Handle handle)
{
    if (auto injected = Injected("FlushFileBuffers")) return *injected;
    return openFiles_.contains(handle) ? err::Success : err::InvalidHandle;
}

Status SimOs::GetFileInformationByHandle(Handle handle, FileInformation& info)
{
    if (auto injected = Injected("GetFileInformationByHandle")) return *injected;
    auto open = openFiles_.find(handle);
    if (open == openFiles_.end()) return err::InvalidHandle;
    info = {AttributesOf(*open->second.node), LinksTo(*open->second.node)};
    return err::Success;
}

Status SimOs::SetFileInformationByHandle(Handle handle, const std::string& to, bool replaceIfExists)
{
    if (auto injected = Injected("SetFileInformationByHandle")) return *injected;
    return Rename(handle, to, replaceIfExists, false);
}

Status SimOs::SetFileRenameInfoEx(Handle handle, const std::string& to, std::uint32_t flags)
{
    if (auto injected = Injected("SetFileRenameInfoEx")) return *injected;
    if (!renameInfoExAvailable || (flags & ~(file::RenameReplaceIfExists | file::RenamePosixSemantics)) != 0) {
        return err::InvalidParameter;
    }
    return Rename(handle, to, (flags & file::RenameReplaceIfExists) != 0, (flags & file::RenamePosixSemantics) != 0);
}

Status SimOs::Rename(Handle handle, const std::string& to, bool replaceIfExists, bool posixSemantics)
{
    auto open = openFiles_.find(handle);
    if (open == openFiles_.end()) return err::InvalidHandle;
    if ((open->second.access & file::Delete) == 0) return err::AccessDenied;
    const auto target = Resolve(to, false);   // a link there is replaced, not followed
    if (!target) return err::CantResolveFileName;
    const auto parent = entries_.find(ParentOf(*target));
    if (parent == entries_.end() || parent->second.node->kind != Node::Kind::Folder) return err::PathNotFound;
    if (auto existing = entries_.find(*target); existing != entries_.end() && *target != open->second.path) {
        if (!replaceIfExists) return err::AlreadyExists;
        const Node& replaced = *existing->second.node;
        if (replaced.kind == Node::Kind::Folder || replaced.readOnly) return err::AccessDenied;
        // A target open elsewhere is replaced only with POSIX semantics, and
        // only when every handle on it shares deletion.
        const bool refused = posixSemantics ? ShareConflict(replaced, file::Delete, kShareAll, handle) : IsOpen(replaced);
        if (refused) return err::AccessDenied;
    }
    auto source = entries_.find(open->second.path);
    if (source == entries_.end() || source->second.node != open->second.node) return err::FileNotFound;
    Entry moved = std::move(source->second);
    entries_.erase(source);
    moved.path = to;
    entries_[*target] = std::move(moved);
    open->second.path = *target;
    return err::Success;
}

Status SimOs::SetFileDispositionInfo(Handle handle, bool deleteFile)
{
    if (auto injected = Injected("SetFileDispositionInfo")) return *injected;
    auto open = openFiles_.find(handle);
    if (open == openFiles_.end()) return err::InvalidHandle;
    if ((open->second.access & file::Delete) == 0) return err::AccessDenied;
    const Node& node = *open->second.node;
    const bool hasChildren = std::any_of(entries_.begin(), entries_.end(), [&](const auto& entry) {
        return ParentOf(entry.first) == open->second.path;
    });
    if (node.readOnly || (node.kind == Node::Kind::Folder && hasChildren)) return err::AccessDenied;
    open->second.deletePending = deleteFile;
    return err::Success;
}

Status SimOs::GetFinalPathNameByHandle(Handle handle, std::string& path)
{
    if (auto injected = Injected("GetFinalPathNameByHandle")) return *injected;
    auto open = openFiles_.find(handle);
    if (open == openFiles_.end()) return err::InvalidHandle;
    const auto entry = entries_.find(open->second.path);
    if (entry == entries_.end() || entry->second.node != open->second.node) return err::FileNotFound;
    path = SpelledPath(open->second.path);
    return err::Success;
}

Status SimOs::CloseHandle(Handle handle)
{
    if (auto open = openFiles_.find(handle); open != openFiles_.end()) {
        // A name marked for deletion goes with the handle (no other handle on it here).
        const auto entry = entries_.find(open->second.path);
        if (open->second.deletePending && entry != entries_.end() && entry->second.node == open->second.node) {
            entries_.erase(entry);
        }
        openFiles_.erase(open);
    } else if (!tokens_.erase(handle)) {
        return err::InvalidHandle;
    }
    // A close that reports a failure has still closed the handle.
    if (auto injected = Injected("CloseHandle")) return *injected;
    return err::Success;
}

Status SimOs::DeleteFile(const std::string& path)
{
    if (auto injected = Injected("DeleteFile")) return *injected;
    const auto canonical = Resolve(path, false);   // a link goes, never its target
    auto it = canonical ? entries_.find(*canonical) : entries_.end();
    if (it == entries_.end()) return err::FileNotFound;
    const Node& node = *it->second.node;
    if (node.kind == Node::Kind::Folder || node.readOnly) return err::AccessDenied;
    if (ShareConflict(node, file::Delete, kShareAll)) return err::SharingViolation;
    entries_.erase(it);
    return err::Success;
}

Status SimOs::GetSecurityInfo(Handle handle, std::string& owner, std::optional<Dacl>* dacl)
{
    if (auto injected = Injected("GetSecurityInfo")) return *injected;
    auto open = openFiles_.find(handle);
    if (open == openFiles_.end()) return err::InvalidHandle;
    if ((open->second.access & file::ReadControl) == 0) return err::AccessDenied;
    owner = open->second.node->owner;
    if (dacl) *dacl = open->second.node->dacl;
    return err::Success;
}

// Both calls set the object's own DACL; only SetSecurityInfo passes its
// inheritable entries on to what a folder holds.
Status SimOs::SetDaclOf(Handle handle, const Dacl& dacl, bool passOn)
{
    auto open = openFiles_.find(handle);
    if (open == openFiles_.end()) return err::InvalidHandle;
    if ((open->second.access & file::WriteDac) == 0) return err::AccessDenied;
    open->second.node->dacl = dacl;
    if (passOn) PassOnInheritableEntries(open->second.path);
    return err::Success;
}

Status SimOs::SetSecurityInfo(Handle handle, const Dacl& dacl)
{
    if (auto injected = Injected("SetSecurityInfo")) return *injected;
    return SetDaclOf(handle, dacl, true);
}

Status SimOs::SetKernelObjectSecurity(Handle handle, const Dacl& dacl)
{
    if (auto injected = Injected("SetKernelObjectSecurity")) return *injected;
    return SetDaclOf(handle, dacl, false);
}

std::string SimOs::GetFullPathName(const std::string& path) { return path; }

std::string SimOs::SystemErrorMessage(Status code)
{
    static const std::map<Status, std::string> texts = {
        {err::FileNotFound, "The system cannot find the file specified."},
        {err::PathNotFound, "The system cannot find the path specified."},
        {err::AccessDenied, "Access is denied."},
        {err::InvalidHandle, "The handle is invalid."},
        {err::SharingViolation,
         "The process cannot access the file because it is being used by another process."},
        {err::FileExists, "The file exists."},
        {err::DiskFull, "There is not enough space on the disk."},
        {err::HresultNotFound, "Element not found."},
    };
    auto it = texts.find(code);
    return it != texts.end() ? it->second : "Error " + std::to_string(code) + ".";
}

// ---------------------------------------------------------------- resources

void SimOs::PutResource(const ResId& name, const ResId& type, std::vector<std::uint8_t> bytes)
{
    resources_[ResourceKey(name, type)] = std::move(bytes);
}

std::optional<std::span<const std::uint8_t>> SimOs::FindResource(const ResId& name, const ResId& type)
{
    resourceLookups.push_back(ResourceKey(name, type));
    if (Injected("FindResource")) return std::nullopt;
    auto it = resources_.find(ResourceKey(name, type));
    if (it == resources_.end()) return std::nullopt;
    return std::span<const std::uint8_t>(it->second);
}

// ---------------------------------------------------------------- shell

bool SimOs::SHGetMalloc() { return mallocAvailable && !Injected("SHGetMalloc"); }

std::string SimOs::CommonAppDataPath(Handle)
{
    if (Injected("SHGetSpecialFolderLocation")) return {};
    return commonAppData;
}

void SimOs::ShellExecute(Handle owner, const std::string& verb, const std::string& file, int show)
{
    shellRequests.push_back({owner, verb, file, show, false, {}});
}

// ---------------------------------------------------------------- whose desktop it is

const std::vector<std::string> SimOs::kDesktopShellSteps = {
    "CoCreateInstance", "FindWindowSW", "QueryService", "QueryActiveShellView", "GetItemObject",
    "QueryInterface(IShellFolderViewDual)", "get_Application", "QueryInterface(IShellDispatch2)",
    "IShellDispatch2::ShellExecute"};

Status SimOs::ProcessUser(std::string& user)
{
    if (auto injected = Injected("GetTokenInformation(TokenUser)")) return *injected;
    user = processUser;
    return err::Success;
}

std::optional<Status> SimOs::ShellWindowUser(std::string& user)
{
    if (!shellWindowUser) return std::nullopt;
    if (auto injected = Injected("OpenProcess")) return *injected;
    user = *shellWindowUser;
    return err::Success;
}

Status SimOs::DesktopShellExecute(const std::string& file, const std::string& parameters, const std::string& verb,
                                  int show)
{
    for (const std::string& step : kDesktopShellSteps) {
        if (auto injected = Injected(step)) return *injected;
    }
    shellRequests.push_back({0, verb, file, show, true, parameters});
    return err::Success;
}

// ---------------------------------------------------------------- version

void SimOs::PutVersionResource(const std::string& path, std::vector<std::uint8_t> block)
{
    versionResources_[Canonical(path)] = std::move(block);
}

std::uint32_t SimOs::GetFileVersionInfoSize(const std::string& path)
{
    if (Injected("GetFileVersionInfoSize")) return 0;
    auto it = versionResources_.find(Canonical(path));
    return it == versionResources_.end() ? 0 : static_cast<std::uint32_t>(it->second.size());
}

bool SimOs::GetFileVersionInfo(const std::string& path, std::vector<std::uint8_t>& buffer)
{
    if (Injected("GetFileVersionInfo")) return false;
    auto it = versionResources_.find(Canonical(path));
    if (it == versionResources_.end()) return false;
    std::copy_n(it->second.begin(), std::min(buffer.size(), it->second.size()), buffer.begin());
    return true;
}

bool SimOs::VerQueryRoot(std::span<const std::uint8_t> buffer, FixedFileInfo& info)
{
    if (Injected("VerQueryValue")) return false;
    const auto fixed = version::ReadFixedFileInfo(buffer);
    if (!fixed) return false;
    info = *fixed;
    return true;
}

// ---------------------------------------------------------------- token and log-off

bool SimOs::OpenProcessToken(std::uint32_t desiredAccess, Handle& token)
{
    events.push_back("OpenProcessToken " + std::to_string(desiredAccess));
    token = 0;
    if (Injected("OpenProcessToken")) return false;
    token = NewHandle();
    tokens_.insert(token);
    return true;
}

Status SimOs::GetTokenInformation(Handle token, std::string& owner)
{
    if (auto injected = Injected("GetTokenInformation")) return *injected;
    if (!tokens_.contains(token)) return err::InvalidHandle;
    owner = tokenOwner;
    return err::Success;
}

bool SimOs::LookupPrivilegeValue(const std::string& name, std::uint64_t& luid)
{
    events.push_back("LookupPrivilegeValue " + name);
    if (Injected("LookupPrivilegeValue") || name != "SeShutdownPrivilege") return false;
    luid = shutdownLuid;
    return true;
}

bool SimOs::AdjustTokenPrivileges(Handle token, bool disableAll, const TokenPrivileges& newState,
                                  std::uint32_t bufferLength, TokenPrivileges& previous,
                                  std::uint32_t& returnLength)
{
    events.push_back("AdjustTokenPrivileges " + std::to_string(disableAll) + " " + std::to_string(bufferLength));
    if (!tokens_.contains(token) || Injected("AdjustTokenPrivileges")) return false;
    adjustments.push_back(newState);
    previous = TokenPrivileges{1, newState.luid, 0};
    returnLength = 16;
    return true;
}

bool SimOs::ExitWindowsEx(std::uint32_t flags, std::uint32_t reason)
{
    events.push_back("ExitWindowsEx " + std::to_string(flags) + " " + std::to_string(reason));
    if (onExitWindowsEx) onExitWindowsEx();
    return exitWindowsAccepted && !Injected("ExitWindowsEx");
}

// ---------------------------------------------------------------- dialogs

int SimOs::MessageBox(Handle owner, const std::string& text, const std::string& caption, std::uint32_t flags)
{
    messageBoxes.push_back({owner, text, caption, flags});
    return NextAnswer(1);   // IDOK
}

std::optional<int> SimOs::TaskDialogIndirect(const DialogRequest& request)
{
    if (!taskDialogAvailable) return std::nullopt;
    taskDialogs.push_back(request);
    return NextAnswer(2);   // IDCANCEL
}

int SimOs::MessageWindow(const DialogRequest& request)
{
    messageWindows.push_back(request);
    return NextAnswer(request.cancelResult);
}

// ---------------------------------------------------------------- text

namespace {

// The system's lower case of the capitals in the scripts a file name is likely
// to use; everything else, surrogates among it, is left as it is. A range maps
// each unit (step 1) or every second unit from `first` (step 2) by `delta`.
struct CaseRange {
    char16_t first, last;
    int delta;
    int step;
};
constexpr CaseRange kLowerCase[] = {
    {0x0041, 0x005A, 32, 1},  {0x00C0, 0x00D6, 32, 1},  {0x00D8, 0x00DE, 32, 1},   // Basic Latin, Latin-1
    {0x0100, 0x012E, 1, 2},   {0x0130, 0x0130, -0xC7, 1}, {0x0132, 0x0136, 1, 2},  // Latin Extended-A
    {0x0139, 0x0147, 1, 2},   {0x014A, 0x0176, 1, 2},   {0x0178, 0x0178, -0x79, 1},
    {0x0179, 0x017D, 1, 2},
    {0x0386, 0x0386, 38, 1},  {0x0388, 0x038A, 37, 1},  {0x038C, 0x038C, 64, 1},    // Greek
    {0x038E, 0x038F, 63, 1},  {0x0391, 0x03A1, 32, 1},  {0x03A3, 0x03AB, 32, 1},
    {0x0400, 0x040F, 80, 1},  {0x0410, 0x042F, 32, 1},  {0x0460, 0x0480, 1, 2},     // Cyrillic
    {0x048A, 0x04BE, 1, 2},   {0x04C0, 0x04C0, 15, 1},  {0x04C1, 0x04CD, 1, 2},
    {0x04D0, 0x052E, 1, 2},
};

}  // namespace

std::string SimOs::CharLowerBuff(const std::string& text)
{
    std::u16string units = Utf16(text);
    for (char16_t& unit : units) {
        for (const CaseRange& range : kLowerCase) {
            if (unit < range.first || unit > range.last || (unit - range.first) % range.step != 0) continue;
            unit = static_cast<char16_t>(unit + range.delta);
            break;
        }
    }
    return Utf8(units);
}

// ---------------------------------------------------------------- GDI+

bool SimOs::GdiplusCheck()
{
    ++gdiplusChecks;
    if (!gdiplusStarted_) gdiplusStarted_ = gdiplusInstalled && !Injected("GdiplusStartup");
    return *gdiplusStarted_;
}

int SimOs::NextAnswer(int whenNone)
{
    if (dialogAnswers.empty()) return whenNone;
    const int answer = dialogAnswers.front();
    dialogAnswers.pop_front();
    return answer;
}

}  // namespace pelvane::platform
