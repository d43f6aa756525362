// The window's layout, its keyboard order and its version line.
#include "tests/host/Fixture.h"
#include "version/FileVersion.h"

namespace pelvane::test {
namespace {

class Layout : public PelvaneTest {};

TEST_F(Layout, ControlsStackAtTheirStoredPositionsWithTheLayoutsLineHeights)
{
    TfrmPelvane& w = Start();
    EXPECT_EQ(w.ClientWidth, 537);
    EXPECT_EQ(w.ClientHeight, 528);
    EXPECT_EQ(w.BorderStyle, ui::TFormBorderStyle::bsDialog);
    EXPECT_EQ(w.Position, ui::TPosition::poScreenCenter);
    const std::pair<ui::TControl*, ui::TRect> expected[] = {
        {w.Label3, {3, 243, 531, 55}},      {w.Label1, {3, 148, 531, 30}},     {w.Label2, {3, 205, 531, 15}},
        {w.vantrelLinkLabel1, {3, 505, 531, 13}}, {w.Image4, {3, 20, 531, 105}}, {w.lblVersion, {3, 184, 531, 15}},
        {w.btnApply, {50, 415, 437, 35}},   {w.btnCancel, {50, 456, 437, 35}}, {w.Panel1, {0, 301, 537, 111}},
        {w.Image1, {103, 16, 48, 48}},      {w.Image2, {360, 16, 48, 48}},     {w.Image3, {229, 16, 48, 48}},
        {w.rbtnArrow, {103, 80, 90, 17}},   {w.rbtnNoArrow, {360, 80, 121, 17}}, {w.rbtnSmallArrow, {229, 80, 116, 17}},
    };
    for (const auto& [control, rect] : expected) {
        EXPECT_EQ(control->Bounds(), rect) << control->Name();
    }
    EXPECT_EQ(w.btnCancel->Bounds().Bottom() + 3, 494);
    EXPECT_EQ(w.vantrelLinkLabel1->Bounds().Top - 3, 502);
}

TEST_F(Layout, TallerFontsKeepTheStackFreeOfOverlapAndTheLinkAtTheBottom)
{
    measurer.heights = {{{"Segoe UI", -21}, 34}, {{"Segoe UI", -12}, 19}, {{"Tahoma", -11}, 16}};
    TfrmPelvane& w = Start();
    const ui::TControl* stack[] = {w.Image4, w.Label1, w.lblVersion, w.Label2, w.Label3, w.Panel1, w.btnApply, w.btnCancel};
    for (std::size_t i = 1; i < std::size(stack); ++i) {
        EXPECT_GE(stack[i]->Bounds().Top, stack[i - 1]->Bounds().Bottom()) << stack[i]->Name();
    }
    EXPECT_EQ(w.Label1->Bounds().Height, 34);
    EXPECT_EQ(w.Label3->Bounds().Height, 55) << "the band does not size itself";
    EXPECT_EQ(w.vantrelLinkLabel1->Bounds().Bottom(), 528 - 10);
    EXPECT_EQ(w.vantrelLinkLabel1->Bounds().Height, 16);
}

TEST_F(Layout, FontsColoursAndTheParentFontRule)
{
    TfrmPelvane& w = Start();
    EXPECT_EQ(w.Font(), (ui::TFont{"Segoe UI", -12, {}, ui::clWindowText, ui::DEFAULT_CHARSET}));
    for (const ui::TControl* follower : {static_cast<ui::TControl*>(w.Label2), static_cast<ui::TControl*>(w.lblVersion),
                                         static_cast<ui::TControl*>(w.btnCancel), static_cast<ui::TControl*>(w.Panel1)}) {
        EXPECT_TRUE(follower->ParentFont()) << follower->Name();
        EXPECT_EQ(follower->Font(), w.Font()) << follower->Name();
    }
    EXPECT_EQ(w.Label3->Font(), (ui::TFont{"Segoe UI", -16, {}, 0xE9E9E9, ui::ANSI_CHARSET}));
    EXPECT_EQ(w.Label3->Color, 0xFF8000u);
    EXPECT_FALSE(w.Label3->Transparent);
    EXPECT_EQ(w.Label3->Caption(), "Remove or change shortcut overlay arrows. Please select your\r\npreferred arrow style.");
    EXPECT_EQ(w.vantrelLinkLabel1->Font(),
              (ui::TFont{"Tahoma", -11, {.bold = true, .underline = true}, 0x996F00, ui::DEFAULT_CHARSET}));
    EXPECT_EQ(w.vantrelLinkLabel1->Cursor, ui::crHandPoint);
    EXPECT_EQ(w.Image4->Cursor, ui::crHandPoint);
    EXPECT_EQ(w.btnApply->Font(), (ui::TFont{"Segoe UI Black", -13, {.bold = true}, ui::clWindowText, ui::ANSI_CHARSET}));
    EXPECT_EQ(w.rbtnNoArrow->Font(), (ui::TFont{"Segoe UI", -13, {}, ui::clWindowText, ui::DEFAULT_CHARSET}));
    EXPECT_EQ(w.dxSkinController->SkinName, "vantrelWhite");
    EXPECT_EQ(w.dxSkinController->UseImageSet, "imsAlternate");
    EXPECT_FALSE(w.Image1->Picture.empty());
    EXPECT_EQ(std::string(w.Image4->Picture.begin() + 1, w.Image4->Picture.begin() + 4), "PNG");
}

TEST_F(Layout, TabReachesOnlyTheCheckedRadioAndArrowsWalkThePanelInTabOrder)
{
    TfrmPelvane& w = Start();
    auto tab = [&](bool forward = true) {
        w.SelectNext(forward, true);
        return w.ActiveControl();
    };
    EXPECT_EQ(w.ActiveControl(), w.btnApply);
    EXPECT_EQ(tab(), w.btnCancel);
    EXPECT_EQ(tab(), w.rbtnArrow);
    EXPECT_EQ(tab(), w.btnApply);
    EXPECT_EQ(tab(false), w.rbtnArrow);

    // Arrow keys: Arrow -> No Arrow -> Small Arrow -> Arrow, checking as they go.
    const ui::TcxRadioButton* forwards[] = {w.rbtnNoArrow, w.rbtnSmallArrow, w.rbtnArrow};
    for (const ui::TcxRadioButton* next : forwards) {
        w.SelectNext(true, false);
        EXPECT_EQ(w.ActiveControl(), next);
        EXPECT_TRUE(next->Checked());
        EXPECT_EQ(w.rbtnArrow->Checked() + w.rbtnNoArrow->Checked() + w.rbtnSmallArrow->Checked(), 1);
    }
    w.SelectNext(false, false);
    EXPECT_EQ(w.ActiveControl(), w.rbtnSmallArrow);

    // Only the checked one is a tab stop: Tab from "Cancel" lands on "Small Arrow".
    EXPECT_TRUE(w.rbtnSmallArrow->TabStop());
    EXPECT_FALSE(w.rbtnArrow->TabStop() || w.rbtnNoArrow->TabStop());
    w.SetActiveControl(w.btnCancel);
    EXPECT_EQ(tab(), w.rbtnSmallArrow);

    w.rbtnSmallArrow->SetChecked(true);   // checking the checked one keeps it
    EXPECT_TRUE(w.rbtnSmallArrow->Checked());
    for (ui::TImage* preview : {w.Image1, w.Image2, w.Image3}) {
        preview->Click();   // a preview is not a choice
        EXPECT_TRUE(w.rbtnSmallArrow->Checked()) << preview->Name();
        EXPECT_FALSE(w.rbtnArrow->Checked() || w.rbtnNoArrow->Checked()) << preview->Name();
    }
}

TEST_F(Layout, VersionLineShowsTheFixedFileVersionOfTheExecutable)
{
    TfrmPelvane& w = Start();
    EXPECT_EQ(w.lblVersion->Caption(), "Version 2017.3.6543.48738");
}

// A version block with only a fixed part, for numbers the build does not use.
std::vector<std::uint8_t> FixedOnlyBlock(std::uint32_t ms, std::uint32_t ls)
{
    std::vector<std::uint8_t> block = {0, 0, 52, 0, 0, 0};
    for (char c : std::string("VS_VERSION_INFO")) block.insert(block.end(), {static_cast<std::uint8_t>(c), 0});
    block.insert(block.end(), {0, 0, 0, 0});   // NUL and padding to 32 bits
    for (std::uint32_t word : {0xFEEF04BDu, 0x10000u, ms, ls, 0u, 0u, 0x3Fu, 0u, 4u, 1u, 0u, 0u, 0u}) {
        for (int shift = 0; shift < 32; shift += 8) block.push_back(static_cast<std::uint8_t>(word >> shift));
    }
    block[0] = static_cast<std::uint8_t>(block.size());
    return block;
}

TEST(FileVersion, ReadsTheFixedPartAndGivesZerosOnEveryFailure)
{
    platform::SimOs os;
    os.PutVersionResource("C:\\built.exe", GeneratedFile("version.bin"));   // string FileVersion "2017.3.0.0"
    os.PutVersionResource("C:\\max.exe", FixedOnlyBlock(0xFFFFFFFF, 0xFFFF0001));
    os.PutVersionResource("C:\\broken.exe", {1, 2, 3, 4, 5, 6, 7, 8});
    const std::pair<const char*, const char*> cases[] = {
        {"C:\\built.exe", "2017.3.6543.48738"},
        {"C:\\max.exe", "65535.65535.65535.1"},
        {"C:\\broken.exe", "0.0.0.0"},
        {"C:\\no-version-resource.exe", "0.0.0.0"},
        {"C:\\missing\\file.exe", "0.0.0.0"},
    };
    for (const auto& [path, shown] : cases) EXPECT_EQ(VersionToString(GetFileVersion(os, path)), shown) << path;
    EXPECT_EQ(GetFileVersion(os, "C:\\built.exe"), (TFileVersion{2017, 3, 6543, 48738}));
    os.Fail("VerQueryValue", 1);
    EXPECT_EQ(GetFileVersion(os, "C:\\built.exe"), NoFileVersion);
    for (const char* raising : {"GetFileVersionInfoSize", "GetFileVersionInfo", "VerQueryValue"}) {
        SCOPED_TRACE(raising);
        os.Raise(raising);
        EXPECT_EQ(GetFileVersion(os, "C:\\built.exe"), NoFileVersion) << "caught inside the query";
    }
    EXPECT_TRUE(os.messageBoxes.empty());
}

}  // namespace
}  // namespace pelvane::test
