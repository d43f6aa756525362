#pragma once
// A label that looks like a hyperlink.
#include "ui/Components.h"

namespace pelvane::ui {

class TvantrelLinkLabel : public TLabel {
public:
    explicit TvantrelLinkLabel(std::string name);
};

}  // namespace pelvane::ui
