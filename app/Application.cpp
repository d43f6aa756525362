/*
 * Derives the title from the executable's name, turns exceptions into display text, and runs the
 * application's life through AppHost. The first form handed to AdoptForm becomes the main form,
 * and its OnClose leads to Terminate, which sets terminated_ and posts the quit that ends Run.
 * Errors from a handler travel from Guard through HandleException to ShowException, which takes
 * its text from ErrorBoxText.
 */
#include "app/Application.h"

#include "platform/Text.h"

#include <optional>
#include <typeinfo>

namespace pelvane {

namespace {
constexpr std::uint32_t MB_OK = 0x0;
constexpr std::uint32_t MB_ICONERROR = 0x10;
}  // namespace

std::string ApplicationTitle(platform::Os& os, std::string_view modulePath)
{
    // Without a backslash find_last_of gives npos, and npos + 1 wraps to 0, so the whole path is
    // the name. In "C:\x\PELVANE.EXE" the last one is at 4 and the name starts at 5.
    std::u16string name = Utf16(modulePath.substr(std::min(modulePath.size(), modulePath.find_last_of('\\') + 1)));
    if (const auto dot = name.find(u'.'); dot != std::u16string::npos) name.resize(dot);
    // The first character stays as it is, all of it when it is a surrogate pair.
    const bool pair = name.size() > 1 && name[0] >= 0xD800 && name[0] <= 0xDBFF && name[1] >= 0xDC00 && name[1] <= 0xDFFF;
    const std::size_t first = std::min<std::size_t>(name.size(), pair ? 2 : 1);
    return Utf8(name.substr(0, first)) + os.CharLowerBuff(Utf8(name.substr(first)));
}

std::string ErrorBoxText(const std::exception& error)
{
    std::string text = error.what();
    if (const auto* exception = dynamic_cast<const Exception*>(&error)) {
        // Runs from the outside in and overwrites text each time, so the deepest non-empty message
        // wins; empty ones keep the text found before them.
        for (const Exception* inner = exception->Inner(); inner; inner = inner->Inner()) {
            if (!inner->Message().empty()) text = inner->Message();
        }
    }
    const std::u16string wide = Utf16(text);
    // Compared as a UTF-16 unit: a final "ü" is 0xFC and gets its full stop, while its last UTF-8
    // byte would be negative where char is signed.
    if (!wide.empty() && wide.back() > u'.') text += '.';
    return text;
}

std::string ErrorClassName(const std::exception& error) { return ShortClassName(typeid(error).name()); }

std::string ShortClassName(std::string_view mangled)
{
    std::string_view rest = mangled;
    auto skip = [&rest](std::string_view prefix) {
        if (rest.substr(0, prefix.size()) == prefix) rest.remove_prefix(prefix.size());
    };
    // Read <length><identifier> until something else: template arguments, the end of a nested name.
    bool damaged = false;
    auto identifier = [&rest, &damaged]() -> std::optional<std::string_view> {
        std::size_t length = 0;
        std::size_t digits = 0;
        // Six digits at most, so length cannot overflow on a damaged name.
        while (digits < rest.size() && rest[digits] >= '0' && rest[digits] <= '9' && digits < 6) {
            length = length * 10 + static_cast<std::size_t>(rest[digits++] - '0');
        }
        if (digits == 0) return std::nullopt;
        if (length == 0 || length > rest.size() - digits) {
            damaged = true;
            return std::nullopt;
        }
        const std::string_view name = rest.substr(digits, length);
        rest.remove_prefix(digits + length);
        return name;
    };
    skip("N");
    skip("St");
    std::string_view last;
    while (const auto name = identifier()) {
        last = *name;
        while (!rest.empty() && rest.front() == 'B') {   // an ABI tag: not part of the name
            rest.remove_prefix(1);
            // A "B" with no identifier after it makes the whole name count as damaged, and the
            // mangled text is returned.
            if (!identifier()) damaged = true;
        }
    }
    return std::string(last.empty() || damaged ? mangled : last);
}

TApplication::TApplication(platform::Os& os, AppHost& host)
    : os_(os), host_(host), title_(ApplicationTitle(os, os.ModuleFileName()))
{
}

void TApplication::Initialize() { host_.InitializeCom(); }

void TApplication::AdoptForm(ui::TForm& form)
{
    const bool first = mainForm_ == nullptr;
    if (first) {
        mainForm_ = &form;
        form.OnClose = [this] { Terminate(); };
    }
    // MainFormOnTaskBar is read here once, so it has to be set before the first CreateForm.
    host_.CreateView(form, first && MainFormOnTaskBar);
}

void TApplication::Run()
{
    if (mainForm_ && !terminated_) host_.RunLoop(*mainForm_);
}

void TApplication::Terminate()
{
    // A second call, such as a close after an explicit Terminate, posts no further quit message.
    if (terminated_) return;
    terminated_ = true;
    host_.PostQuit();
}

void TApplication::Guard(const std::function<void()>& handler)
{
    try {
        handler();
    } catch (...) {
        HandleException(std::current_exception());
    }
}

void TApplication::HandleException(std::exception_ptr error)
{
    try {
        // The pointer must not be null; Guard meets this by calling from inside its catch block.
        std::rethrow_exception(error);
    } catch (const EAbort&) {
        // the silent abort shows nothing
    } catch (const std::exception& e) {
        ShowException(e);
    } catch (...) {
        ShowException(Exception("Unbekannte Ausnahme"));
    }
}

void TApplication::ShowException(const std::exception& error)
{
    platform::Handle owner = os_.GetActiveWindow();
    if (owner == 0) owner = host_.HiddenWindow();
    os_.MessageBox(owner, ErrorBoxText(error), title_, MB_OK | MB_ICONERROR);
}

}  // namespace pelvane
