#include "ui/frmPelvane.h"

#include "Settings.h"
#include "platform/Shell.h"
#include "platform/Streams.h"
#include "ui/FormReader.h"
#include "version/FileVersion.h"

namespace pelvane {

using namespace ui;

namespace {

template <class T>
std::unique_ptr<TComponent> Make(const std::string& name)
{
    return std::make_unique<T>(name);
}

// The component classes the layout may name.
struct ComponentClass {
    std::string_view name;
    std::unique_ptr<TComponent> (*make)(const std::string& name);
};
constexpr ComponentClass kComponentClasses[] = {
    {"TLabel", Make<TLabel>},
    {"TvantrelLinkLabel", Make<TvantrelLinkLabel>},
    {"TImage", Make<TImage>},
    {"TcxButton", Make<TcxButton>},
    {"TcxRadioButton", Make<TcxRadioButton>},
    {"TPanel", Make<TPanel>},
    {"TdxSkinController", Make<skin::TdxSkinController>},
    {"TsiLang", Make<i18n::TsiLang>},
};

std::unique_ptr<TComponent> CreateComponent(const std::string& className, const std::string& name)
{
    for (const ComponentClass& known : kComponentClasses) {
        if (className == known.name) return known.make(name);
    }
    return nullptr;
}

// Properties of the classes that have their own.
bool SetClassProperty(TComponent& component, const std::string& property, const LayoutValue& value)
{
    if (auto* skinController = dynamic_cast<skin::TdxSkinController*>(&component)) {
        if (property == "SkinName" && value.kind == LayoutValue::Kind::String) {
            skinController->SkinName = value.text;
            return true;
        }
        if (property == "UseImageSet" && value.kind == LayoutValue::Kind::Ident) {
            skinController->UseImageSet = value.text;
            return true;
        }
    }
    if (dynamic_cast<TPanel*>(&component) && (property == "BevelOuter" || property == "BevelInner")) {
        return value.kind == LayoutValue::Kind::Ident && value.text == "bvNone";   // the only border drawn here: none
    }
    if (auto* lang = dynamic_cast<i18n::TsiLang*>(&component)) return lang->ReadProperty(property, value);
    return false;
}

template <class T>
T* Find(const TForm& form, const std::string& name)
{
    auto* component = dynamic_cast<T*>(form.FindComponent(name));
    if (!component) throw EReadError("Komponente " + name + " fehlt im Formular");
    return component;
}

}  // namespace

TfrmPelvane::TfrmPelvane(TApplication& application, platform::Os& os, TextMeasurer& measurer)
    : TForm("TfrmPelvane", "frmPelvane"), application_(application), os_(os), measurer_(measurer)
{
    const TResourceStream layout(os, ClassName(), platform::RtRcData);
    LayoutBinding binding;
    binding.create = CreateComponent;
    binding.setProperty = SetClassProperty;
    binding.handlers = {
        {"FormCreate", [this](TComponent& s) { FormCreate(s); }},
        {"btnCancelClick", [this](TComponent& s) { btnCancelClick(s); }},
        {"btnApplyClick", [this](TComponent& s) { btnApplyClick(s); }},
        {"Image4Click", [this](TComponent& s) { Image4Click(s); }},
        {"vantrelLinkLabel1Click", [this](TComponent& s) { vantrelLinkLabel1Click(s); }},
    };
    ReadLayout(*this, ParseLayout({reinterpret_cast<const char*>(layout.Bytes().data()), layout.Size()}), binding);

    dxSkinController = Find<skin::TdxSkinController>(*this, "dxSkinController");
    Label1 = Find<TLabel>(*this, "Label1");
    Label2 = Find<TLabel>(*this, "Label2");
    btnApply = Find<TcxButton>(*this, "btnApply");
    btnCancel = Find<TcxButton>(*this, "btnCancel");
    vantrelLinkLabel1 = Find<TvantrelLinkLabel>(*this, "vantrelLinkLabel1");
    Label3 = Find<TLabel>(*this, "Label3");
    rbtnArrow = Find<TcxRadioButton>(*this, "rbtnArrow");
    rbtnSmallArrow = Find<TcxRadioButton>(*this, "rbtnSmallArrow");
    rbtnNoArrow = Find<TcxRadioButton>(*this, "rbtnNoArrow");
    Image1 = Find<TImage>(*this, "Image1");
    Image2 = Find<TImage>(*this, "Image2");
    Image3 = Find<TImage>(*this, "Image3");
    siLang = Find<i18n::TsiLang>(*this, "siLang");
    Panel1 = Find<TPanel>(*this, "Panel1");
    Image4 = Find<TImage>(*this, "Image4");
    lblVersion = Find<TLabel>(*this, "lblVersion");
    siLang->Attach(*this, os, application.Title());

    Relayout();
    SetActiveControl(FindNextControl(nullptr, true, true));   // the first tab stop: "Apply"
    if (OnCreate) application_.Guard([this] { OnCreate(*this); });
}

void TfrmPelvane::FormCreate(TComponent&)
{
    lblVersion->SetCaption("Version " + VersionToString(GetFileVersion(os_, os_.ModuleFileName())));
    ChooseLanguage();
}

void TfrmPelvane::btnCancelClick(TComponent&) { Close(); }

void TfrmPelvane::Image4Click(TComponent&) { OpenWebAddress(os_, Handle, settings::HomePage); }

void TfrmPelvane::vantrelLinkLabel1Click(TComponent&) { ShowDonation(); }

}  // namespace pelvane
