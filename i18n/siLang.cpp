/*
 * Switches a form's texts and fonts between languages and shows message dialogs with translated
 * titles and buttons. ReadProperty only stores the layout's values; Attach then decodes them into
 * table_ and finds the active language, so it has to come after the properties and before any
 * dialog. SetLanguage changes active_, which counts from 1, and has ApplyLanguage write the
 * matching cells into the form. GetText and MessageDlg look up the same table, with Cell choosing
 * the language.
 */
#include "i18n/siLang.h"

#include <algorithm>

#include "platform/Text.h"

namespace pelvane::i18n {

namespace {

// captionKey is the row key in stDlgsCaptions. result serves as the button's id in the request, as
// the default and cancel id, and so as the answer the caller gets.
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

// titleKey is looked up in stDlgsCaptions like a button's caption.
struct TypeInfo {
    TMsgDlgType type;
    const char* titleKey;   // none: the application's title
    platform::DialogRequest::Icon icon;
};
constexpr TypeInfo kTypes[] = {
    {TMsgDlgType::mtWarning, "Warning", platform::DialogRequest::Icon::Warning},
    {TMsgDlgType::mtError, "Error", platform::DialogRequest::Icon::Error},
    {TMsgDlgType::mtInformation, "Information", platform::DialogRequest::Icon::Information},
    {TMsgDlgType::mtConfirmation, "Confirm", platform::DialogRequest::Icon::Information},
    {TMsgDlgType::mtCustom, nullptr, platform::DialogRequest::Icon::None},
};

constexpr int IDCANCEL = 2;

}  // namespace

TsiLang::TsiLang(std::string name) : TComponent("TsiLang", std::move(name)) {}

// Returns true when the property is taken. A known name with a value of the wrong kind gives
// false, just as an unknown name does.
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
    // Only the name is kept; its number can be found once LangNames is known too, so Attach does
    // that and the properties may come in any order.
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

// Keeps pointers to the form and the system without owning them, so both must outlive their use
// here. The form's texts are not touched: they stay as laid out until SetLanguage moves to another
// number.
void TsiLang::Attach(ui::TForm& form, platform::Os& os, std::string applicationTitle)
{
    form_ = &form;
    os_ = &os;
    applicationTitle_ = std::move(applicationTitle);
    // At least one cell per row is kept, even when no languages are named.
    table_ = ReadTranslationData(translationData_, std::max<std::size_t>(langNames_.size(), 1), form.ClassName());
    for (std::size_t i = 0; i < langNames_.size(); ++i) {
        // Compares with exact case, unlike SetLanguage; without a match active_ keeps its value.
        if (langNames_[i] == language_) active_ = static_cast<int>(i) + 1;
    }
}

// Falls back to language 1 when the active cell is missing or empty: with active_ 2, the cells
// "Close" and "" give "Close".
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

// An unknown name selects the first language. With the names "English" and "German", "german"
// gives number 2 and language_ becomes "German", in the list's spelling.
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
    // The name may have changed while the number has not, as when an unknown name falls back to
    // the first language already in use; the form then needs no update.
    if (number == active_) return;
    active_ = number;
    ApplyLanguage();
}

namespace {

// The GDI character sets by the names of their constants.
constexpr std::pair<const char*, int> kCharsets[] = {
    {"ANSI_CHARSET", 0},        {"DEFAULT_CHARSET", 1},     {"SYMBOL_CHARSET", 2},      {"MAC_CHARSET", 77},
    {"SHIFTJIS_CHARSET", 128},  {"HANGEUL_CHARSET", 129},   {"JOHAB_CHARSET", 130},     {"GB2312_CHARSET", 134},
    {"CHINESEBIG5_CHARSET", 136}, {"GREEK_CHARSET", 161},   {"TURKISH_CHARSET", 162},   {"VIETNAMESE_CHARSET", 163},
    {"HEBREW_CHARSET", 177},    {"ARABIC_CHARSET", 178},    {"BALTIC_CHARSET", 186},    {"RUSSIAN_CHARSET", 204},
    {"THAI_CHARSET", 222},      {"EASTEUROPE_CHARSET", 238}, {"OEM_CHARSET", 255},
};

// An unknown name gives no value, and the callers then leave the font's character set as it is.
std::optional<int> Charset(const std::string& name, bool exactCase)
{
    for (const auto& [constant, value] : kCharsets) {
        if (exactCase ? name == constant : SameTextAscii(name, constant)) return value;
    }
    return std::nullopt;
}

// Also true for a row without cells.
bool AllEmpty(const Row& row)
{
    return std::all_of(row.cells.begin(), row.cells.end(), [](const std::string& cell) { return cell.empty(); });
}

}  // namespace

