#pragma once
// A Pelvane window on the simulated Windows, with the layout and icons the
// build generated.
#include <gtest/gtest.h>

#include <functional>
#include <map>

#include "app/Application.h"
#include "platform/sim/SimOs.h"
#include "tests/host/Printers.h"
#include "ui/frmPelvane.h"

namespace pelvane::test {

std::vector<std::uint8_t> GeneratedFile(const std::string& name);

// The windowing side of the application object, observed.
class FakeHost final : public AppHost {
public:
    void InitializeCom() override { comInitialized = true; }
    void CreateView(ui::TForm& form, bool ownsTaskbarButton) override
    {
        form.Handle = kWindow;
        taskbarOwned = ownsTaskbarButton;
        if (onCreateView) onCreateView(form);
    }
    void RunLoop(ui::TForm&) override {}
    void PostQuit() override { ++quitsPosted; }
    platform::Handle HiddenWindow() override { return kHidden; }

    static constexpr platform::Handle kWindow = 0x7770;
    static constexpr platform::Handle kHidden = 0x9990;
    bool comInitialized = false;
    bool taskbarOwned = false;
    int quitsPosted = 0;
    std::function<void(ui::TForm&)> onCreateView;   // sees what exists when a window is made
};

// Line heights by face and height; the layout's own heights by default.
class TableMeasurer final : public ui::TextMeasurer {
public:
    std::map<std::pair<std::string, int>, int> heights = {
        {{"Segoe UI", -21}, 30}, {{"Segoe UI", -12}, 15}, {{"Tahoma", -11}, 13}, {{"Segoe UI", -16}, 21}};
    int LineHeight(const ui::TFont& font) override
    {
        auto it = heights.find({font.Name, font.Height});
        return it != heights.end() ? it->second : (-font.Height * 5 + 3) / 4;
    }
};

class PelvaneTest : public ::testing::Test {
protected:
    PelvaneTest();
    TfrmPelvane& Start();   // CreateForm as the program's entry does

    static constexpr const char* kShellIcons = "HKLM\\Software\\Microsoft\\Windows\\CurrentVersion\\Explorer\\Shell Icons";
    static constexpr const char* kRunOnce = "HKCU\\Software\\Microsoft\\Windows\\CurrentVersion\\RunOnce";
    static constexpr std::uint32_t kAllAccess64 = 0xF013F;   // KEY_ALL_ACCESS | KEY_WOW64_64KEY
    static constexpr const char* kIconFolder = "C:\\ProgramData\\vantrel software gmbh\\Pelvane";
    static constexpr const char* kIconFile = "C:\\ProgramData\\vantrel software gmbh\\Pelvane\\Pelvane.ico";

    // A stored string value's text without its terminating NUL, or "(none)".
    std::string StoredText(const std::string& keyPath, const std::string& name) const;
    std::string Value29() const { return StoredText(kShellIcons, "29"); }
    std::vector<std::string> BoxTexts() const;
    // The access mask of every open or creation of `subKey`, in order.
    std::vector<std::uint32_t> AccessesTo(const std::string& subKey) const;

    platform::SimOs os;
    FakeHost host;
    TableMeasurer measurer;
    TApplication app{os, host};
    std::unique_ptr<TfrmPelvane> form;
};

}  // namespace pelvane::test
