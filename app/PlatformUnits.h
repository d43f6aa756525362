#pragma once
// The platform's units that the start-up depends on, made in their fixed
// order before the program's first window exists and finalised in reverse
// once the window is destroyed: the painters manager, then the skin unit,
// which registers the skin's painter (when GDI+ is usable).
#include "platform/Platform.h"
#include "skin/Painters.h"

namespace pelvane {

class TPlatformUnits {
public:
    explicit TPlatformUnits(platform::Os& os);
    ~TPlatformUnits();
    TPlatformUnits(const TPlatformUnits&) = delete;
    TPlatformUnits& operator=(const TPlatformUnits&) = delete;

private:
    skin::TcxLookAndFeelPaintersManager painters_;
};

}  // namespace pelvane
