#pragma once
// The skin controller: selects the application's skin by name.
#include "ui/Components.h"

namespace pelvane::skin {

class TdxSkinController : public ui::TComponent {
public:
    explicit TdxSkinController(std::string name) : TComponent("TdxSkinController", std::move(name)) {}
    std::string SkinName;
    std::string UseImageSet = "imsDefault";

    std::optional<std::string> GetTextProperty(const std::string& name) const override
    {
        if (name == "SkinName") return SkinName;
        return std::nullopt;
    }
    bool SetTextProperty(const std::string& name, const std::string& value) override
    {
        if (name != "SkinName") return false;
        SkinName = value;
        return true;
    }
};

}  // namespace pelvane::skin
