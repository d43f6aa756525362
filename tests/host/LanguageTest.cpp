// The language choice, the translation table and applying a language.
#include "i18n/TranslationTable.h"
#include "platform/Text.h"
#include "tests/host/Fixture.h"

namespace pelvane::test {
namespace {

constexpr const char* kInternational = "HKCU\\Control Panel\\International";

class Language : public PelvaneTest {};

TEST_F(Language, LocaleNamesHoldingDeAnywhereGiveGerman)
{
    const std::pair<const char*, const char*> cases[] = {
        {"de-DE", "German"}, {"de-CH", "German"}, {"dsb-DE", "German"}, {"en-DE", "German"}, {"de-at", "German"},
        {"en-US", "English"}, {"fr-FR", "English"}, {"", "English"},
    };
    for (const auto& [locale, language] : cases) {
        SCOPED_TRACE(locale);
        os.PutString(kInternational, "LocaleName", locale);
        TApplication run(os, host);
        std::unique_ptr<TfrmPelvane> window;
        run.CreateForm(window, run, os, measurer);
        EXPECT_EQ(window->siLang->Language(), language);
        EXPECT_EQ(window->btnApply->Caption(), std::string(language) == "German" ? "Anwenden" : "Apply");
    }
    EXPECT_TRUE(os.messageBoxes.empty());
    EXPECT_EQ(os.OpenKeyCount(), 0u);
}

TEST_F(Language, ALocaleNameIsReadOnlyUpToTheLongestThereIs)
{
    const std::pair<std::string, const char*> cases[] = {
        {"de-DE" + std::string(79, 'x'), "German"},    // 84 characters and the NUL: LOCALE_NAME_MAX_LENGTH
        {"de-DE" + std::string(80, 'x'), "English"},   // one more: not read
        {"de-DE" + std::string(1 << 20, 'x'), "English"},
    };
    for (const auto& [locale, language] : cases) {
        SCOPED_TRACE(locale.size());
        os.PutString(kInternational, "LocaleName", locale);
        TApplication run(os, host);
        std::unique_ptr<TfrmPelvane> window;
        run.CreateForm(window, run, os, measurer);
        EXPECT_EQ(window->siLang->Language(), language);
    }
    EXPECT_TRUE(os.messageBoxes.empty());
    EXPECT_EQ(os.OpenKeyCount(), 0u);
}

TEST_F(Language, MissingValueOrKeyGivesEnglishWithoutAMessage)
{
    os.RemoveKey(kInternational);
    EXPECT_EQ(Start().siLang->Language(), "English");
    os.AddKey(kInternational);
    TApplication run(os, host);
    std::unique_ptr<TfrmPelvane> window;
    run.CreateForm(window, run, os, measurer);
    EXPECT_EQ(window->siLang->Language(), "English");
    EXPECT_TRUE(os.messageBoxes.empty());
    EXPECT_EQ(window->siLang->AppliedCount(), 0) << "English is the stored layout: nothing applied";
}

TEST_F(Language, LocaleNameOfAnotherTypeShowsTheRegistryErrorAndTheWindowStaysEnglish)
{
    const std::pair<std::uint32_t, std::vector<std::uint8_t>> values[] = {
        {platform::regtype::Dword, {7, 4, 0, 0}},
        {platform::regtype::Dword, {}},    // refused by its type, not read as empty by its length
        {platform::regtype::Binary, {}},
        {platform::regtype::None, {}},
    };
    for (const auto& [type, data] : values) {
        SCOPED_TRACE(type);
        SCOPED_TRACE(data.size());
        os.messageBoxes.clear();
        os.keyOpens.clear();
        os.PutValue(kInternational, "LocaleName", type, data);
        TApplication run(os, host);
        std::unique_ptr<TfrmPelvane> window;
        run.CreateForm(window, run, os, measurer);
        TfrmPelvane& w = *window;
        EXPECT_EQ(BoxTexts(), std::vector<std::string>{"Ungültiger Datentyp für 'LocaleName'"});
        EXPECT_EQ(w.siLang->Language(), "English");
        EXPECT_EQ(w.lblVersion->Caption(), "Version 2017.3.6543.48738");
        EXPECT_EQ(os.OpenKeyCount(), 0u) << "the key is closed also when the read raises";
        EXPECT_EQ(run.MainForm(), &w);
        EXPECT_EQ(AccessesTo("Control Panel\\International"), std::vector<std::uint32_t>{0xF003F}) << "the default access, no view";
    }
}

TEST_F(Language, GermanGivesTheGermanTextsAndTahomaWithAnsiCharset)
{
    os.PutString(kInternational, "LocaleName", "de-DE");
    TfrmPelvane& w = Start();
    EXPECT_EQ(w.Caption(), "Pelvane");
    EXPECT_EQ(w.Label1->Caption(), "Pelvane");
    EXPECT_EQ(w.Label2->Caption(), "für Windows Vista, 7, 8 und Windows 10+");
    EXPECT_EQ(w.Label3->Caption(), "Entfernen oder ändern des Verknüpfungspfeils. Bitte wählen Sie\r\nden gewünschten Verknüpfungspfeil.");
    EXPECT_EQ(w.vantrelLinkLabel1->Caption(), "Freeware von vantrel software gmbh");
    EXPECT_EQ(w.btnCancel->Caption(), "Abbrechen");
    EXPECT_EQ(w.rbtnArrow->Caption(), "Pfeil");
    EXPECT_EQ(w.rbtnSmallArrow->Caption(), "Kleiner Pfeil");
    EXPECT_EQ(w.rbtnNoArrow->Caption(), "Kein Pfeil");
    EXPECT_EQ(w.lblVersion->Caption(), "Version 2017.3.6543.48738");
    for (const ui::TControl* control : {static_cast<ui::TControl*>(&w), static_cast<ui::TControl*>(w.Label1),
                                        static_cast<ui::TControl*>(w.Label2), static_cast<ui::TControl*>(w.Label3),
                                        static_cast<ui::TControl*>(w.lblVersion), static_cast<ui::TControl*>(w.btnApply),
                                        static_cast<ui::TControl*>(w.btnCancel), static_cast<ui::TControl*>(w.Panel1),
                                        static_cast<ui::TControl*>(w.vantrelLinkLabel1), static_cast<ui::TControl*>(w.rbtnArrow),
                                        static_cast<ui::TControl*>(w.rbtnNoArrow), static_cast<ui::TControl*>(w.rbtnSmallArrow)}) {
        EXPECT_EQ(control->Font().Name, "Tahoma") << control->Name();
        EXPECT_EQ(control->Font().Charset, ui::ANSI_CHARSET) << control->Name();
    }
    EXPECT_EQ(w.btnApply->Font(), (ui::TFont{"Tahoma", -13, {.bold = true}, ui::clWindowText, ui::ANSI_CHARSET}));
    EXPECT_EQ(w.dxSkinController->SkinName, "vantrelWhite");
    EXPECT_EQ(w.vantrelLinkLabel1->Bounds().Bottom(), 518) << "the layout re-flows";

    os.dialogAnswers = {7};
    app.Guard([&] { w.btnApply->Click(); });
    ASSERT_EQ(os.taskDialogs.size(), 1u);
    EXPECT_EQ(os.taskDialogs[0].title, "Bestätigung");
    ASSERT_EQ(os.taskDialogs[0].buttons.size(), 2u);
    EXPECT_EQ(os.taskDialogs[0].buttons[0].caption, "Ja");
    EXPECT_EQ(os.taskDialogs[0].buttons[1].caption, "Nein");
    EXPECT_EQ(os.taskDialogs[0].content,
              "Damit die Änderungen sichtbar werden müssen Sie sich abmelden. Wollen Sie den aktuellen Benutzer jetzt abmelden?");
}

TEST_F(Language, SettingTheCurrentLanguageAgainAppliesNothing)
{
    TfrmPelvane& w = Start();
    w.siLang->SetLanguage("English");
    EXPECT_EQ(w.siLang->AppliedCount(), 0);
    w.siLang->SetLanguage("german");
    EXPECT_EQ(w.siLang->Language(), "German");
    w.siLang->SetLanguage("German");
    EXPECT_EQ(w.siLang->AppliedCount(), 1);
    w.siLang->SetLanguage("GERMAN");   // another spelling of the same number
    EXPECT_EQ(w.siLang->Language(), "German");
    EXPECT_EQ(w.siLang->AppliedCount(), 1);
    w.siLang->SetLanguage("Klingon");   // unknown: the default language
    EXPECT_EQ(w.siLang->ActiveLanguage(), 1);
    EXPECT_EQ(w.btnApply->Caption(), "Apply");
    EXPECT_EQ(w.siLang->AppliedCount(), 2);
    w.siLang->SetLanguage("Vulcan");   // unknown again: language 1 already
    EXPECT_EQ(w.siLang->AppliedCount(), 2);
}

TEST(TranslationTable, StoredFormReadsBackAndWritesTheSameBytes)
{
    const auto stored = GeneratedFile("translations.bin");
    const auto table = i18n::ReadTranslationData(stored, 2, "TfrmPelvane");
    EXPECT_EQ(i18n::WriteTranslationData(table), stored);
    const i18n::Row* band = table.Find(i18n::stCaptions, "label3");
    ASSERT_NE(band, nullptr);
    EXPECT_NE(band->cells[1].find("Sie\r\nden"), std::string::npos);
    EXPECT_EQ(table.sections[i18n::stDlgsCaptions].size(), 15u);
    ASSERT_NE(table.Find(i18n::stStrings, "SLOGOUT"), nullptr);
    EXPECT_EQ(table.Find(i18n::stStrings, "SLOGOUT")->cells[0],
              "You have to logout to see the changes. Do you want to logout now?");
}

// Every cell the build generated, against the window's table as written down
// on its own here: also the cells that no window shows.
TEST(TranslationTable, EveryGeneratedCellIsTheTablesOwn)
{
    using i18n::Row;
    const std::pair<i18n::Section, std::vector<Row>> expected[] = {
        {i18n::stCaptions,
         {{"TfrmPelvane", {"Pelvane", ""}},
          {"Label3",
           {"Remove or change shortcut overlay arrows. Please select your\r\npreferred arrow style.",
            "Entfernen oder ändern des Verknüpfungspfeils. Bitte wählen Sie\r\nden gewünschten Verknüpfungspfeil."}},
          {"Label1", {"Pelvane", ""}},
          {"Label2", {"for Windows Vista, 7, 8 and Windows 10+", "für Windows Vista, 7, 8 und Windows 10+"}},
          {"vantrelLinkLabel1", {"Donationware by vantrel software gmbh", "Freeware von vantrel software gmbh"}},
          {"btnApply", {"Apply", "Anwenden"}},
          {"btnCancel", {"Cancel", "Abbrechen"}},
          {"rbtnArrow", {"Arrow", "Pfeil"}},
          {"rbtnSmallArrow", {"Small Arrow", "Kleiner Pfeil"}},
          {"rbtnNoArrow", {"No Arrow", "Kein Pfeil"}}}},
        {i18n::stHints, {}},
        {i18n::stDisplayLabels, {}},
        {i18n::stFonts,
         {{"TfrmPelvane", {"Segoe UI", "Tahoma"}},
          {"Label1", {"Segoe UI", "Tahoma"}},
          {"vantrelLinkLabel1", {"Tahoma", "Tahoma"}},
          {"Label3", {"Segoe UI", "Tahoma"}},
          {"btnApply", {"Segoe UI Black", "Tahoma"}},
          {"rbtnArrow", {"Segoe UI", "Tahoma"}},
          {"rbtnNoArrow", {"Segoe UI", "Tahoma"}},
          {"rbtnSmallArrow", {"Segoe UI", "Tahoma"}}}},
        {i18n::stMultiLines, {}},
        {i18n::stDlgsCaptions,
         {{"Warning", {"Warning", "Warnung"}},
          {"Error", {"Error", "Fehler"}},
          {"Information", {"Information", "Informationen"}},
          {"Confirm", {"Confirmation", "Bestätigung"}},
          {"Yes", {"Yes", "Ja"}},
          {"No", {"No", "Nein"}},
          {"OK", {"OK", "Ok"}},
          {"Cancel", {"Cancel", "Abbrechen"}},
          {"Abort", {"Cancel", "Abbrechen"}},
          {"Retry", {"Retry", "Wiederholen"}},
          {"Ignore", {"Ignore", "Ignorieren"}},
          {"All", {"All", "Alle"}},
          {"No To All", {"All no", "Alle Nein"}},
          {"Yes To All", {"All yes", "Alle Ja"}},
          {"Help", {"Help", "Hilfe"}}}},
        {i18n::stStrings,
         {{"sLogout",
           {"You have to logout to see the changes. Do you want to logout now?",
            "Damit die Änderungen sichtbar werden müssen Sie sich abmelden. Wollen Sie den aktuellen Benutzer jetzt "
            "abmelden?"}}}},
        {i18n::stOtherStrings, {{"dxSkinController.SkinName", {"vantrelWhite", ""}}}},
        {i18n::stLocales, {}},
        {i18n::stCollections, {}},
        {i18n::stCharSets,
         {{"TfrmPelvane", {"DEFAULT_CHARSET", "ANSI_CHARSET"}},
          {"Label1", {"DEFAULT_CHARSET", "ANSI_CHARSET"}},
          {"vantrelLinkLabel1", {"DEFAULT_CHARSET", "ANSI_CHARSET"}},
          {"Label3", {"ANSI_CHARSET", "ANSI_CHARSET"}},
          {"btnApply", {"ANSI_CHARSET", "ANSI_CHARSET"}},
          {"rbtnArrow", {"DEFAULT_CHARSET", "ANSI_CHARSET"}},
          {"rbtnNoArrow", {"DEFAULT_CHARSET", "ANSI_CHARSET"}},
          {"rbtnSmallArrow", {"DEFAULT_CHARSET", "ANSI_CHARSET"}}}},
        {i18n::stListView_TreeView_Items, {}},
    };
    const auto table = i18n::ReadTranslationData(GeneratedFile("translations.bin"), 2, "TfrmPelvane");
    for (const auto& [section, rows] : expected) {
        SCOPED_TRACE(i18n::SectionName(section));
        EXPECT_EQ(table.sections[section], rows);
    }
}

TEST(TranslationTable, DamagedBlocksAreReadAsFarAsTheyMakeSense)
{
    auto units = [](std::u16string text) {
        std::vector<std::uint8_t> bytes;
        for (char16_t unit : text) bytes.insert(bytes.end(), {static_cast<std::uint8_t>(unit & 0xFF), static_cast<std::uint8_t>(unit >> 8)});
        return bytes;
    };
    const auto table = i18n::ReadTranslationData(
        units(u"stStrings_Unicode\r\n\u0001lost\u0001\r\nnoDelimiterRow\r\nsBad\u0001only one\r\nsOk\u0001A\u0001B\u0001\r\n"
              u"stNoSuchSection_Unicode\r\nsHidden\u0001x\u0001y\u0001\r\nstCharSets_Unicode\r\nbtnApply\u0001ANSI"),
        2, "TfrmPelvane");
    const auto& strings = table.sections[i18n::stStrings];
    ASSERT_EQ(strings.size(), 2u);   // the keyless row and the line without a delimiter are gone
    EXPECT_EQ(strings[0].key, "sBad");
    EXPECT_EQ(strings[0].cells, (std::vector<std::string>{"", ""}));
    EXPECT_EQ(strings[1].cells, (std::vector<std::string>{"A", "B"}));
    EXPECT_EQ(table.Find(i18n::stStrings, "sHidden"), nullptr);
    ASSERT_EQ(table.sections[i18n::stCharSets].size(), 1u);   // an unterminated last line still counts
    for (std::size_t cut = 0; cut < 40; ++cut) {   // any truncation reads without a fault
        auto stored = GeneratedFile("translations.bin");
        stored.resize(std::min(stored.size(), cut * 97 + 1));
        i18n::ReadTranslationData(stored, 2, "TfrmPelvane");
    }
}

// Applying a table to a small window of its own: unknown names and bad cells are passed over.
TEST(ApplyingALanguage, IgnoresUnknownComponentsPropertiesAndCharsetsAndFallsBackToLanguageOne)
{
    i18n::TranslationTable table;
    table.sections[i18n::stCaptions] = {{"Ghost", {"a", "b"}}, {"Label", {"Text", ""}}, {"Button", {"Go", "Los"}}};
    table.sections[i18n::stFonts] = {{"Button", {"Arial", "Verdana"}}, {"Follower", {"Arial", "Courier"}}};
    table.sections[i18n::stCharSets] = {{"Button", {"ANSI_CHARSET", "no_such_charset"}}};
    table.sections[i18n::stOtherStrings] = {{"Button.NoSuchProperty", {"x", "y"}}, {"Ghost.Caption", {"x", "y"}}};
    const auto stored = i18n::WriteTranslationData(table);

    ui::TForm form("TSmallForm", "SmallForm");
    auto& label = form.Add(std::make_unique<ui::TLabel>("Label"));
    label.SetParent(&form);
    label.SetCaption("Text");
    auto& button = form.Add(std::make_unique<ui::TcxButton>("Button"));
    button.SetParent(&form);
    button.SetFont({"Arial", -13, {}, ui::clWindowText, 7});
    auto& follower = form.Add(std::make_unique<ui::TcxButton>("Follower"));
    follower.SetParent(&form);
    auto& lang = form.Add(std::make_unique<i18n::TsiLang>("lang"));
    ui::LayoutValue names;
    names.kind = ui::LayoutValue::Kind::Set;
    names.items = {"English", "German"};
    ui::LayoutValue data;
    data.kind = ui::LayoutValue::Kind::Binary;
    data.bytes = stored;
    ui::LayoutValue language;
    language.kind = ui::LayoutValue::Kind::String;
    language.text = "English";
    ASSERT_TRUE(lang.ReadProperty("LangNames.Strings", names));
    ASSERT_TRUE(lang.ReadProperty("TranslationData", data));
    ASSERT_TRUE(lang.ReadProperty("Language", language));
    platform::SimOs os;
    lang.Attach(form, os, "Small");

    lang.SetLanguage("German");
    EXPECT_EQ(label.Caption(), "Text") << "an empty cell falls back to English";
    EXPECT_EQ(button.Caption(), "Los");
    EXPECT_EQ(button.Font().Name, "Verdana");
    EXPECT_EQ(button.Font().Charset, 7) << "an unknown charset name changes nothing";
    EXPECT_EQ(follower.Font().Name, form.Font().Name) << "a control that follows its parent is skipped";
}

// Records what the language switch writes, in order.
class RecordingPeer final : public ui::ControlPeer {
public:
    RecordingPeer(std::vector<std::string>& log, std::string name) : log_(log), name_(std::move(name)) {}
    void TextChanged() override { log_.push_back(name_ + ".Caption"); }
    void FontChanged() override { log_.push_back(name_ + ".Font"); }

private:
    std::vector<std::string>& log_;
    std::string name_;
};

TEST_F(Language, GermanIsAppliedInTheFixedOrder)
{
    TfrmPelvane& w = Start();
    std::vector<std::string> log;
    std::vector<std::unique_ptr<RecordingPeer>> peers;
    for (ui::TControl* control : {static_cast<ui::TControl*>(&w), static_cast<ui::TControl*>(w.btnApply),
                                  static_cast<ui::TControl*>(w.Label3), static_cast<ui::TControl*>(w.btnCancel),
                                  static_cast<ui::TControl*>(w.lblVersion)}) {
        peers.push_back(std::make_unique<RecordingPeer>(log, control->Name()));
        control->SetPeer(peers.back().get());
    }
    w.SetCaption("Fenster");   // so that the window's own caption is written back
    log.clear();
    w.siLang->SetLanguage("German");
    const std::vector<std::string> expected = {
        "frmPelvane.Caption",                                     // the window's caption first
        "Label3.Caption", "btnApply.Caption", "btnCancel.Caption",   // then the other captions, in table order
        "Label3.Font", "btnApply.Font",                           // the controls' own fonts
        "frmPelvane.Font", "lblVersion.Font", "btnCancel.Font",   // the window's font, and its followers
    };
    EXPECT_EQ(log, expected);
    EXPECT_EQ(w.Caption(), "Pelvane");
    for (ui::TControl* control : {static_cast<ui::TControl*>(&w), static_cast<ui::TControl*>(w.btnApply),
                                  static_cast<ui::TControl*>(w.Label3), static_cast<ui::TControl*>(w.btnCancel),
                                  static_cast<ui::TControl*>(w.lblVersion)}) {
        control->SetPeer(nullptr);
    }
}

}  // namespace
}  // namespace pelvane::test
