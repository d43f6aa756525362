#include "skin/vantrelWhite.h"

namespace pelvane::skin {

namespace {

template <class Painter>
std::unique_ptr<TdxSkinLookAndFeelPainter> Create(std::string ASkinResName, platform::Os& ASkinResInstance)
{
    return std::make_unique<Painter>(std::move(ASkinResName), ASkinResInstance);
}

}  // namespace

const SkinEntry kSkins[1] = {
    {"vantrelWhite", &Create<TdxSkinvantrelWhitePainter>},
};

void RegisterSkinPainters(platform::Os& os)
{
    if (!os.GdiplusCheck()) return;
    TcxLookAndFeelPaintersManager* manager = TcxLookAndFeelPaintersManager::Instance();
    if (!manager) return;
    for (const auto& entry : kSkins) manager->Register(entry.create(entry.name, os));
}

void UnregisterSkinPainters()
{
    TcxLookAndFeelPaintersManager* manager = TcxLookAndFeelPaintersManager::Instance();
    if (!manager) return;
    for (const auto& entry : kSkins) manager->Unregister(entry.name);
}

void InitializeSkinUnit(platform::Os& os)
{
    dxUnitsLoader().AddUnit([&os] { RegisterSkinPainters(os); }, &UnregisterSkinPainters);
}

void FinalizeSkinUnit() { dxUnitsLoader().RemoveUnit(&UnregisterSkinPainters); }

}  // namespace pelvane::skin
