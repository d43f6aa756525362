#pragma once
// What the drawing of the window decides without Windows: which state a
// control is drawn in, the colours of an element with or without a skin or in
// high contrast, and where the parts of the skinned frame lie.
#include <cstdint>
#include <functional>
#include <utility>

#include "skin/SkinInfo.h"
#include "ui/Components.h"

namespace pelvane::ui {

// What a control reports about itself when it is drawn.
struct ControlFlags {
    bool disabled = false;
    bool pressed = false;
    bool hot = false;
    bool focused = false;
};

// The one state the body of a control is drawn in. Focus is drawn on top of
// it as its own cue, so a focused control that is hot or pressed still shows it.
skin::State StateOf(const ControlFlags& flags);

// What the colours come from: the skin (none: the flat style), unless the
// system asks for high contrast.
struct Look {
    const skin::TdxSkinInfo* skin = nullptr;
    bool highContrast = false;
};

// The colours of an element in a state: in high contrast the system's own
// colours only, whatever the skin; else the skin's, or without a skin the flat
// style in the system's colours (system TColor values).
skin::ElementStyle StyleOf(const Look& look, skin::Element element, skin::State state);

// The window's background: in high contrast the system's window colour, else
// the skin's form content, or the form's own colour.
TColor ContentColor(const Look& look, TColor formColor);

// The mark around a focused control of this element in this state. High
// contrast draws it in the control's text colour, which shows on its fill.
TColor FocusCueColor(const Look& look, skin::Element control, skin::State state);

// The close box's state: in high contrast an inactive caption's box at rest
// takes the inactive caption's colours.
skin::State CloseBoxState(const Look& look, bool active, skin::State pointer);

// A label as the layout gives it, and the colours it is drawn in. A label
// without a fill of its own shows the window's background.
enum class LabelRole : std::uint8_t { Text, Band, Link };
constexpr int kLabelRoleCount = 3;
struct LabelColors {
    bool transparent = true;
    TColor fill = 0;
    TColor text = 0;
};
LabelRole RoleOf(bool link, bool transparent);
LabelColors LabelStyle(const Look& look, LabelRole role, const LabelColors& layout);

// Whether the system asks for high contrast, as the window knows it: read when
// made and again on each message that announces a change, never while painting.
class HighContrast {
public:
    explicit HighContrast(std::function<bool()> read) : read_(std::move(read)), on_(read_()) {}
    bool On() const { return on_; }
    // Reads the state again after a message that announces a change of it or of
    // the system's colours: true when the window has to repaint everything.
    bool Update(unsigned message, std::uintptr_t wParam);

private:
    std::function<bool()> read_;
    bool on_;
};

// The skinned frame, in window coordinates: the system's frame thickness and
// caption height (so the client area keeps its size), drawn by the skin.
struct FrameLayout {
    int width = 0, height = 0;
    TRect client;
    int border = 0;
    TRect caption;    // between the top border and the client area
    TRect icon;       // empty when the window has no icon
    TRect closeBox;
    TRect text;       // where the caption's text goes
};
FrameLayout LayOutFrame(int width, int height, TRect client, int iconSize);

enum class FramePart { Client, Caption, CloseBox, SystemMenu, Border, Outside };
FramePart HitTest(const FrameLayout& frame, int x, int y);

}  // namespace pelvane::ui