// smartExcludeProps_ holds full paths such as "btnOk.Hint" and blocks one component;
// excludedProperties_ holds bare names such as "Hint" and blocks that property on all components.
bool TsiLang::Excluded(const std::string& component, const std::string& property) const
{
    const std::string path = component + "." + property;
    return std::any_of(smartExcludeProps_.begin(), smartExcludeProps_.end(), [&](const std::string& p) { return SameTextAscii(p, path); }) ||
           std::any_of(excludedProperties_.begin(), excludedProperties_.end(), [&](const std::string& p) { return SameTextAscii(p, property); });
}

// An empty translation never clears a text: the component keeps what it shows.
void TsiLang::WriteText(ui::TComponent& component, const std::string& property, const std::string& text)
{
    if (text.empty() || Excluded(component.Name(), property)) return;
    const auto current = component.GetTextProperty(property);
    if (!current || *current == text) return;   // no such text property, or nothing to change
    component.SetTextProperty(property, text);
}

void TsiLang::ApplyLanguage()
{
    // Counted even when no form is attached.
    ++applied_;
    if (!form_) return;
    ui::TForm& form = *form_;
    // Gives null for a row whose cells are all empty, so callers must test the result before using
    // it.
    auto componentOf = [&](const Row& row) -> ui::TComponent* {
        if (AllEmpty(row)) return nullptr;   // rows of no use
        return SameTextAscii(row.key, form.ClassName()) ? &form : form.FindComponent(row.key);
    };
    auto isWindow = [&](const Row& row) { return SameTextAscii(row.key, form.ClassName()); };
    // The charset cell of a control: the last matching row, no fallback to language 1.
    auto charsetCell = [&](const std::string& key) -> std::string {
        std::string cell;
        for (const Row& row : table_.sections[stCharSets]) {
            const auto index = static_cast<std::size_t>(active_ - 1);
            if (SameTextAscii(row.key, key)) cell = index < row.cells.size() ? row.cells[index] : std::string();
        }
        return cell;
    };

    // The window's caption and hint first, then the other captions, hints and display labels.
    const std::pair<Section, const char*> texts[] = {{stCaptions, "Caption"}, {stHints, "Hint"}, {stDisplayLabels, "DisplayLabel"}};
    // Takes only the first two entries of texts: a display label is not written to the window
    // itself.
    for (const auto& [section, property] : {texts[0], texts[1]}) {
        for (const Row& row : table_.sections[section]) {
            if (isWindow(row) && componentOf(row)) WriteText(form, property, Cell(row));
        }
    }
    for (const auto& [section, property] : texts) {
        for (const Row& row : table_.sections[section]) {
            if (isWindow(row)) continue;
            if (ui::TComponent* component = componentOf(row)) WriteText(*component, property, Cell(row));
        }
    }

    // Fonts of the controls that have their own: charset, then face.
    for (const Row& row : table_.sections[stFonts]) {
        if (isWindow(row)) continue;
        // dynamic_cast passes null through, so rows without a usable component and components that
        // are not controls are both dropped by the next test.
        auto* control = dynamic_cast<ui::TControl*>(componentOf(row));
        if (!control || control->ParentFont()) continue;
        // Works on a copy and compares at the end, so SetFont is called once with both changes,
        // and not at all when nothing differs.
        ui::TFont font = control->Font();
        if (const auto charset = Charset(charsetCell(row.key), false)) font.Charset = *charset;
        if (const std::string face = Cell(row); !face.empty()) font.Name = face;
        if (!(font == control->Font())) control->SetFont(font);
    }
    // The window's font: face, then charset (spelled exactly); its followers take both over.
    for (const Row& row : table_.sections[stFonts]) {
        if (!isWindow(row) || !componentOf(row)) continue;
        ui::TFont font = form.Font();
        if (const std::string face = Cell(row); !face.empty()) font.Name = face;
        if (const auto charset = Charset(charsetCell(row.key), true)) font.Charset = *charset;
        if (!(font == form.Font())) form.SetFont(font);
    }

    // Other texts, by "component.property".
    for (const Row& row : table_.sections[stOtherStrings]) {
        // Splits at the first dot only: "edtName.Font.Name" would address the property "Font.Name"
        // of edtName.
        const auto dot = row.key.find('.');
        if (dot == std::string::npos || AllEmpty(row)) continue;
        if (ui::TComponent* component = form.FindComponent(row.key.substr(0, dot))) {
            WriteText(*component, row.key.substr(dot + 1), Cell(row));
        }
    }
    // Laid out once, after all texts and fonts are in place, since both can change the sizes
    // needed.
    form.Relayout();
}

