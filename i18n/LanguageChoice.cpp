// The language of the window, from the user's locale name.
#include "platform/Registry.h"
#include "platform/Text.h"
#include "ui/frmPelvane.h"

namespace pelvane {

namespace {
constexpr std::uint32_t LOCALE_NAME_MAX_LENGTH = 85;   // UTF-16 units, the NUL included
}  // namespace

void TfrmPelvane::ChooseLanguage()
{
    // The default access, without a view flag: this key is the same in both views.
    TRegistry reg(os_);
    reg.SetRootKey(platform::hkey::CurrentUser);
    reg.OpenKey("Control Panel\\International", false);
    const std::string locale = AsciiUpper(reg.ReadString("LocaleName", LOCALE_NAME_MAX_LENGTH * 2));
    siLang->SetLanguage(locale.find("DE") != std::string::npos ? "German" : "English");
    reg.CloseKey();
}

}  // namespace pelvane
