// The application object: title, error boxes, start-up and closing.
#include "tests/host/Fixture.h"

namespace pelvane::test {
namespace {

namespace outer::inner {
struct NestedError : std::exception {};
}  // namespace outer::inner

TEST(ErrorClassName, IsTheClassWithoutItsNamespaces)
{
    EXPECT_EQ(ErrorClassName(EOSError("x")), "EOSError");
    EXPECT_EQ(ErrorClassName(Exception("x")), "Exception");
    EXPECT_EQ(ErrorClassName(std::bad_alloc()), "bad_alloc");
    EXPECT_EQ(ErrorClassName(std::runtime_error("x")), "runtime_error");
    EXPECT_EQ(ErrorClassName(outer::inner::NestedError()), "NestedError");
}

TEST(ShortClassName, ReadsNestedTaggedAndTemplateNamesAndKeepsWhatItCannotRead)
{
    const std::pair<const char*, const char*> cases[] = {
        {"9Exception", "Exception"},
        {"N7pelvane8EOSErrorE", "EOSError"},
        {"St9bad_alloc", "bad_alloc"},
        {"NSt8ios_base7failureB5cxx11E", "failure"},
        {"N7pelvane5ErrorIiEE", "Error"},
        {"Z4mainE5Local", "Z4mainE5Local"},
        {"N7pelvane99E", "N7pelvane99E"},   // a length beyond the end
        {"", ""},
    };
    for (const auto& [mangled, name] : cases) EXPECT_EQ(ShortClassName(mangled), name) << mangled;
}

TEST(ErrorBoxText, AppendsAFullStopOnlyAfterACharacterAboveIt)
{
    const std::pair<const char*, const char*> cases[] = {
        {"Fertig.", "Fertig."},
        {"Stream-Schreibfehler", "Stream-Schreibfehler."},
        {"Fehler beim Setzen der Daten für '29'", "Fehler beim Setzen der Daten für '29'"},
        {"(Klammer)", "(Klammer)"},
        {"Leerzeichen ", "Leerzeichen "},
        {"Ausruf!", "Ausruf!"},
        {"", ""},
        {"Straße", "Straße."},
        {"Fehler in Größe ä", "Fehler in Größe ä."},   // the last character, not its last byte, is compared
        {"読み込めません。", "読み込めません。."},
    };
    for (const auto& [text, shown] : cases) EXPECT_EQ(ErrorBoxText(Exception(text)), shown) << text;
}

TEST(ErrorBoxText, ShowsTheInnermostNonEmptyNestedText)
{
    using Chain = std::vector<const char*>;   // the outermost text first
    const std::pair<Chain, const char*> cases[] = {
        {{"außen", "", "innen"}, "innen."},
        {{"außen", "mitte", "", "innen"}, "innen."},
        {{"außen", "mitte", ""}, "mitte."},
        {{"außen", ""}, "außen."},
    };
    for (const auto& [chain, shown] : cases) {
        std::shared_ptr<Exception> inner;
        for (auto text = chain.rbegin(); text + 1 != chain.rend(); ++text) inner = std::make_shared<Exception>(*text, inner);
        EXPECT_EQ(ErrorBoxText(Exception(chain.front(), inner)), shown) << chain.size() << " levels, " << shown;
    }
}

class Lifecycle : public PelvaneTest {};

TEST_F(Lifecycle, StartsWithComTheTaskbarButtonAndArrowCheckedAndFocusOnApply)
{
    TfrmPelvane& window = Start();
    EXPECT_TRUE(host.comInitialized);
    EXPECT_TRUE(host.taskbarOwned);
    EXPECT_EQ(app.MainForm(), &window);
    EXPECT_EQ(window.Caption(), "Pelvane");
    EXPECT_TRUE(window.rbtnArrow->Checked());
    EXPECT_FALSE(window.rbtnSmallArrow->Checked() || window.rbtnNoArrow->Checked());
    EXPECT_EQ(window.ActiveControl(), window.btnApply);
    EXPECT_TRUE(os.messageBoxes.empty());
}

TEST_F(Lifecycle, CancelClosesTheWindowWithoutAQuestion)
{
    TfrmPelvane& window = Start();
    window.btnCancel->Click();
    EXPECT_TRUE(app.Terminated());
    EXPECT_EQ(host.quitsPosted, 1);
    EXPECT_TRUE(os.messageBoxes.empty());
    EXPECT_TRUE(os.taskDialogs.empty());
}

TEST_F(Lifecycle, AnEscapedErrorIsShownOnceOwnedByTheActiveWindowAndTheLoopGoesOn)
{
    Start();
    os.activeWindow = FakeHost::kWindow;
    app.Guard([] { throw ERegistryException("Fehler beim Setzen der Daten für '29'"); });
    app.Guard([] { throw EAbort("still"); });
    ASSERT_EQ(os.messageBoxes.size(), 1u);
    EXPECT_EQ(os.messageBoxes[0].owner, FakeHost::kWindow);
    EXPECT_EQ(os.messageBoxes[0].caption, "Pelvane");
    EXPECT_EQ(os.messageBoxes[0].flags, 0x10u);   // MB_OK | MB_ICONERROR
    EXPECT_EQ(os.messageBoxes[0].text, "Fehler beim Setzen der Daten für '29'");
    EXPECT_FALSE(app.Terminated());

    os.activeWindow = 0;
    app.Guard([] { throw EWriteError("Stream-Schreibfehler"); });
    EXPECT_EQ(os.messageBoxes.back().owner, FakeHost::kHidden);
    app.Guard([] { throw Exception("außen", std::make_shared<Exception>("Zugriff verweigert")); });
    EXPECT_EQ(os.messageBoxes.back().text, "Zugriff verweigert.") << "the innermost text";
}

TEST_F(Lifecycle, ErrorBoxCaptionFollowsTheExecutableNameAndTheWindowsCaptionDoesNot)
{
    os.moduleFileName = "C:\\Apps\\MY.APP.EXE";
    TApplication renamed(os, host);
    std::unique_ptr<TfrmPelvane> window;
    renamed.CreateForm(window, renamed, os, measurer);
    EXPECT_EQ(window->Caption(), "Pelvane");
    EXPECT_EQ(window->Label1->Caption(), "Pelvane");
    os.Fail("RegSetValueEx", platform::err::AccessDenied);
    window->rbtnSmallArrow->SetChecked(true);
    renamed.Guard([&] { window->btnApply->Click(); });
    ASSERT_EQ(os.messageBoxes.size(), 1u);
    EXPECT_EQ(os.messageBoxes.back().caption, "My");
    EXPECT_EQ(window->Caption(), "Pelvane");
}

TEST_F(Lifecycle, AMissingLayoutFailsTheConstructionItself)
{
    os.Fail("FindResource", platform::err::FileNotFound);
    EXPECT_THROW(Start(), EResNotFound);
}

}  // namespace
}  // namespace pelvane::test
