#pragma once
// What a loaded skin tells the drawing code: the skin-wide colours by name and
// the colours of each element the window draws, per state. The painter loads
// it on the first request (TdxSkinLookAndFeelPainter::SkinInfo); the Win32
// view only reads it. Colours are ui::TColor, 0x00BBGGRR.
#include <cstdint>
#include <optional>
#include <string_view>

#include "ui/Components.h"

namespace pelvane::skin {

enum class Element : std::uint8_t {
    FormContent,   // the window's background and its text
    FormFrame,     // the border around the window
    FormCaption,   // the caption bar and the caption text
    CloseButton,   // the caption's close box: fill, border and glyph (text)
    Button,        // a push button
    RadioButton,   // a radio button's circle (fill, border) and caption (text)
    RadioMark,     // the dot of a checked radio button (fill)
    FocusCue,      // the mark around the focused control (border)
};
constexpr int kElementCount = 8;

enum class State : std::uint8_t { Normal, Hot, Pressed, Focused, Disabled };
constexpr int kStateCount = 5;

struct ElementStyle {
    ui::TColor fill = 0;
    ui::TColor border = 0;
    ui::TColor text = 0;
};

class TdxSkinInfo {
public:
    virtual ~TdxSkinInfo() = default;
    // A skin-wide colour ("ContentTextColor", ...); nothing when the skin leaves it unset.
    virtual std::optional<ui::TColor> Color(std::string_view name) const = 0;
    // An element's colours in a state; a state the skin does not give falls back to Normal.
    virtual const ElementStyle& Style(Element element, State state) const = 0;
};

// The skin of that name as the drawing code sees it: nothing when no painter of
// that name is registered (GDI+ unusable) or its data is missing or damaged,
// and the window is then drawn unskinned. The first call for a name loads its data;
// what it gives stays valid until the painter is unregistered at shutdown, after
// the window is destroyed.
const TdxSkinInfo* CurrentSkinInfo(std::string_view skinName);

}  // namespace pelvane::skin
