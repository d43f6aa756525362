#include "platform/Registry.h"

#include <algorithm>
#include <cstring>
#include <vector>

#include "platform/Errors.h"
#include "platform/Text.h"

namespace pelvane {

using namespace platform;

TRegistry::TRegistry(Os& os) : os_(os) {}

TRegistry::~TRegistry() { CloseKey(); }

void TRegistry::SetRootKey(Handle root)
{
    if (root == rootKey_) return;
    rootKey_ = root;
    CloseKey();
}

bool TRegistry::OpenKey(const std::string& key, bool canCreate)
{
    const bool relative = key.empty() || key.front() != '\\';
    const std::string subKey = relative ? key : key.substr(1);
    const Handle base = (currentKey_ == 0 || !relative) ? rootKey_ : currentKey_;
    Handle opened = 0;
    lastError_ = canCreate ? os_.RegCreateKeyEx(base, subKey, regoption::NonVolatile, access_, opened)
                           : os_.RegOpenKeyEx(base, subKey, access_, opened);
    if (lastError_ != err::Success) return false;
    std::string path = (relative && !currentPath_.empty()) ? currentPath_ + "\\" + subKey : subKey;
    CloseKey();
    currentKey_ = opened;
    currentPath_ = std::move(path);
    return true;
}

namespace {
// Where a registry link keeps its target. A key that has it, or whose values
// cannot be read, is taken for a link.
bool IsLink(Os& os, Handle key)
{
    std::uint32_t type = 0;
    std::uint32_t size = 0;
    return os.RegQueryValueEx(key, "SymbolicLinkValue", &type, nullptr, &size) != err::FileNotFound;
}
}  // namespace

bool TRegistry::OpenKeyWithoutLinks(const std::string& key)
{
    std::vector<std::string> levels;
    for (std::size_t start = 0; start <= key.size();) {
        const std::size_t end = std::min(key.find('\\', start), key.size());
        if (end > start) levels.push_back(key.substr(start, end - start));
        start = end + 1;
    }
    lastError_ = err::FileNotFound;
    Handle parent = rootKey_;
    const std::uint32_t view = access_ & (access::Wow64_64Key | access::Wow64_32Key);
    for (std::size_t i = 0; i < levels.size(); ++i) {
        const bool last = i + 1 == levels.size();
        Handle opened = 0;
        lastError_ = os_.RegOpenLinkKey(parent, levels[i], access::KeyQueryValue | (last ? access_ : view), opened);
        if (parent != rootKey_) os_.RegCloseKey(parent);
        if (lastError_ != err::Success) return false;
        if (IsLink(os_, opened)) {
            os_.RegCloseKey(opened);
            lastError_ = err::AccessDenied;
            return false;
        }
        parent = opened;
    }
    if (parent == rootKey_) return false;
    CloseKey();
    currentKey_ = parent;
    std::string path;
    for (const std::string& level : levels) path += (path.empty() ? "" : "\\") + level;
    currentPath_ = std::move(path);
    return true;
}

void TRegistry::WriteString(const std::string& name, const std::string& value)
{
    std::u16string text = Utf16(value);
    std::vector<std::uint8_t> bytes((text.size() + 1) * 2, 0);   // the NUL is stored and counted
    for (std::size_t i = 0; i < text.size(); ++i) {
        bytes[2 * i] = static_cast<std::uint8_t>(text[i] & 0xFF);
        bytes[2 * i + 1] = static_cast<std::uint8_t>(text[i] >> 8);
    }
    if (os_.RegSetValueEx(currentKey_, name, regtype::Sz, bytes) != err::Success) {
        throw ERegistryException(FormatMessage("Fehler beim Setzen der Daten für '%s'", {name}));
    }
}

std::string TRegistry::ReadString(const std::string& name, std::uint32_t maxBytes)
{
    std::uint32_t type = 0;
    std::uint32_t size = 0;
    if (os_.RegQueryValueEx(currentKey_, name, &type, nullptr, &size) != err::Success) return {};
    // The type first: a value of another type is refused whatever its length.
    if (type != regtype::Sz && type != regtype::ExpandSz) {
        throw ERegistryException(FormatMessage("Ungültiger Datentyp für '%s'", {name}));
    }
    if (size == 0 || size > maxBytes) return {};
    std::vector<std::uint8_t> data(size);
    // A value grown meanwhile does not fit and reads as empty.
    if (os_.RegQueryValueEx(currentKey_, name, &type, &data, &size) != err::Success) return {};
    std::u16string text;
    for (std::size_t i = 0; i + 1 < data.size(); i += 2) {
        const auto unit = static_cast<char16_t>(data[i] | (data[i + 1] << 8));
        if (unit == 0) break;
        text += unit;
    }
    return Utf8(text);
}

bool TRegistry::ValueExists(const std::string& name)
{
    std::uint32_t type = 0;
    std::uint32_t size = 0;
    return os_.RegQueryValueEx(currentKey_, name, &type, nullptr, &size) == err::Success;
}

bool TRegistry::DeleteValue(const std::string& name)
{
    lastError_ = os_.RegDeleteValue(currentKey_, name);
    return lastError_ == err::Success;
}

void TRegistry::RaiseDeleteError(const std::string& name) const
{
    throw ERegistryException(
        FormatMessage("Fehler beim Löschen der Daten für '%s'. %s", {name, os_.SystemErrorMessage(lastError_)}));
}

void TRegistry::CloseKey()
{
    if (currentKey_ != 0) {
        os_.RegCloseKey(currentKey_);   // closed without a flush
        currentKey_ = 0;
        currentPath_.clear();
    }
}

}  // namespace pelvane
