#pragma once
// The skin unit: the painter of the application's skin "vantrelWhite", its
// registration with the painters manager at start-up and its removal at
// shutdown.
#include <memory>
#include <string>

#include "skin/Painters.h"

namespace pelvane::skin {

class TdxSkinvantrelWhitePainter final : public TdxSkinLookAndFeelPainter {
public:
    using TdxSkinLookAndFeelPainter::TdxSkinLookAndFeelPainter;
    std::string LookAndFeelName() const override { return "vantrelWhite"; }
};

// The skins this unit provides: a name and how to make its painter.
struct SkinEntry {
    const char* name;
    std::unique_ptr<TdxSkinLookAndFeelPainter> (*create)(std::string ASkinResName, platform::Os& ASkinResInstance);
};
extern const SkinEntry kSkins[1];

// With GDI+ usable, one painter per table entry, its data in the running
// module; without it, nothing.
void RegisterSkinPainters(platform::Os& os);
// Each entry's skin by name, when the painters manager still exists.
void UnregisterSkinPainters();

// The unit's initialisation and finalisation, through the units loader.
void InitializeSkinUnit(platform::Os& os);
void FinalizeSkinUnit();

}  // namespace pelvane::skin
