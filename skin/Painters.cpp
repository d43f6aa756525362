#include "skin/Painters.h"

#include <algorithm>

namespace pelvane::skin {

namespace {

TcxLookAndFeelPaintersManager* instance = nullptr;

char Lower(char c) { return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c; }

int CompareNames(std::string_view a, std::string_view b)
{
    const std::size_t common = std::min(a.size(), b.size());
    for (std::size_t i = 0; i < common; ++i) {
        if (Lower(a[i]) != Lower(b[i])) return Lower(a[i]) < Lower(b[i]) ? -1 : 1;
    }
    return a.size() == b.size() ? 0 : (a.size() < b.size() ? -1 : 1);
}

}  // namespace

// ---------------------------------------------------------------- painter

const TdxSkinInfo* TdxSkinLookAndFeelPainter::SkinInfo()
{
    if (!loaded_) {
        loaded_ = true;
        if (const auto data = FSkinResInstance.FindResource(FSkinResName, std::string("DXSKINS"))) {
            skin_ = TdxSkin::Read(*data);
            if (skin_ && CompareNames(skin_->Name(), LookAndFeelName()) != 0) skin_.reset();
        }
    }
    return skin_.get();
}

// ---------------------------------------------------------------- manager

TcxLookAndFeelPaintersManager::TcxLookAndFeelPaintersManager()
{
    if (!instance) instance = this;
}

TcxLookAndFeelPaintersManager::~TcxLookAndFeelPaintersManager()
{
    if (instance == this) instance = nullptr;
}

TcxLookAndFeelPaintersManager* TcxLookAndFeelPaintersManager::Instance() { return instance; }

bool TcxLookAndFeelPaintersManager::Register(std::unique_ptr<TdxSkinLookAndFeelPainter> painter)
{
    const std::string name = painter->LookAndFeelName();
    const auto place = std::lower_bound(painters_.begin(), painters_.end(), name, [](const auto& kept, const std::string& n) {
        return CompareNames(kept->LookAndFeelName(), n) < 0;
    });
    if (place != painters_.end() && CompareNames((*place)->LookAndFeelName(), name) == 0) return false;
    TdxSkinLookAndFeelPainter& added = **painters_.insert(place, std::move(painter));
    for (auto* listener : listeners_) listener->PainterAdded(added);
    return true;
}

bool TcxLookAndFeelPaintersManager::Unregister(std::string_view name)
{
    const auto it = std::find_if(painters_.begin(), painters_.end(),
                                 [&](const auto& kept) { return CompareNames(kept->LookAndFeelName(), name) == 0; });
    if (it == painters_.end()) return false;
    std::unique_ptr<TdxSkinLookAndFeelPainter> removed = std::move(*it);
    painters_.erase(it);
    for (auto* listener : listeners_) listener->PainterRemoved(*removed);
    return true;
}

TdxSkinLookAndFeelPainter* TcxLookAndFeelPaintersManager::GetPainterByName(std::string_view name) const
{
    for (const auto& painter : painters_) {
        if (CompareNames(painter->LookAndFeelName(), name) == 0) return painter.get();
    }
    return nullptr;
}

std::vector<std::string> TcxLookAndFeelPaintersManager::Names() const
{
    std::vector<std::string> names;
    for (const auto& painter : painters_) names.push_back(painter->LookAndFeelName());
    return names;
}

void TcxLookAndFeelPaintersManager::AddListener(TcxLookAndFeelPainterListener& listener)
{
    listeners_.push_back(&listener);
}

void TcxLookAndFeelPaintersManager::RemoveListener(TcxLookAndFeelPainterListener& listener)
{
    std::erase(listeners_, &listener);
}

const TdxSkinInfo* CurrentSkinInfo(std::string_view skinName)
{
    TcxLookAndFeelPaintersManager* manager = TcxLookAndFeelPaintersManager::Instance();
    TdxSkinLookAndFeelPainter* painter = manager ? manager->GetPainterByName(skinName) : nullptr;
    return painter ? painter->SkinInfo() : nullptr;
}

// ---------------------------------------------------------------- units loader

TdxUnitsLoader::~TdxUnitsLoader()
{
    while (!finalizations_.empty()) {
        const Procedure last = finalizations_.back();
        finalizations_.pop_back();
        last();
    }
}

void TdxUnitsLoader::AddUnit(const std::function<void()>& registerProc, Procedure unregisterProc)
{
    registerProc();
    initialized_ = true;
    finalizations_.push_back(unregisterProc);
}

void TdxUnitsLoader::RemoveUnit(Procedure unregisterProc)
{
    const auto it = std::find(finalizations_.begin(), finalizations_.end(), unregisterProc);
    if (it == finalizations_.end()) return;
    finalizations_.erase(it);
    if (initialized_) unregisterProc();
}

TdxUnitsLoader& dxUnitsLoader()
{
    static TdxUnitsLoader loader;
    return loader;
}

}  // namespace pelvane::skin
