#pragma once
// The skin engine's registry of painters: a painter names one skin and loads
// its data on first use, the painters manager keeps the registered painters
// by name, and the units loader runs a unit's register and unregister steps.
#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "platform/Platform.h"
#include "skin/SkinData.h"

namespace pelvane::skin {

// A painter of one skin whose data is the resource "DXSKINS"/ASkinResName of
// the module ASkinResInstance (the running module, as the platform layer
// reads its resources). Construction reads nothing.
class TdxSkinLookAndFeelPainter {
public:
    TdxSkinLookAndFeelPainter(std::string ASkinResName, platform::Os& ASkinResInstance)
        : FSkinResName(std::move(ASkinResName)), FSkinResInstance(ASkinResInstance)
    {
    }
    virtual ~TdxSkinLookAndFeelPainter() = default;
    TdxSkinLookAndFeelPainter(const TdxSkinLookAndFeelPainter&) = delete;
    TdxSkinLookAndFeelPainter& operator=(const TdxSkinLookAndFeelPainter&) = delete;

    virtual std::string LookAndFeelName() const = 0;

    // The first call reads the resource whole and keeps what it read until
    // the painter is freed. Nothing when the resource is missing, damaged,
    // or holds a skin of another name.
    const TdxSkinInfo* SkinInfo();

    const std::string& SkinResName() const { return FSkinResName; }

private:
    std::string FSkinResName;
    platform::Os& FSkinResInstance;
    bool loaded_ = false;
    std::unique_ptr<TdxSkin> skin_;
};

// Told when a painter joins or leaves the manager.
class TcxLookAndFeelPainterListener {
public:
    virtual ~TcxLookAndFeelPainterListener() = default;
    virtual void PainterAdded(TdxSkinLookAndFeelPainter& painter) = 0;
    virtual void PainterRemoved(TdxSkinLookAndFeelPainter& painter) = 0;
};

// The registered painters, sorted by name without regard to case, at most one
// per name. There is one manager in the process: the one constructed first
// is the global instance while it lives.
class TcxLookAndFeelPaintersManager {
public:
    TcxLookAndFeelPaintersManager();
    ~TcxLookAndFeelPaintersManager();
    TcxLookAndFeelPaintersManager(const TcxLookAndFeelPaintersManager&) = delete;
    TcxLookAndFeelPaintersManager& operator=(const TcxLookAndFeelPaintersManager&) = delete;

    // The global instance; nothing before it is made or once it is gone.
    static TcxLookAndFeelPaintersManager* Instance();

    // Keeps and owns the painter unless one of its name is registered; then
    // the new one is freed and the result is false.
    bool Register(std::unique_ptr<TdxSkinLookAndFeelPainter> painter);
    // Frees the painter of that name; false when there is none.
    bool Unregister(std::string_view name);

    TdxSkinLookAndFeelPainter* GetPainterByName(std::string_view name) const;
    std::vector<std::string> Names() const;   // in their sorted order

    void AddListener(TcxLookAndFeelPainterListener& listener);
    void RemoveListener(TcxLookAndFeelPainterListener& listener);

private:
    std::vector<std::unique_ptr<TdxSkinLookAndFeelPainter>> painters_;
    std::vector<TcxLookAndFeelPainterListener*> listeners_;
};

// Runs the units' register procedures and keeps their unregister procedures
// for the end. In an executable a unit registers at once.
class TdxUnitsLoader {
public:
    using Procedure = void (*)();

    TdxUnitsLoader() = default;
    ~TdxUnitsLoader();   // runs the unregister procedures still kept, the last added first
    TdxUnitsLoader(const TdxUnitsLoader&) = delete;
    TdxUnitsLoader& operator=(const TdxUnitsLoader&) = delete;

    void AddUnit(const std::function<void()>& registerProc, Procedure unregisterProc);
    // Drops the procedure from the list; if it was there and the loader is
    // initialised, runs it at once.
    void RemoveUnit(Procedure unregisterProc);

    bool Initialized() const { return initialized_; }

private:
    bool initialized_ = false;
    std::vector<Procedure> finalizations_;
};

// The one units loader of the process, made on first use.
TdxUnitsLoader& dxUnitsLoader();

}  // namespace pelvane::skin
