// A stand-in DLL, planted beside a program (under a system DLL's name beside a
// copy of Pelvane.exe). Being loaded leaves a file "<its own path>.loaded" beside it.
// As version.dll it answers every version query with 9.9.9.9, so a window
// that read its version through it shows that number.
#include <windows.h>

#include <cstring>

namespace {

VS_FIXEDFILEINFO PlantedVersion()
{
    VS_FIXEDFILEINFO info = {};
    info.dwSignature = VS_FFI_SIGNATURE;
    info.dwStrucVersion = VS_FFI_STRUCVERSION;
    info.dwFileVersionMS = info.dwFileVersionLS = (9u << 16) | 9u;
    return info;
}

}  // namespace

extern "C" __declspec(dllexport) DWORD WINAPI GetFileVersionInfoSizeW(LPCWSTR, LPDWORD handle)
{
    if (handle) *handle = 0;
    return sizeof(VS_FIXEDFILEINFO);
}

extern "C" __declspec(dllexport) BOOL WINAPI GetFileVersionInfoW(LPCWSTR, DWORD, DWORD size, LPVOID data)
{
    if (!data || size < sizeof(VS_FIXEDFILEINFO)) return FALSE;
    const VS_FIXEDFILEINFO info = PlantedVersion();
    std::memcpy(data, &info, sizeof(info));
    return TRUE;
}

extern "C" __declspec(dllexport) BOOL WINAPI VerQueryValueW(LPCVOID block, LPCWSTR, LPVOID* value, PUINT length)
{
    if (!block || !value || !length) return FALSE;
    *value = const_cast<LPVOID>(block);
    *length = sizeof(VS_FIXEDFILEINFO);
    return TRUE;
}

BOOL WINAPI DllMain(HINSTANCE instance, DWORD reason, LPVOID)
{
    if (reason != DLL_PROCESS_ATTACH) return TRUE;
    wchar_t path[MAX_PATH + 8] = {};
    const DWORD length = ::GetModuleFileNameW(instance, path, MAX_PATH);
    if (length == 0 || length >= MAX_PATH) return TRUE;
    ::lstrcatW(path, L".loaded");
    const HANDLE marker = ::CreateFileW(path, GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS, 0, nullptr);
    if (marker != INVALID_HANDLE_VALUE) ::CloseHandle(marker);
    return TRUE;
}
