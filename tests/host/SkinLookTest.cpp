// What the drawing decides before it draws: a control's state, the colours
// with and without a skin, and the parts of the skinned frame.
#include <gtest/gtest.h>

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
            const auto style = ui::StyleOf(&skin, static_cast<Element>(e), static_cast<State>(s));
            EXPECT_EQ(style.fill, 0x010000u * e + s);
            EXPECT_EQ(style.border, 0x020000u * e + s);
            EXPECT_EQ(style.text, 0x030000u * e + s);
        }
    }
    EXPECT_EQ(ui::ContentColor(&skin, ui::clBtnFace), 0u) << "the form content's fill, not the form's colour";
}

TEST(SkinLook, WithoutASkinTheFlatStyleUsesSystemColoursAndMarksEveryState)
{
    for (int e = 0; e < skin::kElementCount; ++e) {
        for (int s = 0; s < skin::kStateCount; ++s) {
            const auto style = ui::StyleOf(nullptr, static_cast<Element>(e), static_cast<State>(s));
            SCOPED_TRACE(testing::Message() << "element " << e << " state " << s);
            EXPECT_TRUE(ui::IsSystemColor(style.border));
        }
    }
    // A push button shows hot, focused, pressed and disabled apart from normal.
    const auto button = [](State state) { return ui::StyleOf(nullptr, Element::Button, state); };
    EXPECT_NE(button(State::Hot).border, button(State::Normal).border);
    EXPECT_NE(button(State::Focused).border, button(State::Normal).border);
    EXPECT_NE(button(State::Pressed).fill, button(State::Normal).fill);
    EXPECT_NE(button(State::Disabled).text, button(State::Normal).text);
    EXPECT_NE(ui::StyleOf(nullptr, Element::FocusCue, State::Normal).border, button(State::Normal).fill)
        << "the focus cue must show on the button";
    EXPECT_EQ(ui::ContentColor(nullptr, 0x00123456u), 0x00123456u) << "the form's own colour";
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
