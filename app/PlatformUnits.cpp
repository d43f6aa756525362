/*
 * Ties the skin unit's set-up and tear-down to one object's lifetime, within that of painters_.
 */
#include "app/PlatformUnits.h"

#include "skin/vantrelWhite.h"

namespace pelvane {

TPlatformUnits::TPlatformUnits(platform::Os& os) { skin::InitializeSkinUnit(os); }

TPlatformUnits::~TPlatformUnits() { skin::FinalizeSkinUnit(); }

}  // namespace pelvane
