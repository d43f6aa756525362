#include "tests/support/Win32Files.h"

#include <windows.h>
#include <aclapi.h>
#include <sddl.h>

#include <algorithm>

namespace pelvane::test {

std::optional<std::string> ReadWholeFile(const std::wstring& path)
{
    HANDLE file = ::CreateFileW(path.c_str(), GENERIC_READ, FILE_SHARE_READ, nullptr, OPEN_EXISTING, 0, nullptr);
    if (file == INVALID_HANDLE_VALUE) return std::nullopt;
    std::string bytes(::GetFileSize(file, nullptr), '\0');
    DWORD read = 0;
    ::ReadFile(file, bytes.data(), static_cast<DWORD>(bytes.size()), &read, nullptr);
    ::CloseHandle(file);
    bytes.resize(read);
    return bytes;
}

void RemoveTree(const std::wstring& path)
{
    const DWORD attributes = ::GetFileAttributesW(path.c_str());
    if (attributes != INVALID_FILE_ATTRIBUTES && (attributes & FILE_ATTRIBUTE_REPARSE_POINT)) {
        // A link: it goes, what it points at stays.
        if (const auto unix = UnixPath(path)) {
            RunUnix({"/bin/rm", "-f", *unix},
                    [&] { return ::GetFileAttributesW(path.c_str()) == INVALID_FILE_ATTRIBUTES; });
        } else if (!::RemoveDirectoryW(path.c_str())) {
            ::DeleteFileW(path.c_str());
        }
        return;
    }
    std::vector<std::pair<std::wstring, DWORD>> children;
    WIN32_FIND_DATAW found;
    HANDLE search = ::FindFirstFileW((path + L"\\*").c_str(), &found);
    if (search != INVALID_HANDLE_VALUE) {
        do {
            const std::wstring name = found.cFileName;
            if (name != L"." && name != L"..") children.emplace_back(path + L"\\" + name, found.dwFileAttributes);
        } while (::FindNextFileW(search, &found));
        ::FindClose(search);
    }
    // Links first, while what they point at is still there to show them as links.
    std::stable_partition(children.begin(), children.end(),
                          [](const auto& child) { return (child.second & FILE_ATTRIBUTE_REPARSE_POINT) != 0; });
    for (const auto& [child, attributes] : children) {
        if (attributes & (FILE_ATTRIBUTE_DIRECTORY | FILE_ATTRIBUTE_REPARSE_POINT)) {
            RemoveTree(child);
        } else {
            ::SetFileAttributesW(child.c_str(), FILE_ATTRIBUTE_NORMAL);
            ::DeleteFileW(child.c_str());
        }
    }
    ::RemoveDirectoryW(path.c_str());
}

std::string OwnerOf(const std::wstring& path)
{
    PSID owner = nullptr;
    PSECURITY_DESCRIPTOR descriptor = nullptr;
    if (::GetNamedSecurityInfoW(path.c_str(), SE_FILE_OBJECT, OWNER_SECURITY_INFORMATION, &owner, nullptr, nullptr,
                                nullptr, &descriptor) != ERROR_SUCCESS) {
        return {};
    }
    LPWSTR text = nullptr;
    std::string result;
    if (::ConvertSidToStringSidW(owner, &text)) {
        const int size = ::WideCharToMultiByte(CP_UTF8, 0, text, -1, nullptr, 0, nullptr, nullptr);
        result.assign(size > 0 ? size - 1 : 0, '\0');
        ::WideCharToMultiByte(CP_UTF8, 0, text, -1, result.data(), size, nullptr, nullptr);
        ::LocalFree(text);
    }
    ::LocalFree(descriptor);
    return result;
}

std::optional<std::string> UnixPath(const std::wstring& path)
{
    using UnixFileName = char*(CDECL*)(LPCWSTR);
    HMODULE kernel = ::GetModuleHandleW(L"kernel32.dll");
    const auto convert = kernel ? reinterpret_cast<UnixFileName>(
                                      reinterpret_cast<void*>(::GetProcAddress(kernel, "wine_get_unix_file_name")))
                                : nullptr;
    if (!convert) return std::nullopt;
    char* unix = convert(path.c_str());
    if (!unix) return std::nullopt;
    std::string result = unix;
    ::HeapFree(::GetProcessHeap(), 0, unix);
    return result;
}

bool RunUnix(const std::vector<std::string>& command, const std::function<bool()>& done)
{
    if (command.empty() || !UnixPath(L"C:\\")) return false;
    std::wstring line;
    for (const std::string& argument : command) {
        const int size = ::MultiByteToWideChar(CP_UTF8, 0, argument.c_str(), -1, nullptr, 0);
        std::wstring wide(size > 0 ? size - 1 : 0, L'\0');
        ::MultiByteToWideChar(CP_UTF8, 0, argument.c_str(), -1, wide.data(), size);
        line += (line.empty() ? L"\"" : L" \"") + wide + L"\"";
    }
    // Wine starts a Unix program given by its path on the root drive.
    std::wstring program = L"Z:" + std::wstring(command.front().begin(), command.front().end());
    STARTUPINFOW startup = {};
    startup.cb = sizeof(startup);
    PROCESS_INFORMATION process = {};
    if (!::CreateProcessW(program.c_str(), line.data(), nullptr, nullptr, FALSE, 0, nullptr, nullptr, &startup, &process)) {
        return false;
    }
    ::CloseHandle(process.hThread);
    ::CloseHandle(process.hProcess);
    for (int i = 0; i < 100; ++i) {
        if (done()) return true;
        ::Sleep(50);
    }
    return done();
}

}  // namespace pelvane::test
