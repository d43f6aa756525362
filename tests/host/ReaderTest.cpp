// Damaged input to the readers of the layout, the translation table and the
// text conversions: each reads it or fails with its own error and the line,
// never a hang, a crash or a foreign exception.
#include <gtest/gtest.h>

#include <chrono>
#include <climits>

#include "i18n/TranslationTable.h"
#include "platform/Text.h"
#include "tests/host/Printers.h"
#include "ui/FormReader.h"

namespace pelvane::test {
namespace {

std::string ParseError(const std::string& text)
{
    try {
        ui::ParseLayout(text);
    } catch (const ui::EParserError& error) {
        return error.what();
    }
    return "(read)";
}

const ui::LayoutValue& OnlyValue(const ui::LayoutObject& root)
{
    EXPECT_EQ(root.properties.size(), 1u);
    return root.properties.at(0).second;
}

TEST(LayoutReader, DamagedValuesFailWithTheParserErrorAndTheirLine)
{
    const std::pair<const char*, const char*> cases[] = {
        {"object f: T\n  Items.Strings = (\n    abc)\nend", "text expected in list in Zeile 3"},
        {"object f: T\n  Items.Strings = ('a' 12)\nend", "text expected in list in Zeile 2"},
        {"object f: T\n  X = -\nend", "digit expected in Zeile 2"},
        {"object f: T\n  X = -end", "digit expected in Zeile 2"},
        {"object f: T\n\n  X = 99999999999999999999\nend", "number out of range in Zeile 3"},
        {"object f: T\n  X = 2147483648\nend", "number out of range in Zeile 2"},
        {"object f: T\n  X = -2147483649\nend", "number out of range in Zeile 2"},
        {"object f: T\n  X = #99999999999999999999\nend", "number out of range in Zeile 2"},
        {"object f: T\n  X = #1114112\nend", "number out of range in Zeile 2"},
        {"object f: T\n  X = 'a'#55357\nend", "unpaired surrogate in character code in Zeile 2"},
        {"object f: T\n  X = #55357'a'\nend", "unpaired surrogate in character code in Zeile 2"},
        {"object f: T\n  X = #55357#55357\nend", "unpaired surrogate in character code in Zeile 2"},
        {"object f: T\n  X = #56832\nend", "unpaired surrogate in character code in Zeile 2"},
        {"object f: T\n  X = #\nend", "character code expected in Zeile 2"},
    };
    for (const auto& [text, message] : cases) EXPECT_EQ(ParseError(text), message) << text;
}

TEST(LayoutReader, IntegersTakeTheFull32BitRange)
{
    const std::pair<const char*, long long> cases[] = {
        {"2147483647", INT_MAX}, {"-2147483648", INT_MIN}, {"0", 0}, {"-0", 0}, {"000000000000000000000042", 42}};
    for (const auto& [number, expected] : cases) {
        const auto root = ui::ParseLayout(std::string("object f: T\n  X = ") + number + "\nend");
        EXPECT_EQ(OnlyValue(root).integer, expected) << number;
    }
}

TEST(LayoutReader, CharacterCodesBeyondTheBasicPlaneBecomeOneCodePoint)
{
    const std::pair<const char*, const char*> cases[] = {
        {"#228", "\xC3\xA4"},
        {"#65535", "\xEF\xBF\xBF"},
        {"#128512", "\xF0\x9F\x98\x80"},          // written as the code point
        {"#55357#56832", "\xF0\x9F\x98\x80"},     // written as a surrogate pair
        {"#55357 +\n    #56832'!'", "\xF0\x9F\x98\x80!"},   // a pair split where a long text breaks
        {"#1114111", "\xF4\x8F\xBF\xBF"},
    };
    for (const auto& [value, expected] : cases) {
        const auto root = ui::ParseLayout(std::string("object f: T\n  X = ") + value + "\nend");
        EXPECT_EQ(OnlyValue(root).text, expected) << value;
    }
}

TEST(LayoutReader, NestingIsCappedSoThatDeepLayoutsCannotExhaustTheStack)
{
    auto nested = [](int depth) {
        std::string text;
        for (int i = 0; i < depth; ++i) text += "object a: T\n";
        for (int i = 0; i < depth; ++i) text += "end\n";
        return text;
    };
    EXPECT_EQ(ParseError(nested(32)), "(read)");
    EXPECT_EQ(ParseError(nested(33)), "objects nested too deep in Zeile 33");
    EXPECT_EQ(ParseError(nested(50000)), "objects nested too deep in Zeile 33");
}

// Reads `properties` into a label on a form of its own.
std::string ReadError(const std::string& formProperties, const std::string& labelProperties)
{
    ui::TForm form("TfrmTest", "frmTest");
    ui::LayoutBinding binding;
    binding.create = [](const std::string&, const std::string& name) { return std::make_unique<ui::TLabel>(name); };
    try {
        ui::ReadLayout(form, ui::ParseLayout("object frmTest: TfrmTest\n" + formProperties + "  object Label1: TLabel\n" +
                                             labelProperties + "  end\nend\n"),
                       binding);
    } catch (const ui::EReadError& error) {
        return error.what();
    }
    return "(read)";
}

TEST(LayoutReader, PositionsSizesAndFontHeightsOutsideTheWindowRangeAreRefusedWithTheirLine)
{
    const std::pair<const char*, const char*> refused[] = {
        {"    Left = 2147483647\n", "Fehler beim Lesen von Label1.Left: Ungültiger Eigenschaftswert 2147483647 in Zeile 3"},
        {"    Top = -32768\n", "Fehler beim Lesen von Label1.Top: Ungültiger Eigenschaftswert -32768 in Zeile 3"},
        {"    Width = -1\n", "Fehler beim Lesen von Label1.Width: Ungültiger Eigenschaftswert -1 in Zeile 3"},
        {"    Height = 32768\n", "Fehler beim Lesen von Label1.Height: Ungültiger Eigenschaftswert 32768 in Zeile 3"},
        {"    Margins.Right = -2147483648\n",
         "Fehler beim Lesen von Label1.Margins.Right: Ungültiger Eigenschaftswert -2147483648 in Zeile 3"},
        {"    Font.Height = -2147483648\n",
         "Fehler beim Lesen von Label1.Font.Height: Ungültiger Eigenschaftswert -2147483648 in Zeile 3"},
        {"    Caption = 12\n", "Fehler beim Lesen von Label1.Caption: Eigenschaft Caption existiert nicht in Zeile 3"},
    };
    for (const auto& [label, message] : refused) EXPECT_EQ(ReadError("", label), message) << label;
    EXPECT_EQ(ReadError("  ClientHeight = 2147483647\n", ""),
              "Fehler beim Lesen von frmTest.ClientHeight: Ungültiger Eigenschaftswert 2147483647 in Zeile 2");
    EXPECT_EQ(ReadError("", "    Left = -32767\n    Top = 32767\n    Width = 32767\n    Height = 0\n    Font.Height = -32767\n"),
              "(read)");
}

class FixedLines final : public ui::TextMeasurer {
public:
    int LineHeight(const ui::TFont& font) override { return -font.Height; }
};

TEST(LayoutReader, StackingTheLargestReadableValuesStaysInRange)
{
    std::string lines;
    for (int i = 0; i < 70000; ++i) lines += "#13#10";
    ui::TForm form("TfrmTest", "frmTest");
    ui::LayoutBinding binding;
    binding.create = [](const std::string&, const std::string& name) { return std::make_unique<ui::TLabel>(name); };
    std::string text = "object frmTest: TfrmTest\n  ClientWidth = 0\n  ClientHeight = 32767\n";
    for (const char* name : {"Label1", "Label2", "Label3"}) {
        text += std::string("  object ") + name +
                ": TLabel\n    Align = alTop\n    AlignWithMargins = True\n    Margins.Left = 32767\n    Margins.Right = 32767\n"
                "    Margins.Top = 32767\n    Margins.Bottom = 32767\n    Font.Height = -32767\n    Caption = 'a'" + lines + "\n  end\n";
    }
    ui::ReadLayout(form, ui::ParseLayout(text + "end\n"), binding);
    FixedLines measurer;
    form.Realign(measurer);
    int previousTop = 0;
    for (const ui::TControl* label : form.Controls()) {
        const ui::TRect r = label->Bounds();
        EXPECT_GT(r.Height, 0) << label->Name();
        EXPECT_LT(r.Width, 0) << label->Name();
        EXPECT_GE(r.Top, previousTop) << label->Name();   // no wrap-around
        EXPECT_GT(r.Bottom(), r.Top) << label->Name();
        previousTop = r.Top;
    }
}

std::vector<std::uint8_t> Stored(const std::u16string& text)
{
    std::vector<std::uint8_t> bytes;
    for (char16_t unit : text) bytes.insert(bytes.end(), {static_cast<std::uint8_t>(unit & 0xFF), static_cast<std::uint8_t>(unit >> 8)});
    return bytes;
}

TEST(TranslationTableReader, WindowRowsGoFirstInStoredOrderAndManyOfThemReadInLinearTime)
{
    std::u16string text = u"stCaptions_Unicode\r\nLabel1\u0001a\u0001b\u0001\r\n";
    constexpr int kRows = 50000;   // read row by row to the front, these took a minute
    for (int i = 0; i < kRows; ++i) text += u"TfrmPelvane\u0001" + Utf16(std::to_string(i)) + u"\u0001\u0001\r\n";
    text += u"Label2\u0001c\u0001d\u0001\r\n";
    const auto started = std::chrono::steady_clock::now();
    const auto table = i18n::ReadTranslationData(Stored(text), 2, "TfrmPelvane");
    EXPECT_LT(std::chrono::steady_clock::now() - started, std::chrono::seconds(20));   // well under one here
    const auto& rows = table.sections[i18n::stCaptions];
    ASSERT_EQ(rows.size(), kRows + 2u);
    EXPECT_EQ(rows[0].cells[0], "0");
    EXPECT_EQ(rows[kRows - 1].cells[0], std::to_string(kRows - 1));
    EXPECT_EQ(rows[kRows].key, "Label1");
    EXPECT_EQ(rows[kRows + 1].key, "Label2");
}

TEST(TranslationTableReader, LineBreaksAndOtherTextInKeysAndCellsSurviveAWriteAndReRead)
{
    i18n::TranslationTable table;
    const std::pair<const char*, const char*> rows[] = {
        {"key\r\nwith a break", "cell\r\nwith a break"},
        {"\r\n", "\n"},
        {"lone\rcr", "lone\nlf"},
        {"TfrmPelvane", "the window's row"},
        {"beyond the plane \xF0\x9F\x98\x80", "\xEF\xBF\xBD"},
        {"lone surrogate \xED\xA0\x80", "\xED\xBF\xBF"},
    };
    for (const auto& [key, cell] : rows) table.sections[i18n::stStrings].push_back({key, {cell, ""}});
    const auto again = i18n::ReadTranslationData(i18n::WriteTranslationData(table), 2, "TfrmPelvane");
    auto expected = table.sections[i18n::stStrings];
    std::rotate(expected.begin(), expected.begin() + 3, expected.begin() + 4);   // the window's row goes first
    EXPECT_EQ(again.sections[i18n::stStrings], expected);
}

TEST(TextConversion, IllFormedUtf8BecomesOneReplacementPerBrokenSequence)
{
    const std::pair<std::string, std::u16string> cases[] = {
        {"A\xC3\xA4", u"A\u00E4"},
        {"\xF0\x9F\x98\x80", u"\U0001F600"},
        {"\xF4\x8F\xBF\xBF", u"\U0010FFFF"},
        {"\xE2\x41\x41", u"\uFFFDAA"},               // a lead byte does not swallow the letters after it
        {"\xE2\x82", u"\uFFFD"},                     // cut short at the end
        {"\xE2\x82" "A", u"\uFFFDA"},
        {"\xC0\x80", u"\uFFFD\uFFFD"},               // overlong
        {"\xE0\x80\x80", u"\uFFFD\uFFFD\uFFFD"},     // overlong
        {"\xF0\x80\x80\x80", u"\uFFFD\uFFFD\uFFFD\uFFFD"},
        {"\xF4\x90\x80\x80", u"\uFFFD\uFFFD\uFFFD\uFFFD"},   // past U+10FFFF
        {"\xF5\x80\x80\x80", u"\uFFFD\uFFFD\uFFFD\uFFFD"},
        {"\x80", u"\uFFFD"},
        {"\xED\xA0\x80", u"\xD800"},                 // a lone surrogate, as Utf8 writes it
    };
    for (const auto& [utf8, utf16] : cases) EXPECT_EQ(Utf16(utf8), utf16) << testing::PrintToString(utf8);
    for (const std::u16string units : {u"\xD800", u"\xDC00" u"a", u"a\xDBFF", u"\xDC00\xD800", u"\U0001F600"}) {
        EXPECT_EQ(Utf16(Utf8(units)), units);
    }
}

}  // namespace
}  // namespace pelvane::test
