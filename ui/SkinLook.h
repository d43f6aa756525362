#pragma once
// What the drawing of the window decides without Windows: which state a
// control is drawn in, the colours of an element with or without a skin, and
// where the parts of the skinned frame lie.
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

// The colours of an element in a state: the skin's, or without a skin the
// flat style in the system's colours (system TColor values).
skin::ElementStyle StyleOf(const skin::TdxSkinInfo* skin, skin::Element element, skin::State state);

// The window's background: the skin's form content, or the form's own colour.
TColor ContentColor(const skin::TdxSkinInfo* skin, TColor formColor);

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
