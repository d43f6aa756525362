// German from the user's locale name, English otherwise. Wine writes the
// locale name ("LocaleName") from the Unix locale at every process start, so
// the German case runs on its own under de_DE.UTF-8 (ctest e2e.german).
#include "tests/e2e/E2E.h"

namespace pelvane::e2e {
namespace {

const std::wstring kInternational = L"Control Panel\\International";

class German : public E2E {};
class English : public E2E {};

TEST_F(German, LocaleGivesTheGermanWindowInTahomaAndTheGermanQuestion)
{
    App app;
    ASSERT_EQ(RegistryString(HKEY_CURRENT_USER, kInternational, L"LocaleName", 0), L"de-DE");
    ASSERT_TRUE(app.Window());
    EXPECT_EQ(WindowText(app.Window()), L"Pelvane");
    const wchar_t* captions[] = {
        L"Pelvane", L"Version 2017.3.6543.48738", L"für Windows Vista, 7, 8 und Windows 10+",
        L"Entfernen oder ändern des Verknüpfungspfeils. Bitte wählen Sie\r\nden gewünschten Verknüpfungspfeil.",
        L"Anwenden", L"Abbrechen", L"Pfeil", L"Kleiner Pfeil", L"Kein Pfeil", L"Freeware von vantrel software gmbh"};
    const auto fonts = app.Fonts();
    std::vector<Control> stack;
    for (const wchar_t* caption : captions) {
        SCOPED_TRACE(Narrow(caption));
        const Control control = app.Find(caption);
        ASSERT_TRUE(control.window);
        EXPECT_EQ(fonts.at(control.window).face, L"Tahoma");
        EXPECT_EQ(fonts.at(control.window).realFace, L"Tahoma") << "the real face, not a stand-in";
        EXPECT_EQ(fonts.at(control.window).charset, ANSI_CHARSET);
        if (control.parent == app.Window()) stack.push_back(control);
    }
    const auto apply = fonts.at(app.Find(L"Anwenden").window);
    EXPECT_EQ(apply.height, -13);
    EXPECT_EQ(apply.weight, 700);
    EXPECT_EQ(apply.realWeight, 700) << "Tahoma's own bold face";
    for (std::size_t i = 1; i + 1 < stack.size(); ++i) {
        EXPECT_GE(stack[i].rect.top, stack[i - 1].rect.bottom) << Narrow(stack[i].text) << " overlaps";
    }
    EXPECT_EQ(stack.back().rect.bottom, 528 - 10) << "the link stays 10 above the lower edge";
    Screenshot(L"pelvane-german.png");

    app.Click(app.Find(L"Anwenden").window);
    HWND question = app.WaitForDialog(L"Bestätigung");
    ASSERT_TRUE(question);
    std::vector<std::wstring> texts;
    for (const Control& control : app.DialogControls(question)) texts.push_back(control.text);
    const auto has = [&](const std::wstring& text) { return std::find(texts.begin(), texts.end(), text) != texts.end(); };
    EXPECT_TRUE(has(L"Ja"));
    EXPECT_TRUE(has(L"Nein"));
    EXPECT_TRUE(has(L"Damit die Änderungen sichtbar werden müssen Sie sich abmelden. Wollen Sie den aktuellen Benutzer "
                    L"jetzt abmelden?"));
    EXPECT_TRUE(app.Answer(question, L"Nein"));
    EXPECT_TRUE(app.WaitForExit());
    EXPECT_EQ(AddressesAfter(1), std::vector<std::string>{Setting("PELVANE_DONATION_PAGE")});
}

TEST_F(German, TheLinkOpensTheDonationPage)
{
    App app;
    ASSERT_TRUE(app.Window());
    app.Click(app.Find(L"Freeware von vantrel software gmbh").window);
    EXPECT_EQ(AddressesAfter(1), std::vector<std::string>{Setting("PELVANE_DONATION_PAGE")});
    EXPECT_FALSE(app.WaitForExit(200)) << "the link leaves the window open";
}

TEST_F(English, AnyOtherLocaleGivesTheStoredEnglishLayout)
{
    App app;
    ASSERT_TRUE(app.Window());
    EXPECT_EQ(RegistryString(HKEY_CURRENT_USER, kInternational, L"LocaleName", 0), L"en-US");
    const auto fonts = app.Fonts();
    EXPECT_EQ(fonts.at(app.Find(L"Apply").window).face, L"Segoe UI Black");
    EXPECT_EQ(fonts.at(app.Find(L"Cancel").window).face, L"Segoe UI");
    EXPECT_TRUE(app.FindIf(L"Donationware by vantrel software gmbh"));
    EXPECT_FALSE(app.FindIf(L"Anwenden"));
}

}  // namespace
}  // namespace pelvane::e2e
