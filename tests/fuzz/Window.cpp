// The whole window built from any layout on the simulated Windows, in German
// so that the translation table in the layout is applied, then walked by the
// keyboard and switched back to English. Building it either works or raises
// the program's own error, which the entry would show.
#include <cstdint>

#include "app/Application.h"
#include "platform/sim/SimOs.h"
#include "ui/frmPelvane.h"

namespace {
using namespace pelvane;

class Host final : public AppHost {
public:
    void InitializeCom() override {}
    void CreateView(ui::TForm& form, bool) override { form.Handle = 0x7770; }
    void RunLoop(ui::TForm&) override {}
    void PostQuit() override {}
    platform::Handle HiddenWindow() override { return 0x9990; }
};

class Measurer final : public ui::TextMeasurer {
public:
    int LineHeight(const ui::TFont& font) override { return (-font.Height * 5 + 3) / 4; }
};
}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    platform::SimOs os;
    os.PutResource(std::string("TFRMPELVANE"), platform::RtRcData, {data, data + size});
    os.PutString("HKCU\\Control Panel\\International", "LocaleName", "de-DE");
    Host host;
    Measurer measurer;
    TApplication app{os, host};
    std::unique_ptr<TfrmPelvane> form;
    try {
        app.Initialize();
        app.MainFormOnTaskBar = true;
        app.CreateForm(form, app, os, measurer);
    } catch (const Exception&) {
        return 0;
    }
    for (int step = 0; step < 6; ++step) form->SelectNext(step % 3 != 2, step < 3);
    form->siLang->SetLanguage("English");
    return 0;
}
