#pragma once
// The application object: the title, the main form, the message loop's
// terminate flag and the display of an error that escaped a handler.
#include <exception>
#include <functional>
#include <memory>
#include <string>
#include <string_view>

#include "platform/Errors.h"
#include "platform/Platform.h"
#include "ui/Form.h"

namespace pelvane {

// "C:\x\PELVANE.EXE" -> "Pelvane": the file name up to its first full stop,
// every character after the first lower-cased as the system lower-cases.
std::string ApplicationTitle(platform::Os& os, std::string_view modulePath);

// The text of an error box: the innermost nested non-empty text, with a full
// stop appended unless it is empty or ends in a character at or below ".".
std::string ErrorBoxText(const std::exception& error);

// The error's class without its namespaces, read from the compiler's type
// name ("N7pelvane8EOSErrorE" -> "EOSError"); the type name itself where it is
// not a plain class name.
std::string ErrorClassName(const std::exception& error);
std::string ShortClassName(std::string_view mangled);

// What the application object needs of the windowing system.
class AppHost {
public:
    virtual ~AppHost() = default;
    virtual void InitializeCom() = 0;
    virtual void CreateView(ui::TForm& form, bool ownsTaskbarButton) = 0;
    virtual void RunLoop(ui::TForm& mainForm) = 0;   // shows the form, returns after PostQuit
    virtual void PostQuit() = 0;
    virtual platform::Handle HiddenWindow() = 0;
};

class TApplication {
public:
    TApplication(platform::Os& os, AppHost& host);

    const std::string& Title() const { return title_; }
    bool MainFormOnTaskBar = false;

    void Initialize();

    // Builds the form (its layout and creation handler run inside the
    // constructor), makes the first one the main form, and gives it a view.
    template <class T, class... Args>
    T& CreateForm(std::unique_ptr<T>& reference, Args&&... args)
    {
        reference = std::make_unique<T>(std::forward<Args>(args)...);
        AdoptForm(*reference);
        return *reference;
    }

    void Run();
    void Terminate();
    bool Terminated() const { return terminated_; }
    ui::TForm* MainForm() const { return mainForm_; }

    // Runs one handler the way the message loop dispatches: an error that
    // escapes it is shown and the loop goes on.
    void Guard(const std::function<void()>& handler);
    void HandleException(std::exception_ptr error);
    void ShowException(const std::exception& error);

private:
    void AdoptForm(ui::TForm& form);

    platform::Os& os_;
    AppHost& host_;
    std::string title_;
    ui::TForm* mainForm_ = nullptr;
    bool terminated_ = false;
};

}  // namespace pelvane
