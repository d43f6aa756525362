#pragma once
// The localisation component: holds the window's translation table, applies a
// language to the window, gives named texts and shows message dialogs in the
// current language.
#include <initializer_list>
#include <string>
#include <vector>

#include "i18n/TranslationTable.h"
#include "platform/Platform.h"
#include "ui/Form.h"
#include "ui/FormReader.h"

namespace pelvane::i18n {

enum class TMsgDlgType { mtWarning, mtError, mtInformation, mtConfirmation, mtCustom };
enum class TMsgDlgBtn { mbYes, mbNo, mbOK, mbCancel, mbAbort, mbRetry, mbIgnore, mbAll, mbNoToAll, mbYesToAll, mbHelp, mbClose };
// A set of buttons, one bit each.
class TMsgDlgButtons {
public:
    TMsgDlgButtons(std::initializer_list<TMsgDlgBtn> buttons)
    {
        for (TMsgDlgBtn button : buttons) bits_ |= Bit(button);
    }
    bool contains(TMsgDlgBtn button) const { return (bits_ & Bit(button)) != 0; }

private:
    static unsigned Bit(TMsgDlgBtn button) { return 1u << static_cast<unsigned>(button); }
    unsigned bits_ = 0;
};

class TsiLang : public ui::TComponent {
public:
    explicit TsiLang(std::string name);

    // The layout's settings of the component.
    bool ReadProperty(const std::string& property, const ui::LayoutValue& value);
    // The window it translates, the system it shows dialogs on, and the
    // application's title for dialogs without a title of their own.
    void Attach(ui::TForm& form, platform::Os& os, std::string applicationTitle);

    const std::string& Language() const { return language_; }
    int ActiveLanguage() const { return active_; }   // 1-based
    void SetLanguage(const std::string& name);
    const std::vector<std::string>& LangNames() const { return langNames_; }
    const TranslationTable& Table() const { return table_; }
    int AppliedCount() const { return applied_; }   // languages applied since the window was built

    std::string GetText(const std::string& name) const;
    int MessageDlg(const std::string& text, TMsgDlgType type, const TMsgDlgButtons& buttons, int helpContext,
                   TMsgDlgBtn defaultButton = TMsgDlgBtn::mbOK, TMsgDlgBtn cancelButton = TMsgDlgBtn::mbCancel);

private:
    std::string Cell(const Row& row) const;   // current language, falling back to language 1
    void ApplyLanguage();
    bool Excluded(const std::string& component, const std::string& property) const;
    void WriteText(ui::TComponent& component, const std::string& property, const std::string& text);

    std::vector<std::string> langNames_;
    std::string language_;
    int active_ = 1;
    std::vector<std::uint8_t> translationData_;
    TranslationTable table_;
    std::vector<std::string> smartExcludeProps_;
    std::vector<std::string> excludedProperties_;
    std::vector<std::string> stringsTypes_;
    ui::TForm* form_ = nullptr;
    platform::Os* os_ = nullptr;
    std::string applicationTitle_;
    int applied_ = 0;
};

}  // namespace pelvane::i18n
