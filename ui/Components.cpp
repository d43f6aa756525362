#include "ui/Components.h"

#include <algorithm>

namespace pelvane::ui {

std::optional<std::string> TComponent::GetTextProperty(const std::string&) const { return std::nullopt; }
bool TComponent::SetTextProperty(const std::string&, const std::string&) { return false; }

void TControl::SetParent(TWinControl* parent)
{
    if (parent_) std::erase(parent_->controls_, this);
    parent_ = parent;
    if (parent_) {
        parent_->controls_.push_back(this);
        if (parentFont_) ParentFontChanged(parent_->Font());
    }
}

void TControl::SetBounds(TRect bounds)
{
    if (bounds == bounds_) return;
    bounds_ = bounds;
    if (peer_) peer_->BoundsChanged();
}

void TControl::SetCaption(const std::string& caption)
{
    if (caption == caption_) return;
    caption_ = caption;
    if (peer_) peer_->TextChanged();
}

void TControl::SetFont(const TFont& font)
{
    parentFont_ = false;
    if (font == font_) return;
    font_ = font;
    if (peer_) peer_->FontChanged();
    PassFontToFollowers();
}

void TControl::SetParentFont(bool follow)
{
    parentFont_ = follow;
    if (follow && parent_) ParentFontChanged(parent_->Font());
}

void TControl::ParentFontChanged(const TFont& font)
{
    if (!(font == font_)) {
        font_ = font;
        if (peer_) peer_->FontChanged();
    }
    PassFontToFollowers();
}

void TControl::PassFontToFollowers()
{
    if (auto* container = dynamic_cast<TWinControl*>(this)) {
        for (TControl* child : container->Controls()) {
            if (child->parentFont_) child->ParentFontChanged(font_);
        }
    }
}

void TControl::Click()
{
    if (OnClick) OnClick(*this);
}

void TControl::SetTabStop(bool tabStop)
{
    if (tabStop == tabStop_) return;
    tabStop_ = tabStop;
    if (peer_) peer_->StateChanged();
}

std::optional<std::string> TControl::GetTextProperty(const std::string& name) const
{
    if (name == "Caption") return caption_;
    if (name == "Hint") return Hint;
    return std::nullopt;
}

bool TControl::SetTextProperty(const std::string& name, const std::string& value)
{
    if (name == "Caption") {
        SetCaption(value);
    } else if (name == "Hint") {
        Hint = value;
    } else {
        return false;
    }
    return true;
}

void StableSortControls(std::vector<TControl*>& controls, long long (*key)(const TControl*))
{
    for (std::size_t i = 1; i < controls.size(); ++i) {
        TControl* const moving = controls[i];
        const long long movingKey = key(moving);
        std::size_t j = i;
        for (; j > 0 && movingKey < key(controls[j - 1]); --j) controls[j] = controls[j - 1];
        controls[j] = moving;
    }
}

std::vector<TControl*> TWinControl::TabList() const
{
    std::vector<TControl*> windowed;
    for (TControl* child : controls_) {
        if (child->IsWindowed()) windowed.push_back(child);
    }
    StableSortControls(windowed, [](const TControl* control) -> long long { return control->TabOrder; });
    return windowed;
}

TLabel::TLabel(std::string name, std::string className) : TControl(std::move(className), std::move(name))
{
    AutoSize = true;
}

void TcxRadioButton::SetChecked(bool checked)
{
    if (checked == checked_) return;
    checked_ = checked;
    if (checked && Parent()) {
        for (TControl* sibling : Parent()->Controls()) {
            auto* radio = dynamic_cast<TcxRadioButton*>(sibling);
            if (radio && radio != this) radio->SetChecked(false);
        }
    }
    SetTabStop(checked);
    if (Peer()) Peer()->StateChanged();
}

}  // namespace pelvane::ui
