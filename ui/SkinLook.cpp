#include "ui/SkinLook.h"

#include <algorithm>
#include <array>

namespace pelvane::ui {

namespace {

using skin::Element;
using skin::ElementStyle;
using skin::State;

// System colours by their index, as the layout stores them.
constexpr TColor SystemColor(int index) { return 0xFF000000u | static_cast<TColor>(index); }
constexpr TColor clWindow = SystemColor(5);
constexpr TColor clWindowFrame = SystemColor(6);
constexpr TColor clHighlight = SystemColor(13);
constexpr TColor clBtnShadow = SystemColor(16);
constexpr TColor clGrayText = SystemColor(17);
constexpr TColor clBtnText = SystemColor(18);

using StateRow = std::array<ElementStyle, skin::kStateCount>;   // Normal, Hot, Pressed, Focused, Disabled

// The flat style: system colours, a one-pixel border, the highlight colour
// for hot and focused controls.
constexpr std::array<StateRow, skin::kElementCount> kFlat = {{
    // FormContent
    {{{clBtnFace, clBtnShadow, clWindowText}, {clBtnFace, clBtnShadow, clWindowText},
      {clBtnFace, clBtnShadow, clWindowText}, {clBtnFace, clBtnShadow, clWindowText},
      {clBtnFace, clBtnShadow, clGrayText}}},
    // FormFrame
    {{{clBtnFace, clWindowFrame, clBtnText}, {clBtnFace, clWindowFrame, clBtnText},
      {clBtnFace, clWindowFrame, clBtnText}, {clBtnFace, clWindowFrame, clBtnText},
      {clBtnFace, clBtnShadow, clGrayText}}},
    // FormCaption
    {{{clBtnFace, clBtnFace, clBtnText}, {clBtnFace, clBtnFace, clBtnText}, {clBtnFace, clBtnFace, clBtnText},
      {clBtnFace, clBtnFace, clBtnText}, {clBtnFace, clBtnFace, clGrayText}}},
    // CloseButton
    {{{clBtnFace, clBtnFace, clBtnText}, {clBtnFace, clHighlight, clBtnText}, {clBtnShadow, clHighlight, clBtnText},
      {clBtnFace, clBtnFace, clBtnText}, {clBtnFace, clBtnFace, clGrayText}}},
    // Button
    {{{clBtnFace, clBtnShadow, clBtnText}, {clBtnFace, clHighlight, clBtnText}, {clBtnShadow, clHighlight, clBtnText},
      {clBtnFace, clHighlight, clBtnText}, {clBtnFace, clBtnShadow, clGrayText}}},
    // RadioButton
    {{{clWindow, clBtnShadow, clBtnText}, {clWindow, clHighlight, clBtnText}, {clBtnFace, clHighlight, clBtnText},
      {clWindow, clBtnShadow, clBtnText}, {clBtnFace, clBtnShadow, clGrayText}}},
    // RadioMark
    {{{clWindowText, clWindowText, 0}, {clWindowText, clWindowText, 0}, {clWindowText, clWindowText, 0},
      {clWindowText, clWindowText, 0}, {clGrayText, clGrayText, 0}}},
    // FocusCue
    {{{0, clHighlight, 0}, {0, clHighlight, 0}, {0, clHighlight, 0}, {0, clHighlight, 0}, {0, clHighlight, 0}}},
}};

bool Contains(const TRect& r, int x, int y) { return x >= r.Left && x < r.Right() && y >= r.Top && y < r.Bottom(); }

}  // namespace

State StateOf(const ControlFlags& flags)
{
    if (flags.disabled) return State::Disabled;
    if (flags.pressed) return State::Pressed;
    if (flags.hot) return State::Hot;
    if (flags.focused) return State::Focused;
    return State::Normal;
}

ElementStyle StyleOf(const skin::TdxSkinInfo* skin, Element element, State state)
{
    if (skin) return skin->Style(element, state);
    return kFlat[static_cast<std::size_t>(element)][static_cast<std::size_t>(state)];
}

TColor ContentColor(const skin::TdxSkinInfo* skin, TColor formColor)
{
    return skin ? skin->Style(Element::FormContent, State::Normal).fill : formColor;
}

FrameLayout LayOutFrame(int width, int height, TRect client, int iconSize)
{
    FrameLayout frame;
    frame.width = width;
    frame.height = height;
    frame.client = client;
    frame.border = std::max(0, client.Left);
    const int captionHeight = std::max(0, client.Top - frame.border);
    frame.caption = {frame.border, frame.border, std::max(0, width - 2 * frame.border), captionHeight};
    if (captionHeight == 0) return frame;
    // A close box one and a half captions wide at the right, the icon at the left.
    const int closeWidth = std::min(frame.caption.Width, captionHeight * 3 / 2);
    frame.closeBox = {frame.caption.Right() - closeWidth, frame.caption.Top, closeWidth, captionHeight};
    int textLeft = frame.caption.Left + 8;
    if (iconSize > 0 && iconSize <= captionHeight) {
        frame.icon = {frame.caption.Left + 6, frame.caption.Top + (captionHeight - iconSize) / 2, iconSize, iconSize};
        textLeft = frame.icon.Right() + 6;
    }
    frame.text = {textLeft, frame.caption.Top, std::max(0, frame.closeBox.Left - 4 - textLeft), captionHeight};
    return frame;
}

FramePart HitTest(const FrameLayout& frame, int x, int y)
{
    if (x < 0 || y < 0 || x >= frame.width || y >= frame.height) return FramePart::Outside;
    if (Contains(frame.client, x, y)) return FramePart::Client;
    if (Contains(frame.closeBox, x, y)) return FramePart::CloseBox;
    if (Contains(frame.icon, x, y)) return FramePart::SystemMenu;
    if (Contains(frame.caption, x, y)) return FramePart::Caption;
    return FramePart::Border;
}

}  // namespace pelvane::ui
