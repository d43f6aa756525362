#include "platform/win32/WideText.h"
#include "platform/win32/Win32Os.h"
#include "platform/win32/WindowsApi.h"
#include "tests/conformance/World.h"
#include "tests/support/Win32Files.h"

namespace pelvane::conformance {
namespace {

using namespace platform;

// A hook procedure has no context of its own: the one watch of the thread.
int refusedWindows = 0;

LRESULT CALLBACK RefuseOwnWindows(int code, WPARAM window, LPARAM detail)
{
    if (code == HCBT_CREATEWND) {
        const auto* create = reinterpret_cast<const CBT_CREATEWNDW*>(detail);
        if (!(create->lpcs->style & WS_CHILD)) {
            ++refusedWindows;
            return 1;   // not made: the box's call returns at once
        }
    }
    return ::CallNextHookEx(nullptr, code, window, detail);
}

class Win32BoxWatch final : public BoxWatch {
public:
    Win32BoxWatch() : hook_(::SetWindowsHookExW(WH_CBT, RefuseOwnWindows, nullptr, ::GetCurrentThreadId()))
    {
        refusedWindows = 0;
    }
    ~Win32BoxWatch() override
    {
        if (hook_) ::UnhookWindowsHookEx(hook_);
    }
    Win32BoxWatch(const Win32BoxWatch&) = delete;
    Win32BoxWatch& operator=(const Win32BoxWatch&) = delete;
    int Count() override { return hook_ ? refusedWindows : -1; }

private:
    HHOOK hook_;
};

class Win32World final : public World {
public:
    Win32World()
    {
        wchar_t temp[MAX_PATH + 1] = {};
        ::GetTempPathW(MAX_PATH, temp);
        std::wstring base = temp;
        if (!base.empty() && base.back() == L'\\') base.pop_back();
        scratch_ = base + L"\\pelvane-conformance-" + std::to_wstring(::GetCurrentProcessId()) + L"-" +
                   std::to_wstring(counter_++);
        test::RemoveTree(scratch_);
        ::CreateDirectoryW(scratch_.c_str(), nullptr);
    }
    ~Win32World() override { test::RemoveTree(scratch_); }

    platform::Os& Os() override { return os_; }
    std::string ScratchFolder() override { return NarrowText(scratch_.c_str()); }
    void PutFile(const std::string& path, const std::string& bytes) override
    {
        HANDLE file = ::CreateFileW(WideText(path).c_str(), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS, FILE_ATTRIBUTE_NORMAL,
                                    nullptr);
        DWORD written = 0;
        ::WriteFile(file, bytes.data(), static_cast<DWORD>(bytes.size()), &written, nullptr);
        ::CloseHandle(file);
    }
    std::optional<std::string> ReadFile(const std::string& path) override { return test::ReadWholeFile(WideText(path)); }
    void SetReadOnly(const std::string& path) override
    {
        ::SetFileAttributesW(WideText(path).c_str(), FILE_ATTRIBUTE_READONLY);
    }
    std::shared_ptr<void> HoldOpen(const std::string& path) override
    {
        HANDLE file = ::CreateFileW(WideText(path).c_str(), GENERIC_READ, 0, nullptr, OPEN_EXISTING, 0, nullptr);
        return std::shared_ptr<void>(file, [](HANDLE h) {
            if (h != INVALID_HANDLE_VALUE) ::CloseHandle(h);
        });
    }
    std::vector<std::string> FilesIn(const std::string& folder) override
    {
        std::vector<std::string> names;
        WIN32_FIND_DATAW found;
        HANDLE search = ::FindFirstFileW((WideText(folder) + L"\\*").c_str(), &found);
        if (search == INVALID_HANDLE_VALUE) return names;
        do {
            if (!(found.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY)) {
                names.push_back(NarrowText(found.cFileName));
            }
        } while (::FindNextFileW(search, &found));
        ::FindClose(search);
        return names;
    }
    void HardLink(const std::string& path, const std::string& existing) override
    {
        ::CreateHardLinkW(WideText(path).c_str(), WideText(existing).c_str(), nullptr);
    }
    void FolderLink(const std::string& path, const std::string& target) override { Link(path, target, true); }
    void FileLink(const std::string& path, const std::string& target) override { Link(path, target, false); }
    Status Move(const std::string& from, const std::string& to) override
    {
        return ::MoveFileExW(WideText(from).c_str(), WideText(to).c_str(), 0) ? err::Success : ::GetLastError();
    }
    void GiveToAnotherUser(const std::string& path) override
    {
        // Under Wine a file of another Unix user reads as owned by another SID.
        const std::string before = test::OwnerOf(WideText(path));
        if (const auto unix = test::UnixPath(WideText(path))) {
            test::RunUnix({"/bin/chown", "nobody", *unix}, [&] { return test::OwnerOf(WideText(path)) != before; });
        }
    }
    bool KeepsDacls() override { return !test::UnixPath(L"C:\\"); }
    std::optional<Dacl> ProtectedDacl(const std::string& path) override
    {
        PACL acl = nullptr;
        PSECURITY_DESCRIPTOR descriptor = nullptr;
        if (::GetNamedSecurityInfoW(WideText(path).c_str(), SE_FILE_OBJECT, DACL_SECURITY_INFORMATION, nullptr, nullptr,
                                    &acl, nullptr, &descriptor) != ERROR_SUCCESS) {
            return std::nullopt;
        }
        SECURITY_DESCRIPTOR_CONTROL control = 0;
        DWORD revision = 0;
        ::GetSecurityDescriptorControl(descriptor, &control, &revision);
        std::optional<Dacl> result;
        if ((control & SE_DACL_PROTECTED) && acl) {
            result.emplace();
            for (DWORD i = 0; i < acl->AceCount; ++i) {
                ACCESS_ALLOWED_ACE* entry = nullptr;
                if (!::GetAce(acl, i, reinterpret_cast<void**>(&entry))) continue;
                LPWSTR sid = nullptr;
                ::ConvertSidToStringSidW(&entry->SidStart, &sid);
                result->push_back({sid ? NarrowText(sid) : std::string(), entry->Mask, entry->Header.AceFlags});
                ::LocalFree(sid);
            }
        }
        ::LocalFree(descriptor);
        return result;
    }
    Dacl InheritedEntries(const std::string& path) override
    {
        PACL acl = nullptr;
        PSECURITY_DESCRIPTOR descriptor = nullptr;
        if (::GetNamedSecurityInfoW(WideText(path).c_str(), SE_FILE_OBJECT, DACL_SECURITY_INFORMATION, nullptr, nullptr,
                                    &acl, nullptr, &descriptor) != ERROR_SUCCESS) {
            return {};
        }
        Dacl result;
        for (DWORD i = 0; acl && i < acl->AceCount; ++i) {
            ACCESS_ALLOWED_ACE* entry = nullptr;
            if (!::GetAce(acl, i, reinterpret_cast<void**>(&entry)) || (entry->Header.AceFlags & INHERITED_ACE) == 0) continue;
            LPWSTR sid = nullptr;
            ::ConvertSidToStringSidW(&entry->SidStart, &sid);
            result.push_back({sid ? NarrowText(sid) : std::string(), entry->Mask, entry->Header.AceFlags});
            ::LocalFree(sid);
        }
        ::LocalFree(descriptor);
        return result;
    }
    void DeleteKeyTree(Handle root, const std::string& path, std::uint32_t view) override
    {
        HKEY parent = nullptr;
        const std::string parentPath = path.substr(0, path.find_last_of('\\'));
        const std::string leaf = path.substr(path.find_last_of('\\') + 1);
        if (::RegOpenKeyExW(reinterpret_cast<HKEY>(root), WideText(parentPath).c_str(), 0, KEY_ALL_ACCESS | view, &parent) ==
            ERROR_SUCCESS) {
            ::RegDeleteTreeW(parent, WideText(leaf).c_str());
            ::RegCloseKey(parent);
        }
    }

