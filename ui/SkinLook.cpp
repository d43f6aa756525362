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
constexpr TColor clActiveCaption = SystemColor(2);
constexpr TColor clInactiveCaption = SystemColor(3);
constexpr TColor clWindow = SystemColor(5);
constexpr TColor clWindowFrame = SystemColor(6);
constexpr TColor clCaptionText = SystemColor(9);
constexpr TColor clHighlight = SystemColor(13);
constexpr TColor clHighlightText = SystemColor(14);
constexpr TColor clBtnShadow = SystemColor(16);
constexpr TColor clGrayText = SystemColor(17);
constexpr TColor clBtnText = SystemColor(18);
constexpr TColor clInactiveCaptionText = SystemColor(19);
constexpr TColor clHotLight = SystemColor(26);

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

// High contrast: only the colours the user chose. The window and the radio
// buttons' captions on it in the window's colours, push buttons in the
// buttons', the caption bar active or inactive (Disabled), a border in the
// frame colour; hot, pressed and focused in the highlight. Every border stands
// out from the fill beside it, so no state depends on a shade of grey.
constexpr std::array<StateRow, skin::kElementCount> kHighContrast = {{
    // FormContent
    {{{clWindow, clWindowText, clWindowText}, {clWindow, clWindowText, clWindowText},
      {clWindow, clWindowText, clWindowText}, {clWindow, clWindowText, clWindowText},
      {clWindow, clWindowText, clGrayText}}},
    // FormFrame
    {{{clWindowFrame, clWindowFrame, clWindowText}, {clWindowFrame, clWindowFrame, clWindowText},
      {clWindowFrame, clWindowFrame, clWindowText}, {clWindowFrame, clWindowFrame, clWindowText},
      {clWindowFrame, clWindowFrame, clWindowText}}},
    // FormCaption
    {{{clActiveCaption, clActiveCaption, clCaptionText}, {clActiveCaption, clActiveCaption, clCaptionText},
      {clActiveCaption, clActiveCaption, clCaptionText}, {clActiveCaption, clActiveCaption, clCaptionText},
      {clInactiveCaption, clInactiveCaption, clInactiveCaptionText}}},
    // CloseButton
    {{{clActiveCaption, clActiveCaption, clCaptionText}, {clHighlight, clHighlight, clHighlightText},
      {clHighlight, clHighlightText, clHighlightText}, {clActiveCaption, clActiveCaption, clCaptionText},
      {clInactiveCaption, clInactiveCaption, clInactiveCaptionText}}},
    // Button
    {{{clBtnFace, clBtnText, clBtnText}, {clHighlight, clHighlight, clHighlightText},
      {clHighlight, clHighlightText, clHighlightText}, {clHighlight, clBtnText, clHighlightText},
      {clBtnFace, clGrayText, clGrayText}}},
    // RadioButton
    {{{clWindow, clWindowText, clWindowText}, {clWindow, clHighlight, clWindowText},
      {clHighlight, clHighlight, clWindowText}, {clWindow, clHighlight, clWindowText},
      {clWindow, clGrayText, clGrayText}}},
    // RadioMark
    {{{clWindowText, clWindowText, 0}, {clWindowText, clWindowText, 0}, {clHighlightText, clHighlightText, 0},
      {clWindowText, clWindowText, 0}, {clGrayText, clGrayText, 0}}},
    // FocusCue: drawn in the control's text colour instead (FocusCueColor)
    {{{0, clWindowText, 0}, {0, clWindowText, 0}, {0, clWindowText, 0}, {0, clWindowText, 0},
      {0, clWindowText, 0}}},
}};

// The labels in high contrast: text on the window, the band in the
// highlight, the link in the system's link colour.
constexpr std::array<LabelColors, kLabelRoleCount> kHighContrastLabels = {{
    {true, clWindow, clWindowText},       // Text
    {false, clHighlight, clHighlightText},  // Band
    {true, clWindow, clHotLight},         // Link
}};

// The messages that announce a new high-contrast state or new system colours.
constexpr unsigned WM_SYSCOLORCHANGE = 0x0015;
constexpr unsigned WM_SETTINGCHANGE = 0x001A;
constexpr unsigned WM_THEMECHANGED = 0x031A;
constexpr std::uintptr_t SPI_SETHIGHCONTRAST = 0x0043;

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

ElementStyle StyleOf(const Look& look, Element element, State state)
{
    const auto e = static_cast<std::size_t>(element);
    const auto s = static_cast<std::size_t>(state);
    if (look.highContrast) return kHighContrast[e][s];
    if (look.skin) return look.skin->Style(element, state);
    return kFlat[e][s];
}

TColor ContentColor(const Look& look, TColor formColor)
{
    if (look.highContrast || look.skin) return StyleOf(look, Element::FormContent, State::Normal).fill;
    return formColor;
}

TColor FocusCueColor(const Look& look, Element control, State state)
{
    if (look.highContrast) return StyleOf(look, control, state).text;
    return StyleOf(look, Element::FocusCue, State::Normal).border;
}

State CloseBoxState(const Look& look, bool active, State pointer)
{
    return look.highContrast && !active && pointer == State::Normal ? State::Disabled : pointer;
}

LabelRole RoleOf(bool link, bool transparent)
{
    if (link) return LabelRole::Link;
    return transparent ? LabelRole::Text : LabelRole::Band;
}

LabelColors LabelStyle(const Look& look, LabelRole role, const LabelColors& layout)
{
    return look.highContrast ? kHighContrastLabels[static_cast<std::size_t>(role)] : layout;
}

bool HighContrast::Update(unsigned message, std::uintptr_t wParam)
{
    const bool announced = message == WM_SYSCOLORCHANGE || message == WM_THEMECHANGED ||
                           (message == WM_SETTINGCHANGE && wParam == SPI_SETHIGHCONTRAST);
    if (!announced) return false;
    // New colours repaint even when the state stays: one high-contrast theme
    // for another, or the flat style's system colours.
    on_ = read_();
    return true;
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
