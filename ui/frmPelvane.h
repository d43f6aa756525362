#pragma once
// The main window. Its methods are defined by the folder of what they do:
// ui/frmPelvane.cpp the window itself, overlay/ the overlay style, logoff/ the
// log-off and the donation page, i18n/ the language.
#include <cstdint>
#include <string>

#include "app/Application.h"
#include "i18n/siLang.h"
#include "platform/Platform.h"
#include "skin/SkinController.h"
#include "ui/Form.h"
#include "ui/vantrelLinkLabel.h"

namespace pelvane {

class TfrmPelvane : public ui::TForm {
public:
    // Builds the window from its layout resource, then runs FormCreate.
    TfrmPelvane(TApplication& application, platform::Os& os, ui::TextMeasurer& measurer);

    // Components, in declaration order; the form owns them.
    skin::TdxSkinController* dxSkinController = nullptr;
    ui::TLabel* Label1 = nullptr;
    ui::TLabel* Label2 = nullptr;
    ui::TcxButton* btnApply = nullptr;
    ui::TcxButton* btnCancel = nullptr;
    ui::TvantrelLinkLabel* vantrelLinkLabel1 = nullptr;
    ui::TLabel* Label3 = nullptr;
    ui::TcxRadioButton* rbtnArrow = nullptr;
    ui::TcxRadioButton* rbtnSmallArrow = nullptr;
    ui::TcxRadioButton* rbtnNoArrow = nullptr;
    ui::TImage* Image1 = nullptr;
    ui::TImage* Image2 = nullptr;
    ui::TImage* Image3 = nullptr;
    i18n::TsiLang* siLang = nullptr;
    ui::TPanel* Panel1 = nullptr;
    ui::TImage* Image4 = nullptr;
    ui::TLabel* lblVersion = nullptr;

    // Event handlers: ui/frmPelvane.cpp, but btnApplyClick in overlay/OverlayStyle.cpp.
    void FormCreate(ui::TComponent& Sender);
    void btnCancelClick(ui::TComponent& Sender);
    void btnApplyClick(ui::TComponent& Sender);
    void Image4Click(ui::TComponent& Sender);
    void vantrelLinkLabel1Click(ui::TComponent& Sender);

    // logoff/Logoff.cpp
    void ShowDonation();
    void AddRunOnceDonation(const std::optional<std::string>& desktopUser);

    // Lays the window out again after a change of texts or fonts.
    void Relayout() override { Realign(measurer_); }

private:
    // i18n/LanguageChoice.cpp
    void ChooseLanguage();
    // overlay/OverlayStyle.cpp
    void SetShellIconOverlay(const std::string& path);
    void RemoveShellIconOverlay();
    std::string GetIconFileName();
    // logoff/Logoff.cpp
    void AskForLogout();
    bool ExitWindowsSession(std::uint32_t flags);

    TApplication& application_;
    platform::Os& os_;
    ui::TextMeasurer& measurer_;
};

}  // namespace pelvane