    std::shared_ptr<void> RegistryLink(const std::string& userKey, const std::string& machineKey) override
    {
        HKEY link = nullptr;
        // Its parent lasting, which a volatile key would make volatile too;
        // the link volatile, so that even one left behind by a crash goes with the session.
        const std::string parent = userKey.substr(0, userKey.find_last_of('\\'));
        if (::RegCreateKeyExW(HKEY_CURRENT_USER, WideText(parent).c_str(), 0, nullptr, 0, KEY_QUERY_VALUE, nullptr, &link,
                              nullptr) != ERROR_SUCCESS) {
            return nullptr;
        }
        ::RegCloseKey(link);
        if (::RegCreateKeyExW(HKEY_CURRENT_USER, WideText(userKey).c_str(), 0, nullptr,
                              REG_OPTION_CREATE_LINK | REG_OPTION_VOLATILE,
                              KEY_ALL_ACCESS | KEY_CREATE_LINK | KEY_WOW64_64KEY, nullptr, &link,
                              nullptr) != ERROR_SUCCESS) {
            return nullptr;
        }
        // The link, not its target, is deleted: through the handle to the link itself.
        auto remove = [](HKEY key) {
            using NtDeleteKeyFn = LONG(WINAPI*)(HANDLE);
            const auto deleteKey = reinterpret_cast<NtDeleteKeyFn>(
                reinterpret_cast<void*>(::GetProcAddress(::GetModuleHandleW(L"ntdll.dll"), "NtDeleteKey")));
            if (deleteKey) deleteKey(key);
            ::RegCloseKey(key);
        };
        const std::wstring target = L"\\REGISTRY\\MACHINE\\" + WideText(machineKey);
        if (::RegSetValueExW(link, L"SymbolicLinkValue", 0, REG_LINK, reinterpret_cast<const BYTE*>(target.data()),
                             static_cast<DWORD>(target.size() * sizeof(wchar_t))) != ERROR_SUCCESS) {
            remove(link);
            return nullptr;
        }
        return std::shared_ptr<void>(link, remove);
    }

    std::unique_ptr<BoxWatch> WatchBoxes() override { return std::make_unique<Win32BoxWatch>(); }

private:
    // Under Wine a Unix symbolic link, made from the host's side.
    static void Link(const std::string& path, const std::string& target, bool folder)
    {
        const auto unixTarget = test::UnixPath(WideText(target));
        const auto unixLink = test::UnixPath(WideText(path));
        if (unixTarget && unixLink) {
            test::RunUnix({"/bin/ln", "-s", *unixTarget, *unixLink},
                          [&] { return ::GetFileAttributesW(WideText(path).c_str()) != INVALID_FILE_ATTRIBUTES; });
        } else {
            ::CreateSymbolicLinkW(WideText(path).c_str(), WideText(target).c_str(), folder ? SYMBOLIC_LINK_FLAG_DIRECTORY : 0);
        }
    }

    static inline int counter_ = 0;
    std::wstring scratch_;
    Win32Os os_;
};

}  // namespace

std::unique_ptr<World> MakeWorld() { return std::make_unique<Win32World>(); }

}  // namespace pelvane::conformance
