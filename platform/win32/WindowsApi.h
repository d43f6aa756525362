#pragma once
// The Windows headers, without the A/W name macros that would rename the
// platform layer's own operations. Code here calls the W functions by name.
#include <windows.h>
#include <commctrl.h>
#include <shellapi.h>
#include <shlobj.h>
#include <aclapi.h>
#include <sddl.h>

#undef RegCreateKeyEx
#undef RegOpenKeyEx
#undef RegSetValueEx
#undef RegQueryValueEx
#undef RegDeleteValue
#undef GetFileAttributes
#undef CreateDirectory
#undef CreateFile
#undef DeleteFile
#undef GetFullPathName
#undef GetFinalPathNameByHandle
#undef FindResource
#undef ShellExecute
#undef GetFileVersionInfoSize
#undef GetFileVersionInfo
#undef LookupPrivilegeValue
#undef MessageBox
#undef CharLowerBuff
#undef FormatMessage