// Needs a prior Attach, because os_ is used without a test. The unnamed int is ignored.
int TsiLang::MessageDlg(const std::string& text, TMsgDlgType type, const TMsgDlgButtons& buttons, int,
                        TMsgDlgBtn defaultButton, TMsgDlgBtn cancelButton)
{
    // A key without a row gives an empty caption rather than the key.
    auto caption = [&](const char* key) {
        const Row* row = table_.Find(stDlgsCaptions, key);
        return row ? Cell(*row) : std::string();
    };
    platform::DialogRequest request;
    request.owner = os_->GetActiveWindow();
    if (request.owner == 0 && form_) request.owner = form_->Handle;
    for (const TypeInfo& info : kTypes) {
        if (info.type != type) continue;
        request.title = info.titleKey ? caption(info.titleKey) : applicationTitle_;
        request.icon = info.icon;
    }
    request.content = text;
    // The table sets the order, not the caller's set: Cancel and Yes appear as Yes, Cancel. The
    // default id is noted even if that button is not among those shown; the message window path
    // below checks for this.
    for (const ButtonInfo& info : kButtons) {
        if (buttons.contains(info.button)) request.buttons.push_back({info.result, caption(info.captionKey)});
        if (info.button == defaultButton) request.defaultButton = info.result;
    }
    request.allowCancel = true;   // Escape and the close box answer IDCANCEL
    // An empty answer means the task dialog could not be used; only then does the code below run.
    if (auto answer = os_->TaskDialogIndirect(request)) return *answer;

    // No task dialog on this system: the component's own message window. Its
    // automatic default is the first button, its cancel answer that of Cancel,
    // else No, else OK.
    if (type == TMsgDlgType::mtConfirmation) request.icon = platform::DialogRequest::Icon::Question;
    const bool defaultShown = std::any_of(request.buttons.begin(), request.buttons.end(),
                                          [&](const platform::DialogButton& b) { return b.id == request.defaultButton; });
    // mbOK counts as the automatic default here, even when OK is shown: for Yes and OK with
    // default mbOK the default becomes Yes, id 6.
    if ((defaultButton == TMsgDlgBtn::mbOK || !defaultShown) && !request.buttons.empty()) {
        request.defaultButton = request.buttons.front().id;
    }
    // Stays in force when none of the candidates below is among the buttons.
    request.cancelResult = IDCANCEL;
    // The caller's choice comes first. For Yes and No with cancelButton mbCancel, the first two
    // candidates are not shown, so No is taken and the result is 7.
    const TMsgDlgBtn cancelOrder[] = {cancelButton, TMsgDlgBtn::mbCancel, TMsgDlgBtn::mbNo, TMsgDlgBtn::mbOK};
    for (TMsgDlgBtn candidate : cancelOrder) {
        if (!buttons.contains(candidate)) continue;
        // The result is dereferenced without a test, so each button that can be in the set needs
        // an entry in kButtons.
        request.cancelResult = std::find_if(std::begin(kButtons), std::end(kButtons), [&](const ButtonInfo& b) {
                                   return b.button == candidate;
                               })->result;
        break;
    }
    return os_->MessageWindow(request);
}

}  // namespace pelvane::i18n
