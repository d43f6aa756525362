#include "i18n/siLang.h"

#include "platform/Text.h"

namespace pelvane::i18n {

namespace {

struct ButtonInfo {
    TMsgDlgBtn button;
    const char* captionKey;
    int result;
};
// The fixed button order of every dialog.
constexpr ButtonInfo kButtons[] = {
    {TMsgDlgBtn::mbYes, "Yes", 6},           {TMsgDlgBtn::mbNo, "No", 7},
    {TMsgDlgBtn::mbOK, "OK", 1},             {TMsgDlgBtn::mbCancel, "Cancel", 2},
    {TMsgDlgBtn::mbAbort, "Abort", 3},       {TMsgDlgBtn::mbRetry, "Retry", 4},
    {TMsgDlgBtn::mbIgnore, "Ignore", 5},     {TMsgDlgBtn::mbAll, "All", 12},
    {TMsgDlgBtn::mbNoToAll, "No To All", 13}, {TMsgDlgBtn::mbYesToAll, "Yes To All", 14},
    {TMsgDlgBtn::mbHelp, "Help", -1},        {TMsgDlgBtn::mbClose, "Close", 8},
};

struct TypeInfo {
    TMsgDlgType type;
    const char* titleKey;   // none: the application's title
    platform::TaskDialogRequest::Icon icon;
};
constexpr TypeInfo kTypes[] = {
    {TMsgDlgType::mtWarning, "Warning", platform::TaskDialogRequest::Icon::Warning},
    {TMsgDlgType::mtError, "Error", platform::TaskDialogRequest::Icon::Error},
    {TMsgDlgType::mtInformation, "Information", platform::TaskDialogRequest::Icon::Information},
    {TMsgDlgType::mtConfirmation, "Confirm", platform::TaskDialogRequest::Icon::Information},
    {TMsgDlgType::mtCustom, nullptr, platform::TaskDialogRequest::Icon::None},
};

constexpr int IDCANCEL = 2;
constexpr int IDNO = 7;

}  // namespace

TsiLang::TsiLang(std::string name) : TComponent("TsiLang", std::move(name)) {}

bool TsiLang::ReadProperty(const std::string& property, const ui::LayoutValue& value)
{
    using Kind = ui::LayoutValue::Kind;
    auto list = [&](std::vector<std::string>& target) {
        if (value.kind != Kind::Set) return false;
        target = value.items;
        return true;
    };
    if (property == "LangNames.Strings") return list(langNames_);
    if (property == "SmartExcludeProps.Strings") return list(smartExcludeProps_);
    if (property == "ExcludedProperties.Strings") return list(excludedProperties_);
    if (property == "StringsTypes.Strings") return list(stringsTypes_);
    if (property == "Language" && value.kind == Kind::String) {
        language_ = value.text;
        return true;
    }
    if (property == "TranslationData" && value.kind == Kind::Binary) {
        translationData_ = value.bytes;
        return true;
    }
    // Settings whose stored values are the only ones this window uses.
    if ((property == "NumOfLanguages" || property == "LangDelim" || property == "Version") && value.kind == Kind::Integer) {
        return true;
    }
    if (property == "UseDefaultLanguage" && value.kind == Kind::Ident) return true;
    return false;
}

void TsiLang::Attach(ui::TForm& form, platform::Os& os, std::string applicationTitle)
{
    form_ = &form;
    os_ = &os;
    applicationTitle_ = std::move(applicationTitle);
    table_ = ReadTranslationData(translationData_, std::max<std::size_t>(langNames_.size(), 1), form.ClassName());
    for (std::size_t i = 0; i < langNames_.size(); ++i) {
        if (langNames_[i] == language_) active_ = static_cast<int>(i) + 1;
    }
}

std::string TsiLang::Cell(const Row& row) const
{
    const auto index = static_cast<std::size_t>(active_ - 1);
    if (index < row.cells.size() && !row.cells[index].empty()) return row.cells[index];
    return row.cells.empty() ? std::string() : row.cells.front();
}

std::string TsiLang::GetText(const std::string& name) const
{
    const Row* row = table_.Find(stStrings, name);
    return row ? Cell(*row) : std::string();
}

void TsiLang::SetLanguage(const std::string& name)
{
    if (name == language_) return;
    int number = 1;
    std::string chosen = langNames_.empty() ? name : langNames_.front();
    for (std::size_t i = 0; i < langNames_.size(); ++i) {
        if (SameTextAscii(langNames_[i], name)) {
            number = static_cast<int>(i) + 1;
            chosen = langNames_[i];
        }
    }
    language_ = chosen;
    if (number == active_) return;
    active_ = number;
    ApplyLanguage();
}

void TsiLang::ApplyLanguage()
{
    ++applied_;
}

int TsiLang::MessageDlg(const std::string& text, TMsgDlgType type, const TMsgDlgButtons& buttons, int,
                        TMsgDlgBtn defaultButton, TMsgDlgBtn cancelButton)
{
    auto caption = [&](const char* key) {
        const Row* row = table_.Find(stDlgsCaptions, key);
        return row ? Cell(*row) : std::string();
    };
    platform::TaskDialogRequest request;
    request.owner = os_->GetActiveWindow();
    if (request.owner == 0 && form_) request.owner = form_->Handle;
    for (const TypeInfo& info : kTypes) {
        if (info.type != type) continue;
        request.title = info.titleKey ? caption(info.titleKey) : applicationTitle_;
        request.icon = info.icon;
    }
    request.content = text;
    for (const ButtonInfo& info : kButtons) {
        if (buttons.contains(info.button)) request.buttons.push_back({info.result, caption(info.captionKey)});
        // mbOK as the default means the automatic choice: the first button.
        if (info.button == defaultButton) request.defaultButton = info.result;
    }
    (void)cancelButton;   // the task dialog is cancelled by Escape and its close box, answering IDCANCEL
    request.allowCancel = true;
    if (auto answer = os_->TaskDialogIndirect(request)) return *answer;

    // No task dialog on this system: a plain message box with the same answers.
    constexpr std::uint32_t MB_YESNO = 0x4, MB_ICONQUESTION = 0x20;
    const int answer = os_->MessageBox(request.owner, text, request.title, MB_YESNO | MB_ICONQUESTION);
    return answer == IDCANCEL ? IDNO : answer;
}

}  // namespace pelvane::i18n
