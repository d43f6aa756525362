#pragma once
// The skin data as the build stores it in the resource "DXSKINS"/<skin name>
// (written by tools/make_skin.py from skin/vantrelWhite.skin). All numbers
// are single bytes; a text is a length byte and that many UTF-8 bytes.
//
//   marker        4 bytes "PVSK"
//   version       major 1, minor 0
//   name, display name, group name      three texts
//   colour count  then per colour: its name (text), 0 (not set) or 1 (set),
//                 and when set red, green, blue
//   style count   then per style: element name (text), state name (text),
//                 fill, border and text colour as red, green, blue each
//
// The data ends with the last style. Every element of skin::Element has a
// style for "Normal"; no colour and no element/state pair comes twice.
#include <array>
#include <memory>
#include <span>
#include <string>
#include <vector>

#include "skin/SkinInfo.h"

namespace pelvane::skin {

struct SkinColor {
    std::string name;
    std::optional<ui::TColor> color;   // nothing: the skin leaves it unset
};

class TdxSkin final : public TdxSkinInfo {
public:
    // The skin in `data`, or nothing when the data is damaged, truncated or
    // of another format or version. Reads only inside `data`.
    static std::unique_ptr<TdxSkin> Read(std::span<const std::uint8_t> data);

    const std::string& Name() const { return name_; }
    const std::string& DisplayName() const { return displayName_; }
    const std::string& GroupName() const { return groupName_; }
    const std::vector<SkinColor>& Colors() const { return colors_; }   // in their stored order

    std::optional<ui::TColor> Color(std::string_view name) const override;
    const ElementStyle& Style(Element element, State state) const override;

private:
    TdxSkin() = default;

    std::string name_, displayName_, groupName_;
    std::vector<SkinColor> colors_;
    std::array<std::array<std::optional<ElementStyle>, kStateCount>, kElementCount> styles_;
};

// The names the data uses for elements and states: the enumerators' own.
std::string_view ElementName(Element element);
std::string_view StateName(State state);

}  // namespace pelvane::skin
