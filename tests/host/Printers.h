#pragma once
// How the host tests print the layout's types when an expectation fails,
// instead of their raw bytes.
#include <ostream>

#include "ui/Components.h"

namespace pelvane::ui {

// Its edges, then its size as the layout gives it.
inline void PrintTo(const TRect& r, std::ostream* out)
{
    *out << "left " << r.Left << ", top " << r.Top << ", right " << r.Right() << ", bottom " << r.Bottom() << " ("
         << r.Width << " x " << r.Height << ")";
}

}  // namespace pelvane::ui
