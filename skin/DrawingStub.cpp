// Temporary: replaced by the skin model at merge
#include <array>
#include <map>
#include <string>

#include "skin/SkinInfo.h"

namespace pelvane::skin {

namespace {

constexpr ui::TColor Rgb(int r, int g, int b) { return static_cast<ui::TColor>(r | (g << 8) | (b << 16)); }
constexpr ui::TColor kWhite = Rgb(255, 255, 255);
constexpr ui::TColor kText = Rgb(59, 59, 59);
constexpr ui::TColor kBorder = Rgb(184, 184, 184);
constexpr ui::TColor kHighlightBorder = Rgb(171, 171, 171);
constexpr ui::TColor kLine = Rgb(155, 155, 155);
constexpr ui::TColor kSelection = Rgb(205, 230, 247);
constexpr ui::TColor kAccent = Rgb(0, 114, 198);

using Row = std::array<ElementStyle, kStateCount>;   // Normal, Hot, Pressed, Focused, Disabled

class StubInfo final : public TdxSkinInfo {
public:
    std::optional<ui::TColor> Color(std::string_view name) const override
    {
        static const std::map<std::string, ui::TColor, std::less<>> colors = {
            {"ContainerBorderColor", kBorder}, {"ContainerHighlightBorderColor", kHighlightBorder},
            {"ContentColor", kWhite},          {"ContentTextColor", kText},
            {"SelectionColor", kSelection},    {"SpreadSheetSelectionColor", kAccent},
        };
        auto it = colors.find(name);
        if (it == colors.end()) return std::nullopt;
        return it->second;
    }
    const ElementStyle& Style(Element element, State state) const override
    {
        static const std::array<Row, kElementCount> styles = {{
            {{{kWhite, kBorder, kText}, {kWhite, kBorder, kText}, {kWhite, kBorder, kText}, {kWhite, kBorder, kText},
              {kWhite, kBorder, kLine}}},
            {{{kWhite, kBorder, kText}, {kWhite, kBorder, kText}, {kWhite, kBorder, kText}, {kWhite, kBorder, kText},
              {kWhite, kHighlightBorder, kLine}}},
            {{{kWhite, kWhite, kText}, {kWhite, kWhite, kText}, {kWhite, kWhite, kText}, {kWhite, kWhite, kText},
              {kWhite, kWhite, kLine}}},
            {{{kWhite, kWhite, kText}, {kSelection, kSelection, kText}, {kAccent, kAccent, kWhite},
              {kWhite, kWhite, kText}, {kWhite, kWhite, kLine}}},
            {{{kWhite, kBorder, kText}, {kWhite, kAccent, kText}, {kSelection, kAccent, kText},
              {kWhite, kHighlightBorder, kText}, {kWhite, kBorder, kLine}}},
            {{{kWhite, kHighlightBorder, kText}, {kWhite, kAccent, kText}, {kSelection, kAccent, kText},
              {kWhite, kHighlightBorder, kText}, {kWhite, kBorder, kLine}}},
            {{{kAccent, kAccent, kAccent}, {kAccent, kAccent, kAccent}, {kAccent, kAccent, kAccent},
              {kAccent, kAccent, kAccent}, {kLine, kLine, kLine}}},
            {{{kWhite, kAccent, kText}, {kWhite, kAccent, kText}, {kWhite, kAccent, kText}, {kWhite, kAccent, kText},
              {kWhite, kAccent, kText}}},
        }};
        return styles[static_cast<std::size_t>(element)][static_cast<std::size_t>(state)];
    }
};

}  // namespace

const TdxSkinInfo* CurrentSkinInfo(std::string_view skinName)
{
    static const StubInfo info;
    return skinName == "vantrelWhite" ? &info : nullptr;
}

}  // namespace pelvane::skin
