/*
 * Loads build-generated resources into a fake OS object before each test body runs, starts the
 * application on demand, and turns what the fake recorded into plain strings and numbers for
 * assertions. The constructor must fill the resources first, since Start creates the form against
 * that same os.
 */
#include "tests/host/Fixture.h"

#include <fstream>
#include <iterator>

#include "platform/Text.h"

namespace pelvane::test {

std::vector<std::uint8_t> GeneratedFile(const std::string& name)
{
    std::ifstream in(std::string(PELVANE_GENERATED_DIR) + "/" + name, std::ios::binary);
    // ADD_FAILURE is non-fatal, so a missing file marks the test failed yet still yields an empty
    // vector.
    if (!in) ADD_FAILURE() << "missing generated file " << name;
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

PelvaneTest::PelvaneTest()
{
    os.PutResource(std::string("TFRMPELVANE"), platform::RtRcData, GeneratedFile("frmPelvane.dfm"));
    os.PutResource(std::string("SMALLARROW"), platform::RtRcData, GeneratedFile("res/SmallArrow.ico"));
    os.PutResource(std::string("NOARROW"), platform::RtRcData, GeneratedFile("res/NoArrow.ico"));
    os.PutResource(std::string("VANTRELWHITE"), std::string("DXSKINS"), GeneratedFile("res/vantrelWhite.skn"));
    os.PutVersionResource(os.moduleFileName, GeneratedFile("version.bin"));
}

TfrmPelvane& PelvaneTest::Start()
{
    app.Initialize();
    app.MainFormOnTaskBar = true;
    return app.CreateForm(form, app, os, measurer);
}

std::string PelvaneTest::StoredText(const std::string& keyPath, const std::string& name) const
{
    const auto* value = os.FindValue(keyPath, name);
    // Keeps an absent value distinct from a stored empty string, which returns "".
    if (!value) return "(none)";
    std::u16string text;
    // Joins little-endian byte pairs: 41 00 becomes 0x0041, 'A'. An odd last byte is dropped.
    for (std::size_t i = 0; i + 1 < value->data.size(); i += 2) text += static_cast<char16_t>(value->data[i] | value->data[i + 1] << 8);
    // Strips just one terminator; further trailing NULs stay in the result.
    if (!text.empty() && text.back() == u'\0') text.pop_back();
    return Utf8(text);
}

std::vector<std::string> PelvaneTest::BoxTexts() const
{
    std::vector<std::string> texts;
    for (const auto& box : os.messageBoxes) texts.push_back(box.text);
    return texts;
}

std::vector<std::uint32_t> PelvaneTest::AccessesTo(const std::string& subKey) const
{
    std::vector<std::uint32_t> accesses;
    for (const auto& [key, access] : os.keyOpens) {
        if (key == subKey) accesses.push_back(access);
    }
    return accesses;
}

}  // namespace pelvane::test
