// What the drawing decides before it draws: a control's state, the colours
// with and without a skin and in high contrast, and the parts of the skinned frame.
#include <gtest/gtest.h>

#include <tuple>
#include <utility>

#include "tests/host/Printers.h"
#include "ui/SkinLook.h"

namespace pelvane::test {
namespace {

using skin::Element;
using skin::State;
using ui::ControlFlags;
using ui::FramePart;

TEST(SkinLook, AControlIsDrawnInItsStrongestState)
{
    const struct {
        ControlFlags flags;
        State state;
    } cases[] = {
        {{}, State::Normal},
        {{.focused = true}, State::Focused},
        {{.hot = true, .focused = true}, State::Hot},
        {{.pressed = true, .hot = true, .focused = true}, State::Pressed},
        {{.pressed = true}, State::Pressed},
        {{.disabled = true, .pressed = true, .hot = true, .focused = true}, State::Disabled},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(ui::StateOf(c.flags), c.state) << "state " << static_cast<int>(c.state);
    }
}

// A skin that answers every element and state with colours naming them.
class NumberedSkin final : public skin::TdxSkinInfo {
public:
    std::optional<ui::TColor> Color(std::string_view) const override { return std::nullopt; }
    const skin::ElementStyle& Style(Element element, State state) const override
    {
        const auto e = static_cast<ui::TColor>(element);
        const auto s = static_cast<ui::TColor>(state);
        answer = {0x010000u * e + s, 0x020000u * e + s, 0x030000u * e + s};
        return answer;
    }
    mutable skin::ElementStyle answer;
};

TEST(SkinLook, WithASkinEveryElementAndStateComesFromIt)
{
    const NumberedSkin skin;
    for (int e = 0; e < skin::kElementCount; ++e) {
        for (int s = 0; s < skin::kStateCount; ++s) {
            const auto style = ui::StyleOf({&skin}, static_cast<Element>(e), static_cast<State>(s));
            EXPECT_EQ(style.fill, 0x010000u * e + s);
            EXPECT_EQ(style.border, 0x020000u * e + s);
            EXPECT_EQ(style.text, 0x030000u * e + s);
        }
    }
    EXPECT_EQ(ui::ContentColor({&skin}, ui::clBtnFace), 0u) << "the form content's fill, not the form's colour";
}

TEST(SkinLook, WithoutASkinTheFlatStyleUsesSystemColoursAndMarksEveryState)
{
    for (int e = 0; e < skin::kElementCount; ++e) {
        for (int s = 0; s < skin::kStateCount; ++s) {
            const auto style = ui::StyleOf({}, static_cast<Element>(e), static_cast<State>(s));
            SCOPED_TRACE(testing::Message() << "element " << e << " state " << s);
            EXPECT_TRUE(ui::IsSystemColor(style.border));
        }
    }
    // A push button shows hot, focused, pressed and disabled apart from normal.
    const auto button = [](State state) { return ui::StyleOf({}, Element::Button, state); };
    EXPECT_NE(button(State::Hot).border, button(State::Normal).border);
    EXPECT_NE(button(State::Focused).border, button(State::Normal).border);
    EXPECT_NE(button(State::Pressed).fill, button(State::Normal).fill);
    EXPECT_NE(button(State::Disabled).text, button(State::Normal).text);
    EXPECT_NE(ui::StyleOf({}, Element::FocusCue, State::Normal).border, button(State::Normal).fill)
        << "the focus cue must show on the button";
    EXPECT_EQ(ui::ContentColor({}, 0x00123456u), 0x00123456u) << "the form's own colour";
}

// Windows' own numbers for its colours and messages, as winuser.h has them.
enum : int {
    COLOR_ACTIVECAPTION = 2, COLOR_INACTIVECAPTION = 3, COLOR_WINDOW = 5, COLOR_WINDOWFRAME = 6, COLOR_WINDOWTEXT = 8,
    COLOR_CAPTIONTEXT = 9, COLOR_BTNFACE = 15, COLOR_HIGHLIGHT = 13, COLOR_HIGHLIGHTTEXT = 14, COLOR_GRAYTEXT = 17,
    COLOR_BTNTEXT = 18, COLOR_INACTIVECAPTIONTEXT = 19, COLOR_HOTLIGHT = 26,
};
enum : unsigned {
    WM_SYSCOLORCHANGE = 0x0015, WM_SETTINGCHANGE = 0x001A, WM_PAINT = 0x000F, WM_NCPAINT = 0x0085,
    WM_NCACTIVATE = 0x0086, WM_THEMECHANGED = 0x031A,
};
constexpr std::uintptr_t SPI_SETNONCLIENTMETRICS = 0x002A, SPI_SETHIGHCONTRAST = 0x0043;

constexpr ui::TColor Sys(int index) { return 0xFF000000u | static_cast<ui::TColor>(index); }

TEST(SkinLook, HighContrastTakesTheUsersColoursForEveryElementWhateverTheSkin)
{
    const NumberedSkin skin;
    const ui::Look contrast = {&skin, true};
    // What each element takes from the system, as Windows names the colours.
    const struct {
        Element element;
        State state;
        ui::TColor fill, text;
    } cases[] = {
        {Element::FormContent, State::Normal, Sys(COLOR_WINDOW), Sys(COLOR_WINDOWTEXT)},
        {Element::FormContent, State::Disabled, Sys(COLOR_WINDOW), Sys(COLOR_GRAYTEXT)},
        {Element::FormCaption, State::Normal, Sys(COLOR_ACTIVECAPTION), Sys(COLOR_CAPTIONTEXT)},
        {Element::FormCaption, State::Disabled, Sys(COLOR_INACTIVECAPTION), Sys(COLOR_INACTIVECAPTIONTEXT)},
        {Element::Button, State::Normal, Sys(COLOR_BTNFACE), Sys(COLOR_BTNTEXT)},
        {Element::Button, State::Hot, Sys(COLOR_HIGHLIGHT), Sys(COLOR_HIGHLIGHTTEXT)},
        {Element::Button, State::Pressed, Sys(COLOR_HIGHLIGHT), Sys(COLOR_HIGHLIGHTTEXT)},
        {Element::Button, State::Focused, Sys(COLOR_HIGHLIGHT), Sys(COLOR_HIGHLIGHTTEXT)},
        {Element::Button, State::Disabled, Sys(COLOR_BTNFACE), Sys(COLOR_GRAYTEXT)},
        {Element::RadioButton, State::Normal, Sys(COLOR_WINDOW), Sys(COLOR_WINDOWTEXT)},
        {Element::RadioButton, State::Pressed, Sys(COLOR_HIGHLIGHT), Sys(COLOR_WINDOWTEXT)},
        {Element::RadioButton, State::Disabled, Sys(COLOR_WINDOW), Sys(COLOR_GRAYTEXT)},
        {Element::CloseButton, State::Hot, Sys(COLOR_HIGHLIGHT), Sys(COLOR_HIGHLIGHTTEXT)},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << "element " << static_cast<int>(c.element) << " state " << static_cast<int>(c.state));
        const auto style = ui::StyleOf(contrast, c.element, c.state);
        EXPECT_EQ(style.fill, c.fill);
        EXPECT_EQ(style.text, c.text);
    }
    for (int s = 0; s < skin::kStateCount; ++s) {
        EXPECT_EQ(ui::StyleOf(contrast, Element::FormFrame, static_cast<State>(s)).fill, Sys(COLOR_WINDOWFRAME));
    }
    EXPECT_EQ(ui::ContentColor(contrast, ui::clBtnFace), Sys(COLOR_WINDOW));

