#include "ui/vantrelLinkLabel.h"

namespace pelvane::ui {

TvantrelLinkLabel::TvantrelLinkLabel(std::string name) : TLabel(std::move(name), "TvantrelLinkLabel")
{
    Cursor = crHandPoint;
    TFont font = Font();
    font.Color = 0x996F00;   // red 0, green 111, blue 153
    font.Style = TFontStyles{.underline = true};
    SetFont(font);   // as with any font change, it no longer follows its parent's font
}

}  // namespace pelvane::ui
