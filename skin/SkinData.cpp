#include "skin/SkinData.h"

#include <algorithm>

namespace pelvane::skin {

namespace {

constexpr std::string_view kElementNames[] = {"FormContent", "FormFrame", "FormCaption", "CloseButton",
                                              "Button",      "RadioButton", "RadioMark", "FocusCue"};
constexpr std::string_view kStateNames[] = {"Normal", "Hot", "Pressed", "Focused", "Disabled"};
static_assert(std::size(kElementNames) == kElementCount);
static_assert(std::size(kStateNames) == kStateCount);

constexpr std::uint8_t kMarker[] = {'P', 'V', 'S', 'K'};
constexpr std::uint8_t kMajor = 1;
constexpr std::uint8_t kMinor = 0;

// Reads forward through the data; once a read runs past the end it fails,
// and so does every read after it.
class Reader {
public:
    explicit Reader(std::span<const std::uint8_t> data) : data_(data) {}

    bool Ok() const { return ok_; }
    bool AtEnd() const { return ok_ && position_ == data_.size(); }

    std::span<const std::uint8_t> Take(std::size_t count)
    {
        if (!ok_ || data_.size() - position_ < count) {
            ok_ = false;
            return {};
        }
        const auto bytes = data_.subspan(position_, count);
        position_ += count;
        return bytes;
    }
    std::uint8_t Byte()
    {
        const auto bytes = Take(1);
        return bytes.empty() ? 0 : bytes[0];
    }
    std::string Text()
    {
        const auto bytes = Take(Byte());
        return {bytes.begin(), bytes.end()};
    }
    ui::TColor Rgb()
    {
        const auto bytes = Take(3);
        return bytes.empty() ? 0 : static_cast<ui::TColor>(bytes[0] | bytes[1] << 8 | bytes[2] << 16);
    }

private:
    std::span<const std::uint8_t> data_;
    std::size_t position_ = 0;
    bool ok_ = true;
};

template <std::size_t N>
int IndexOf(const std::string_view (&names)[N], const std::string& name)
{
    const auto it = std::find(std::begin(names), std::end(names), name);
    return it == std::end(names) ? -1 : static_cast<int>(it - std::begin(names));
}

}  // namespace

std::string_view ElementName(Element element) { return kElementNames[static_cast<int>(element)]; }
std::string_view StateName(State state) { return kStateNames[static_cast<int>(state)]; }

std::unique_ptr<TdxSkin> TdxSkin::Read(std::span<const std::uint8_t> data)
{
    Reader in(data);
    const auto marker = in.Take(sizeof(kMarker));
    if (!in.Ok() || !std::equal(marker.begin(), marker.end(), std::begin(kMarker))) return nullptr;
    const std::uint8_t major = in.Byte();
    const std::uint8_t minor = in.Byte();
    if (!in.Ok() || major != kMajor || minor != kMinor) return nullptr;

    std::unique_ptr<TdxSkin> skin(new TdxSkin);
    skin->name_ = in.Text();
    skin->displayName_ = in.Text();
    skin->groupName_ = in.Text();
    if (skin->name_.empty()) return nullptr;

    const int colorCount = in.Byte();
    for (int i = 0; i < colorCount && in.Ok(); ++i) {
        SkinColor color{in.Text(), std::nullopt};
        const std::uint8_t set = in.Byte();
        const bool twice = std::any_of(skin->colors_.begin(), skin->colors_.end(),
                                       [&](const SkinColor& known) { return known.name == color.name; });
        if (set > 1 || color.name.empty() || twice) return nullptr;
        if (set) color.color = in.Rgb();
        skin->colors_.push_back(std::move(color));
    }

    const int styleCount = in.Byte();
    for (int i = 0; i < styleCount && in.Ok(); ++i) {
        const int element = IndexOf(kElementNames, in.Text());
        const int state = IndexOf(kStateNames, in.Text());
        ElementStyle style;
        style.fill = in.Rgb();
        style.border = in.Rgb();
        style.text = in.Rgb();
        if (!in.Ok() || element < 0 || state < 0) return nullptr;
        auto& slot = skin->styles_[element][state];
        if (slot) return nullptr;
        slot = style;
    }

    if (!in.AtEnd()) return nullptr;
    for (const auto& element : skin->styles_) {
        if (!element[static_cast<int>(State::Normal)]) return nullptr;
    }
    return skin;
}

std::optional<ui::TColor> TdxSkin::Color(std::string_view name) const
{
    for (const auto& color : colors_) {
        if (color.name == name) return color.color;
    }
    return std::nullopt;
}

const ElementStyle& TdxSkin::Style(Element element, State state) const
{
    const auto& styles = styles_[static_cast<int>(element)];
    const auto& style = styles[static_cast<int>(state)];
    return style ? *style : *styles[static_cast<int>(State::Normal)];
}

}  // namespace pelvane::skin
