// The application skin: its painter's lifecycle with the painters manager and
// the units loader, the start-up and shutdown order, and its data, read from
// the very bytes Pelvane.exe carries.
#include <algorithm>
#include <fstream>
#include <functional>
#include <map>
#include <sstream>

#include "app/PlatformUnits.h"
#include "platform/Text.h"
#include "skin/vantrelWhite.h"
#include "tests/host/Fixture.h"

namespace pelvane::test {
namespace {

using skin::Element;
using skin::State;
using skin::TcxLookAndFeelPaintersManager;
using skin::TdxSkin;
using Bytes = std::vector<std::uint8_t>;

Bytes SkinData() { return GeneratedFile("res/vantrelWhite.skn"); }

// A text as the data stores it: its length byte, then its bytes.
Bytes Stored(std::string_view text)
{
    Bytes bytes{static_cast<std::uint8_t>(text.size())};
    bytes.insert(bytes.end(), text.begin(), text.end());
    return bytes;
}

// `data` with the first occurrence of `from` replaced by `to`.
Bytes Replaced(Bytes data, const Bytes& from, const Bytes& to)
{
    const auto at = std::search(data.begin(), data.end(), from.begin(), from.end());
    EXPECT_NE(at, data.end()) << "the data has no such bytes";
    if (at == data.end()) return data;
    const auto offset = at - data.begin();
    data.erase(at, at + static_cast<std::ptrdiff_t>(from.size()));
    data.insert(data.begin() + offset, to.begin(), to.end());
    return data;
}
Bytes Concat(Bytes a, const Bytes& b)
{
    a.insert(a.end(), b.begin(), b.end());
    return a;
}

class CountingListener final : public skin::TcxLookAndFeelPainterListener {
public:
    void PainterAdded(skin::TdxSkinLookAndFeelPainter& painter) override { added.push_back(painter.LookAndFeelName()); }
    void PainterRemoved(skin::TdxSkinLookAndFeelPainter& painter) override
    {
        removed.push_back(painter.LookAndFeelName());
    }
    std::vector<std::string> added, removed;
};

// ---------------------------------------------------------------- lifecycle

struct LifecycleCase {
    const char* what;
    bool gdiplusInstalled;
    bool gdiplusStarts;
    std::function<std::optional<Bytes>(Bytes)> data;   // the resource as the module carries it; nothing: none
    bool registered;
    bool loaded;
};

std::optional<Bytes> AsBuilt(Bytes data) { return data; }

TEST(SkinLifecycle, RegistersOnlyWithGdiplusReadsOnFirstUseAndUnregistersOnceAtShutdown)
{
    const LifecycleCase cases[] = {
        {"GDI+ usable", true, true, AsBuilt, true, true},
        {"GDI+ not installed", false, true, AsBuilt, false, false},
        {"GDI+ does not start", true, false, AsBuilt, false, false},
        {"skin data missing", true, true, [](Bytes) { return std::optional<Bytes>(); }, true, false},
        {"skin data damaged", true, true, [](Bytes d) { return std::optional(Replaced(d, Stored("FocusCue"), Stored("FocusCux"))); },
         true, false},
        {"skin data truncated", true, true, [](Bytes d) { return std::optional(Bytes(d.begin(), d.end() - 3)); }, true, false},
        {"skin data of another skin", true, true,
         [](Bytes d) { return std::optional(Replaced(d, Stored("vantrelWhite"), Stored("vantrelBlack"))); }, true, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        platform::SimOs os;
        os.gdiplusInstalled = c.gdiplusInstalled;
        if (!c.gdiplusStarts) os.Fail("GdiplusStartup", 18);
        if (auto data = c.data(SkinData())) os.PutResource(std::string("VANTRELWHITE"), std::string("DXSKINS"), *data);

        CountingListener listener;
        {
            const TPlatformUnits units(os);
            TcxLookAndFeelPaintersManager* manager = TcxLookAndFeelPaintersManager::Instance();
            ASSERT_NE(manager, nullptr);
            manager->AddListener(listener);
            EXPECT_EQ(manager->Names(), c.registered ? std::vector<std::string>{"vantrelWhite"} : std::vector<std::string>{});
            EXPECT_TRUE(os.resourceLookups.empty()) << "registration read the skin data";

            const skin::TdxSkinInfo* info = skin::CurrentSkinInfo("vantrelWhite");
            EXPECT_EQ(info != nullptr, c.loaded);
            EXPECT_EQ(os.resourceLookups, c.registered ? std::vector<std::string>{"DXSKINS/VANTRELWHITE"}
                                                       : std::vector<std::string>{});
            EXPECT_EQ(skin::CurrentSkinInfo("VANTRELWHITE"), info) << "loaded once and kept";
            EXPECT_EQ(os.resourceLookups.size(), c.registered ? 1u : 0u);
        }
        EXPECT_EQ(listener.removed, c.registered ? std::vector<std::string>{"vantrelWhite"} : std::vector<std::string>{});
        EXPECT_EQ(TcxLookAndFeelPaintersManager::Instance(), nullptr);
        EXPECT_EQ(skin::CurrentSkinInfo("vantrelWhite"), nullptr);
        EXPECT_TRUE(os.messageBoxes.empty() && os.taskDialogs.empty() && os.messageWindows.empty())
            << "the skin shows no message";
    }
}

class SkinStartup : public PelvaneTest, public ::testing::WithParamInterface<bool> {};

TEST_P(SkinStartup, ThePainterExistsBeforeTheFirstWindowAndTheProgramRunsWithoutIt)
{
    const bool gdiplus = GetParam();
    os.gdiplusInstalled = gdiplus;
    std::optional<bool> skinnedAtFirstWindow;
    host.onCreateView = [&](ui::TForm&) {
        if (!skinnedAtFirstWindow) skinnedAtFirstWindow = skin::CurrentSkinInfo("vantrelWhite") != nullptr;
    };
    {
        const TPlatformUnits units(os);
        TfrmPelvane& window = Start();
        EXPECT_EQ(skinnedAtFirstWindow, gdiplus);
        EXPECT_EQ(skin::CurrentSkinInfo(window.dxSkinController->SkinName) != nullptr, gdiplus);
        window.btnCancel->Click();
        EXPECT_TRUE(app.Terminated());
        form.reset();   // the window goes first, then the units
    }
    EXPECT_EQ(TcxLookAndFeelPaintersManager::Instance(), nullptr);
    EXPECT_TRUE(os.messageBoxes.empty());
    EXPECT_EQ(os.gdiplusChecks, 1);
}
INSTANTIATE_TEST_SUITE_P(Gdiplus, SkinStartup, ::testing::Bool(),
                         [](const auto& info) { return info.param ? "Usable" : "Unusable"; });

// ---------------------------------------------------------------- manager and loader

class NamedPainter final : public skin::TdxSkinLookAndFeelPainter {
public:
    NamedPainter(platform::Os& os, std::string name, int& frees)
        : TdxSkinLookAndFeelPainter(name, os), name_(std::move(name)), frees_(frees)
    {
    }
    ~NamedPainter() override { ++frees_; }
    std::string LookAndFeelName() const override { return name_; }

private:
    std::string name_;
    int& frees_;
};

class PaintersManager : public ::testing::Test {
protected:
    std::unique_ptr<NamedPainter> Painter(const std::string& name) { return std::make_unique<NamedPainter>(os, name, frees[name]); }

    platform::SimOs os;
    std::map<std::string, int> frees;
    TcxLookAndFeelPaintersManager manager;
    CountingListener listener;
};

TEST_F(PaintersManager, KeepsNamesSortedWithoutRegardToCaseAndTellsItsListeners)
{
    manager.AddListener(listener);
    for (const char* name : {"Office", "black", "Caramel", "vantrelWhite"}) EXPECT_TRUE(manager.Register(Painter(name)));
    EXPECT_EQ(manager.Names(), (std::vector<std::string>{"black", "Caramel", "Office", "vantrelWhite"}));
    EXPECT_EQ(listener.added, (std::vector<std::string>{"Office", "black", "Caramel", "vantrelWhite"}));
    EXPECT_EQ(manager.GetPainterByName("VANTRELWHITE"), manager.GetPainterByName("vantrelWhite"));
    EXPECT_EQ(manager.GetPainterByName("vantrel"), nullptr);
    manager.RemoveListener(listener);
    EXPECT_TRUE(manager.Unregister("Office"));
    EXPECT_TRUE(listener.removed.empty());
}

TEST_F(PaintersManager, ADuplicateNameFreesTheNewPainterAndKeepsTheFirst)
{
    EXPECT_TRUE(manager.Register(Painter("vantrelWhite")));
    skin::TdxSkinLookAndFeelPainter* first = manager.GetPainterByName("vantrelWhite");
    manager.AddListener(listener);
    for (const char* name : {"vantrelWhite", "VANTRELWHITE"}) EXPECT_FALSE(manager.Register(Painter(name))) << name;
    EXPECT_EQ(frees["vantrelWhite"], 1);   // the refused one; the kept one lives
    EXPECT_EQ(frees["VANTRELWHITE"], 1);
    EXPECT_EQ(manager.GetPainterByName("vantrelWhite"), first);
    EXPECT_EQ(manager.Names(), std::vector<std::string>{"vantrelWhite"});
    EXPECT_TRUE(listener.added.empty());
}

TEST_F(PaintersManager, UnregisterFreesThePainterExactlyOnceAndPassesOverUnknownNames)
{
    manager.Register(Painter("vantrelWhite"));
    manager.AddListener(listener);
    EXPECT_TRUE(manager.Unregister("VantrelWhite"));
    EXPECT_EQ(frees["vantrelWhite"], 1);
    EXPECT_FALSE(manager.Unregister("vantrelWhite"));
    EXPECT_FALSE(manager.Unregister("Never"));
    EXPECT_EQ(frees["vantrelWhite"], 1);
    EXPECT_EQ(listener.removed, std::vector<std::string>{"vantrelWhite"});
}

TEST_F(PaintersManager, OnlyTheFirstManagerIsTheGlobalOneAndWhatItStillHoldsGoesWithIt)
{
    EXPECT_EQ(TcxLookAndFeelPaintersManager::Instance(), &manager);
    int frees = 0;
    {
        TcxLookAndFeelPaintersManager second;
        EXPECT_EQ(TcxLookAndFeelPaintersManager::Instance(), &manager);
        second.Register(std::make_unique<NamedPainter>(os, "x", frees));
    }
    EXPECT_EQ(frees, 1);
    EXPECT_EQ(TcxLookAndFeelPaintersManager::Instance(), &manager);
}

std::vector<std::string> unitCalls;
void UnregisterA() { unitCalls.push_back("unregister A"); }
void UnregisterB() { unitCalls.push_back("unregister B"); }

TEST(UnitsLoader, RegistersAtOnceAndUnregistersOnRemovalOrAtItsEndTheLastFirst)
{
    unitCalls.clear();
    {
        skin::TdxUnitsLoader loader;
        EXPECT_FALSE(loader.Initialized());
        loader.AddUnit([] { unitCalls.push_back("register A"); }, &UnregisterA);
        EXPECT_TRUE(loader.Initialized());
        loader.AddUnit([] { unitCalls.push_back("register B"); }, &UnregisterB);
        loader.AddUnit([] { unitCalls.push_back("register C"); }, &UnregisterA);
        EXPECT_EQ(unitCalls, (std::vector<std::string>{"register A", "register B", "register C"}));
        unitCalls.clear();
        loader.RemoveUnit(&UnregisterB);
        loader.RemoveUnit(&UnregisterB);   // no longer in the list: nothing
        EXPECT_EQ(unitCalls, std::vector<std::string>{"unregister B"});
        unitCalls.clear();
    }
    EXPECT_EQ(unitCalls, (std::vector<std::string>{"unregister A", "unregister A"}));
}

TEST(SkinUnit, FinalisingAfterThePaintersManagerIsGoneDoesNothing)
{
    platform::SimOs os;
    int frees = 0;
    {
        TcxLookAndFeelPaintersManager manager;
        skin::InitializeSkinUnit(os);
        EXPECT_EQ(manager.Names(), std::vector<std::string>{"vantrelWhite"});
    }
    ASSERT_EQ(TcxLookAndFeelPaintersManager::Instance(), nullptr);
    skin::FinalizeSkinUnit();   // runs UnregisterSkinPainters without a manager
    skin::UnregisterSkinPainters();
    // The unit left the loader: a later manager sees no unregistration from it.
    TcxLookAndFeelPaintersManager later;
    later.Register(std::make_unique<NamedPainter>(os, "vantrelWhite", frees));
    skin::FinalizeSkinUnit();
    EXPECT_EQ(later.Names(), std::vector<std::string>{"vantrelWhite"});
    EXPECT_EQ(frees, 0);
}

// ---------------------------------------------------------------- the data

TEST(SkinData, TheThreeNamesAgreeUpToCase)
{
    // The resource's name as the resource script declares it.
    std::ifstream script(std::string(PELVANE_SOURCE_DIR) + "/res/Pelvane.rc.in");
    std::string line, resourceName;
    while (std::getline(script, line)) {
        std::istringstream words(line);
        std::string name, type;
        if (words >> name >> type && type == "DXSKINS") resourceName = name;
    }
    platform::SimOs os;
    const skin::TdxSkinvantrelWhitePainter painter(skin::kSkins[0].name, os);
    const auto data = TdxSkin::Read(SkinData());
    ASSERT_TRUE(data);

    EXPECT_EQ(resourceName, "VANTRELWHITE");
    EXPECT_EQ(painter.LookAndFeelName(), "vantrelWhite");
    EXPECT_EQ(painter.SkinResName(), "vantrelWhite");
    EXPECT_EQ(data->Name(), "vantrelWhite");
    EXPECT_EQ(AsciiUpper(painter.LookAndFeelName()), resourceName);
}

class SkinController : public PelvaneTest {};

TEST_F(SkinController, SelectsThePaintersSkinByName)
{
    TfrmPelvane& window = Start();
    EXPECT_EQ(window.dxSkinController->SkinName, "vantrelWhite");
    EXPECT_EQ(window.dxSkinController->UseImageSet, "imsAlternate");
    EXPECT_EQ(AsciiUpper(window.dxSkinController->SkinName), AsciiUpper(skin::kSkins[0].name));
}

constexpr ui::TColor Rgb(int r, int g, int b) { return static_cast<ui::TColor>(r | g << 8 | b << 16); }

TEST(SkinData, CarriesThePaletteInItsStoredOrder)
{
    const auto skin = TdxSkin::Read(SkinData());
    ASSERT_TRUE(skin);
    EXPECT_EQ(skin->DisplayName(), "vantrelWhite");
    EXPECT_EQ(skin->GroupName(), "vantrel Office Skins");
    const std::pair<const char*, std::optional<ui::TColor>> palette[] = {
        {"ContainerBorderColor", Rgb(184, 184, 184)},
        {"ContainerHighlightBorderColor", Rgb(171, 171, 171)},
        {"ContentColor", Rgb(255, 255, 255)},
        {"ContentEvenColor", std::nullopt},
        {"ContentOddColor", std::nullopt},
        {"ContentTextColor", Rgb(59, 59, 59)},
        {"DockControlHiddenBarTextColor", Rgb(59, 59, 59)},
        {"DockControlHiddenBarTextHotColor", Rgb(0, 114, 198)},
        {"HeaderBackgroundColor", Rgb(184, 184, 184)},
        {"HeaderBackgroundTextColor", Rgb(171, 171, 171)},
        {"InactiveColor", Rgb(205, 230, 247)},
        {"InactiveTextColor", Rgb(59, 59, 59)},
        {"LayoutControlColor", Rgb(255, 255, 255)},
        {"SelectionColor", Rgb(205, 230, 247)},
        {"SelectionTextColor", Rgb(59, 59, 59)},
        {"SpreadSheetContentColor", Rgb(255, 255, 255)},
        {"SpreadSheetContentTextColor", Rgb(59, 59, 59)},
        {"SpreadSheetFrozenPaneSeparatorColor", Rgb(155, 155, 155)},
        {"SpreadSheetGroupLineColor", Rgb(171, 171, 171)},
        {"SpreadSheetSelectionColor", Rgb(0, 114, 198)},
        {"TreeListGridLineColor", Rgb(184, 184, 184)},
        {"TreeListTreeLineColor", Rgb(184, 184, 184)},
    };
    ASSERT_EQ(skin->Colors().size(), std::size(palette));
    for (std::size_t i = 0; i < std::size(palette); ++i) {
        EXPECT_EQ(skin->Colors()[i].name, palette[i].first) << i;
        EXPECT_EQ(skin->Colors()[i].color, palette[i].second) << palette[i].first;
        EXPECT_EQ(skin->Color(palette[i].first), palette[i].second) << palette[i].first;
    }
    EXPECT_EQ(skin->Color("NoSuchColor"), std::nullopt);
}

TEST(SkinData, GivesTheElementsTheirColoursPerStateAndNormalForAStateLeftOut)
{
    const auto skin = TdxSkin::Read(SkinData());
    ASSERT_TRUE(skin);
    const ui::TColor white = Rgb(255, 255, 255), text = Rgb(59, 59, 59), accent = Rgb(0, 114, 198),
                     lightBlue = Rgb(205, 230, 247), border = Rgb(171, 171, 171);
    struct Expected {
        Element element;
        State state;
        skin::ElementStyle style;
    };
    const Expected cases[] = {
        {Element::FormContent, State::Normal, {white, Rgb(184, 184, 184), text}},
        {Element::FormCaption, State::Normal, {white, Rgb(184, 184, 184), text}},
        {Element::FormFrame, State::Normal, {white, Rgb(184, 184, 184), text}},
        {Element::Button, State::Normal, {white, border, text}},
        {Element::Button, State::Hot, {white, accent, text}},
        {Element::Button, State::Focused, {white, accent, text}},
        {Element::Button, State::Pressed, {lightBlue, accent, text}},
        {Element::RadioButton, State::Normal, {white, border, text}},
        {Element::RadioButton, State::Hot, {white, accent, text}},
        {Element::RadioMark, State::Normal, {accent, accent, text}},
        {Element::RadioMark, State::Hot, {accent, accent, text}},   // left out: as Normal
        {Element::FocusCue, State::Pressed, {white, accent, accent}},
        {Element::CloseButton, State::Pressed, {accent, accent, white}},
    };
    for (const auto& c : cases) {
        const auto& style = skin->Style(c.element, c.state);
        SCOPED_TRACE(std::string(skin::ElementName(c.element)) + " " + std::string(skin::StateName(c.state)));
        EXPECT_EQ(style.fill, c.style.fill);
        EXPECT_EQ(style.border, c.style.border);
        EXPECT_EQ(style.text, c.style.text);
    }
}

TEST(SkinData, DamagedDataGivesNoSkinAndIsReadOnlyWithinItsBounds)
{
    const Bytes good = SkinData();
    ASSERT_TRUE(TdxSkin::Read(good));
    auto at = [&](std::size_t offset, std::uint8_t value) {
        Bytes data = good;
        data.at(offset) = value;
        return data;
    };
    const std::pair<const char*, Bytes> cases[] = {
        {"empty", {}},
        {"another marker", Replaced(good, {'P', 'V', 'S', 'K'}, {'P', 'V', 'S', 'X'})},
        {"version 2.0", at(4, 2)},
        {"version 1.1", at(5, 1)},
        {"a byte after the end", Concat(good, {0})},
        {"no skin name", Replaced(good, Stored("vantrelWhite"), Stored(""))},
        {"an unknown element", Replaced(good, Stored("FocusCue"), Stored("FocusCux"))},
        {"an unknown state", Replaced(good, Stored("Disabled"), Stored("Disabler"))},
        {"a colour neither set nor unset", Replaced(good, Concat(Stored("ContainerBorderColor"), {1}),
                                                     Concat(Stored("ContainerBorderColor"), {7}))},
        {"a colour twice", Replaced(good, Stored("ContainerHighlightBorderColor"), Stored("ContainerBorderColor"))},
        {"a style twice", Replaced(good, Concat(Stored("FormContent"), Stored("Normal")),
                                   Concat(Stored("FormCaption"), Stored("Normal")))},
        {"an element without Normal", Replaced(good, Concat(Stored("FocusCue"), Stored("Normal")),
                                               Concat(Stored("FocusCue"), Stored("Hot")))},
        {"a text longer than the data", Replaced(good, Stored("vantrel Office Skins"), {0xFF, 'v'})},
    };
    for (const auto& [what, data] : cases) EXPECT_EQ(TdxSkin::Read(data), nullptr) << what;
    // Cut anywhere, the data is refused; each read stays inside the copy.
    for (std::size_t size = 0; size < good.size(); ++size) {
        const Bytes cut(good.begin(), good.begin() + static_cast<std::ptrdiff_t>(size));
        EXPECT_EQ(TdxSkin::Read(cut), nullptr) << "cut to " << size << " bytes";
    }
}

}  // namespace
}  // namespace pelvane::test