    for (int e = 0; e < skin::kElementCount; ++e) {
        for (int s = 0; s < skin::kStateCount; ++s) {
            SCOPED_TRACE(testing::Message() << "element " << e << " state " << s);
            const auto element = static_cast<Element>(e);
            const auto state = static_cast<State>(s);
            const auto style = ui::StyleOf(contrast, element, state);
            EXPECT_TRUE(ui::IsSystemColor(style.border));
            const auto unskinned = ui::StyleOf({nullptr, true}, element, state);
            EXPECT_EQ(std::tie(style.fill, style.border, style.text),
                      std::tie(unskinned.fill, unskinned.border, unskinned.text))
                << "the same without a skin";
            if (element == Element::Button || element == Element::RadioButton) {
                // The check mark on its circle, the focus cue on the fill it is drawn on.
                const auto drawnOn = element == Element::Button ? style.fill : Sys(COLOR_WINDOW);
                EXPECT_EQ(ui::FocusCueColor(contrast, element, state), style.text);
                EXPECT_NE(ui::FocusCueColor(contrast, element, state), drawnOn);
                EXPECT_NE(ui::StyleOf(contrast, Element::RadioMark, state).fill,
                          ui::StyleOf(contrast, Element::RadioButton, state).fill);
            }
        }
    }
}

TEST(SkinLook, LabelsKeepTheLayoutsColoursUnlessInHighContrast)
{
    EXPECT_EQ(ui::RoleOf(true, true), ui::LabelRole::Link);
    EXPECT_EQ(ui::RoleOf(false, true), ui::LabelRole::Text);
    EXPECT_EQ(ui::RoleOf(false, false), ui::LabelRole::Band);
    const ui::LabelColors band = {false, 0x00FF8000u, 0x00E9E9E9u};
    const NumberedSkin skin;
    const auto kept = ui::LabelStyle({&skin}, ui::LabelRole::Band, band);
    EXPECT_EQ(std::tie(kept.transparent, kept.fill, kept.text), std::tie(band.transparent, band.fill, band.text));

    const struct {
        ui::LabelRole role;
        bool transparent;
        ui::TColor fill, text;
    } cases[] = {
        {ui::LabelRole::Text, true, Sys(COLOR_WINDOW), Sys(COLOR_WINDOWTEXT)},
        {ui::LabelRole::Band, false, Sys(COLOR_HIGHLIGHT), Sys(COLOR_HIGHLIGHTTEXT)},
        {ui::LabelRole::Link, true, Sys(COLOR_WINDOW), Sys(COLOR_HOTLIGHT)},
    };
    for (const auto& c : cases) {
        const auto colors = ui::LabelStyle({&skin, true}, c.role, band);
        EXPECT_EQ(colors.transparent, c.transparent) << static_cast<int>(c.role);
        if (!c.transparent) {
            EXPECT_EQ(colors.fill, c.fill) << static_cast<int>(c.role);
        }
        EXPECT_EQ(colors.text, c.text) << static_cast<int>(c.role);
    }
}

TEST(SkinLook, TheFocusCueAndTheCloseBoxStayTheSkinsWithoutHighContrast)
{
    const NumberedSkin skin;
    const ui::TColor skinsCue = ui::StyleOf({&skin}, Element::FocusCue, State::Normal).border;
    for (int s = 0; s < skin::kStateCount; ++s) {
        const auto state = static_cast<State>(s);
        EXPECT_EQ(ui::FocusCueColor({&skin}, Element::Button, state), skinsCue);
        EXPECT_EQ(ui::CloseBoxState({&skin}, false, state), state);
        EXPECT_EQ(ui::CloseBoxState({&skin, true}, true, state), state);
    }
    // An inactive caption's close box at rest in the inactive caption's colours, hot as ever.
    EXPECT_EQ(ui::CloseBoxState({&skin, true}, false, State::Normal), State::Disabled);
    EXPECT_EQ(ui::CloseBoxState({&skin, true}, false, State::Hot), State::Hot);
}

TEST(SkinLook, TheHighContrastStateIsReadAtStartAndOnEachChangeOnly)
{
    int reads = 0;
    bool system = true;
    ui::HighContrast contrast([&] {
        ++reads;
        return system;
    });
    EXPECT_EQ(reads, 1);
    EXPECT_TRUE(contrast.On());
    // Painting, activation and other settings leave it alone.
    for (const auto& [message, wParam] : {std::pair<unsigned, std::uintptr_t>{WM_PAINT, 0},
                                          {WM_NCPAINT, 1}, {WM_NCACTIVATE, 1}, {WM_SETTINGCHANGE, SPI_SETNONCLIENTMETRICS},
                                          {WM_SETTINGCHANGE, 0}}) {
        EXPECT_FALSE(contrast.Update(message, wParam)) << message << " " << wParam;
    }
    EXPECT_EQ(reads, 1);
    // Each announcement reads it once and repaints, also when only the colours changed.
    for (const auto& [message, wParam, now] : {std::tuple<unsigned, std::uintptr_t, bool>{WM_SETTINGCHANGE, SPI_SETHIGHCONTRAST, false},
                                               {WM_SYSCOLORCHANGE, 0, true}, {WM_THEMECHANGED, 0, true},
                                               {WM_SYSCOLORCHANGE, 0, true}}) {
        const int before = reads;
        system = now;
        EXPECT_TRUE(contrast.Update(message, wParam)) << message;
        EXPECT_EQ(reads, before + 1);
        EXPECT_EQ(contrast.On(), now);
    }
}

TEST(SkinLook, TheFramesPartsLieWhereThePointerFindsThem)
{
    // A frame of 3 pixels and a caption of 19 around a client of 537 x 528.
    const ui::TRect client = {3, 22, 537, 528};
    const auto withIcon = ui::LayOutFrame(543, 553, client, 16);
    const auto withoutIcon = ui::LayOutFrame(543, 553, client, 0);
    EXPECT_EQ(withIcon.caption, (ui::TRect{3, 3, 537, 19}));
    EXPECT_EQ(withIcon.closeBox.Right(), 540) << "the close box ends at the right border";
    EXPECT_EQ(withIcon.closeBox.Height, 19);
    EXPECT_EQ(withIcon.icon.Width, 16);
    EXPECT_GE(withIcon.text.Left, withIcon.icon.Right()) << "the text starts after the icon";
    EXPECT_LE(withIcon.text.Right(), withIcon.closeBox.Left) << "and ends before the close box";
    EXPECT_EQ(withoutIcon.icon.Width, 0);
    EXPECT_LT(withoutIcon.text.Left, withIcon.text.Left);

    const struct {
        int x, y;
        FramePart withIcon, withoutIcon;
    } points[] = {
        {0, 0, FramePart::Border, FramePart::Border},
        {2, 100, FramePart::Border, FramePart::Border},
        {3, 22, FramePart::Client, FramePart::Client},
        {539, 549, FramePart::Client, FramePart::Client},
        {540, 549, FramePart::Border, FramePart::Border},
        {300, 10, FramePart::Caption, FramePart::Caption},
        {300, 21, FramePart::Caption, FramePart::Caption},
        {539, 3, FramePart::CloseBox, FramePart::CloseBox},
        {withIcon.closeBox.Left, 21, FramePart::CloseBox, FramePart::CloseBox},
        {withIcon.closeBox.Left - 1, 10, FramePart::Caption, FramePart::Caption},
        {withIcon.icon.Left, withIcon.icon.Top, FramePart::SystemMenu, FramePart::Caption},
        {540, 10, FramePart::Border, FramePart::Border},
        {-1, 10, FramePart::Outside, FramePart::Outside},
        {543, 10, FramePart::Outside, FramePart::Outside},
    };
    for (const auto& p : points) {
        SCOPED_TRACE(testing::Message() << p.x << "," << p.y);
        EXPECT_EQ(ui::HitTest(withIcon, p.x, p.y), p.withIcon);
        EXPECT_EQ(ui::HitTest(withoutIcon, p.x, p.y), p.withoutIcon);
    }
}

TEST(SkinLook, AFrameWithoutACaptionHasNoCloseBoxOrIcon)
{
    const auto frame = ui::LayOutFrame(10, 10, {1, 1, 8, 8}, 16);
    EXPECT_EQ(frame.closeBox.Width, 0);
    EXPECT_EQ(frame.icon.Width, 0);
    for (int x = 0; x < 10; ++x) {
        EXPECT_NE(ui::HitTest(frame, x, 0), FramePart::CloseBox);
        EXPECT_NE(ui::HitTest(frame, x, 0), FramePart::Caption);
    }
}

}  // namespace
}  // namespace pelvane::test
