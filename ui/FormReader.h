#pragma once
// Reads a window's layout in the text form format:
//   object Name: TClass
//     Property = value        (integer, 'text'#13#10'more', Ident, [Set], ('list' 'of texts'), {hex})
//     Font.Name = 'Segoe UI'
//     object Child: TClass ... end
//   end
// and builds the form's components from it.
#include <cstdint>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/Errors.h"
#include "ui/Form.h"

namespace pelvane::ui {

class EParserError : public Exception { using Exception::Exception; };
class EReadError : public Exception { using Exception::Exception; };

struct LayoutValue {
    enum class Kind { Integer, String, Ident, Set, Binary } kind = Kind::Integer;
    long long integer = 0;
    std::string text;                 // String and Ident
    std::vector<std::string> items;   // Set, and the texts of a list
    std::vector<std::uint8_t> bytes;  // Binary
    std::size_t line = 0;             // where the value starts in the text
};

struct LayoutObject {
    std::string name;
    std::string className;
    std::vector<std::pair<std::string, LayoutValue>> properties;
    std::vector<LayoutObject> children;
    std::size_t line = 0;
};

// Raises EParserError, with the line, for anything that is not the format.
LayoutObject ParseLayout(std::string_view text);

// What the reader needs of the form class: a component for each class name,
// a setter for each property it does not know itself, a handler for each event.
struct LayoutBinding {
    std::function<std::unique_ptr<TComponent>(const std::string& className, const std::string& name)> create;
    std::function<bool(TComponent&, const std::string& property, const LayoutValue&)> setProperty;
    std::vector<std::pair<std::string, std::function<void(TComponent&)>>> handlers;
};

// Builds the children of `root` into `form` in creation order and sets the
// form's own properties. Raises EReadError, with the line, for anything it
// cannot place and for positions and sizes out of the window system's range.
void ReadLayout(TForm& form, const LayoutObject& root, const LayoutBinding& binding);

}  // namespace pelvane::ui
