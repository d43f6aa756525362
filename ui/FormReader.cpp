#include "ui/FormReader.h"

#include <cctype>

#include "platform/Text.h"

namespace pelvane::ui {

namespace {

// Objects nest this deep at most; the window's own layout uses three levels.
constexpr int kMaxDepth = 32;

class Parser {
public:
    explicit Parser(std::string_view text) : text_(text) {}

    LayoutObject Object(int depth = 1)
    {
        if (depth > kMaxDepth) Fail("objects nested too deep");
        Expect("object");
        LayoutObject object;
        object.line = Line();
        object.name = Identifier();
        SkipBlanks();
        if (!Take(':')) Fail("':' expected");
        object.className = Identifier();
        for (;;) {
            SkipBlanks();
            if (AtWord("end")) {
                Expect("end");
                return object;
            }
            if (AtWord("object")) {
                object.children.push_back(Object(depth + 1));
                continue;
            }
            std::string property = Identifier();
            while (Take('.')) {
                property += '.';
                property += Identifier();
            }
            SkipBlanks();
            if (!Take('=')) Fail("'=' expected after " + property);
            object.properties.emplace_back(property, Value());
        }
    }

    void End()
    {
        SkipBlanks();
        if (at_ != text_.size()) Fail("text after the last 'end'");
    }

private:
    [[noreturn]] void Fail(const std::string& what)
    {
        throw EParserError(what + " in Zeile " + std::to_string(Line()));
    }

    // The line of the current position, counted on from the last call.
    std::size_t Line()
    {
        for (; counted_ < at_ && counted_ < text_.size(); ++counted_) line_ += text_[counted_] == '\n';
        for (; counted_ > at_; --counted_) line_ -= text_[counted_ - 1] == '\n';
        return line_;
    }

    void SkipBlanks()
    {
        while (at_ < text_.size() && std::isspace(static_cast<unsigned char>(text_[at_]))) ++at_;
    }

    bool Take(char c)
    {
        if (at_ < text_.size() && text_[at_] == c) {
            ++at_;
            return true;
        }
        return false;
    }

    bool AtWord(std::string_view word) const
    {
        if (text_.substr(at_, word.size()) != word) return false;
        const std::size_t after = at_ + word.size();
        return after >= text_.size() || !(std::isalnum(static_cast<unsigned char>(text_[after])) || text_[after] == '_');
    }

    void Expect(std::string_view word)
    {
        SkipBlanks();
        if (!AtWord(word)) Fail("'" + std::string(word) + "' expected");
        at_ += word.size();
    }

    std::string Identifier()
    {
        SkipBlanks();
        const std::size_t start = at_;
        while (at_ < text_.size() && (std::isalnum(static_cast<unsigned char>(text_[at_])) || text_[at_] == '_')) ++at_;
        if (start == at_) Fail("name expected");
        return std::string(text_.substr(start, at_ - start));
    }

    // Decimal digits up to `limit`; the caller has checked that one follows.
    unsigned long long Digits(unsigned long long limit)
    {
        unsigned long long number = 0;
        for (; at_ < text_.size() && std::isdigit(static_cast<unsigned char>(text_[at_])); ++at_) {
            number = number * 10 + static_cast<unsigned>(text_[at_] - '0');
            if (number > limit) Fail("number out of range");
        }
        return number;
    }

    // Quoted pieces and #codes, joined by '+'. A code is a UTF-16 unit or a
    // whole code point; a surrogate pair may be split across a '+'.
    std::string Text()
    {
        std::string out;
        char32_t high = 0;   // a high surrogate waiting for its low half
        auto unpaired = [&] {
            if (high) Fail("unpaired surrogate in character code");
        };
        for (;;) {
            if (Take('\'')) {
                unpaired();
                for (;;) {
                    if (at_ >= text_.size() || text_[at_] == '\n') Fail("unterminated text");
                    if (text_[at_] == '\'') {
                        if (at_ + 1 < text_.size() && text_[at_ + 1] == '\'') {
                            out += '\'';
                            at_ += 2;
                            continue;
                        }
                        ++at_;
                        break;
                    }
                    out += text_[at_++];
                }
            } else if (Take('#')) {
                if (at_ >= text_.size() || !std::isdigit(static_cast<unsigned char>(text_[at_]))) Fail("character code expected");
                const auto code = static_cast<char32_t>(Digits(0x10FFFF));
                if (code >= 0xDC00 && code < 0xE000) {
                    if (!high) Fail("unpaired surrogate in character code");
                    AppendUtf8(out, 0x10000 + ((high - 0xD800) << 10) + (code - 0xDC00));
                    high = 0;
                } else {
                    unpaired();
                    if (code >= 0xD800 && code < 0xDC00) {
                        high = code;
                    } else {
                        AppendUtf8(out, code);
                    }
                }
            } else {
                const std::size_t mark = at_;
                SkipBlanks();
                if (Take('+')) {
                    SkipBlanks();
                    continue;
                }
                at_ = mark;
                unpaired();
                return out;
            }
        }
    }

    LayoutValue Value()
    {
        SkipBlanks();
        LayoutValue value;
        value.line = Line();
        if (at_ >= text_.size()) Fail("value expected");
        const char c = text_[at_];
        if (c == '\'' || c == '#') {
            value.kind = LayoutValue::Kind::String;
            value.text = Text();
        } else if (c == '-' || std::isdigit(static_cast<unsigned char>(c))) {
            // 32-bit integers, as the format stores them
            const bool negative = Take('-');
            if (at_ >= text_.size() || !std::isdigit(static_cast<unsigned char>(text_[at_]))) Fail("digit expected");
            const unsigned long long magnitude = Digits(negative ? 0x80000000ull : 0x7FFFFFFFull);
            value.integer = negative ? -static_cast<long long>(magnitude) : static_cast<long long>(magnitude);
        } else if (Take('[')) {
            value.kind = LayoutValue::Kind::Set;
            SkipBlanks();
            while (!Take(']')) {
                value.items.push_back(Identifier());
                SkipBlanks();
                Take(',');
                SkipBlanks();
            }
        } else if (Take('(')) {
            // a list of texts, as a string list property stores its lines
            value.kind = LayoutValue::Kind::Set;
            SkipBlanks();
            while (!Take(')')) {
                if (at_ >= text_.size()) Fail("unterminated list");
                if (text_[at_] != '\'' && text_[at_] != '#') Fail("text expected in list");
                value.items.push_back(Text());
                SkipBlanks();
            }
        } else if (Take('{')) {
            value.kind = LayoutValue::Kind::Binary;
            int high = -1;
            for (;;) {
                if (at_ >= text_.size()) Fail("unterminated binary data");
                const char h = text_[at_++];
                if (h == '}') break;
                if (std::isspace(static_cast<unsigned char>(h))) continue;
                if (!std::isxdigit(static_cast<unsigned char>(h))) Fail("hex digit expected");
                const int nibble = std::isdigit(static_cast<unsigned char>(h)) ? h - '0' : (std::toupper(h) - 'A' + 10);
                if (high < 0) {
                    high = nibble;
                } else {
                    value.bytes.push_back(static_cast<std::uint8_t>(high << 4 | nibble));
                    high = -1;
                }
            }
            if (high >= 0) Fail("odd number of hex digits");
        } else {
            value.kind = LayoutValue::Kind::Ident;
            value.text = Identifier();
        }
        return value;
    }

    std::string_view text_;
    std::size_t at_ = 0;
    std::size_t counted_ = 0;   // Line() has counted the line breaks before this position
    std::size_t line_ = 1;
};

using Kind = LayoutValue::Kind;

std::string InLine(std::size_t line) { return " in Zeile " + std::to_string(line); }

[[noreturn]] void Unplaceable(const TComponent& component, const std::string& property, const LayoutValue& value)
{
    throw EReadError("Fehler beim Lesen von " + component.Name() + "." + property + ": Eigenschaft " + property +
                     " existiert nicht" + InLine(value.line));
}

int Integer(const TComponent& component, const std::string& property, const LayoutValue& value)
{
    if (value.kind != Kind::Integer) Unplaceable(component, property, value);
    return static_cast<int>(value.integer);   // the reader keeps integers to 32 bits
}

// Positions, sizes and font heights: within what a window's coordinates
// hold, so that stacking and measuring them cannot overflow.
constexpr int kExtent = 32767;
int Bounded(const TComponent& component, const std::string& property, const LayoutValue& value, int low)
{
    const int number = Integer(component, property, value);
    if (number < low || number > kExtent) {
        throw EReadError("Fehler beim Lesen von " + component.Name() + "." + property + ": Ungültiger Eigenschaftswert " +
                         std::to_string(number) + InLine(value.line));
    }
    return number;
}
int Coordinate(const TComponent& c, const std::string& p, const LayoutValue& v) { return Bounded(c, p, v, -kExtent); }
int Size(const TComponent& c, const std::string& p, const LayoutValue& v) { return Bounded(c, p, v, 0); }

bool Boolean(const TComponent& component, const std::string& property, const LayoutValue& value)
{
    if (value.kind != Kind::Ident || (value.text != "True" && value.text != "False")) Unplaceable(component, property, value);
    return value.text == "True";
}

// The identifiers the layout may use for numbers.
struct NamedNumber {
    std::string_view name;
    long long value;
};
constexpr NamedNumber kNamedNumbers[] = {
    {"clBtnFace", clBtnFace},     {"clWindowText", clWindowText}, {"crDefault", crDefault},
    {"crHandPoint", crHandPoint}, {"ANSI_CHARSET", ANSI_CHARSET}, {"DEFAULT_CHARSET", DEFAULT_CHARSET},
};

long long Number(const TComponent& component, const std::string& property, const LayoutValue& value)
{
    if (value.kind == Kind::Integer) return value.integer;
    if (value.kind == Kind::Ident) {
        for (const NamedNumber& named : kNamedNumbers) {
            if (value.text == named.name) return named.value;
        }
    }
    Unplaceable(component, property, value);
}

template <class E>
E Enum(const TComponent& component, const std::string& property, const LayoutValue& value,
       std::initializer_list<std::pair<const char*, E>> names)
{
    if (value.kind == Kind::Ident) {
        for (const auto& [name, e] : names) {
            if (value.text == name) return e;
        }
    }
    Unplaceable(component, property, value);
}

bool SetFontProperty(TControl& control, const std::string& property, const LayoutValue& value)
{
    if (!property.starts_with("Font.")) return false;
    TFont font = control.Font();
    const std::string field = property.substr(5);
    if (field == "Name" && value.kind == Kind::String) {
        font.Name = value.text;
    } else if (field == "Height") {
        font.Height = Coordinate(control, property, value);
    } else if (field == "Color") {
        font.Color = static_cast<TColor>(Number(control, property, value));
    } else if (field == "Charset") {
        font.Charset = static_cast<int>(Number(control, property, value));
    } else if (field == "Style" && value.kind == Kind::Set) {
        font.Style = {};
        for (const auto& item : value.items) {
            if (item == "fsBold") font.Style.bold = true;
            else if (item == "fsItalic") font.Style.italic = true;
            else if (item == "fsUnderline") font.Style.underline = true;
            else if (item == "fsStrikeOut") font.Style.strikeOut = true;
            else Unplaceable(control, property, value);
        }
    } else {
        Unplaceable(control, property, value);
    }
    control.SetFont(font);
    return true;
}

// The setters of the control properties: a constant table of plain functions
// (member pointers as template arguments), so the exe carries neither a
// std::function nor a type name per setter, and no map is built at run time.
template <auto Field, int (*Read)(const TComponent&, const std::string&, const LayoutValue&)>
void SetBound(TControl& c, const std::string& p, const LayoutValue& v)
{
    TRect r = c.Bounds();
    r.*Field = Read(c, p, v);
    c.SetBounds(r);
}
template <auto Field>
void SetMargin(TControl& c, const std::string& p, const LayoutValue& v)
{
    c.Margins.*Field = Size(c, p, v);
}
template <auto Field>
void SetFlag(TControl& c, const std::string& p, const LayoutValue& v)
{
    c.*Field = Boolean(c, p, v);
}

struct ControlSetter {
    std::string_view property;
    void (*set)(TControl&, const std::string&, const LayoutValue&);
};
constexpr ControlSetter kControlSetters[] = {
    {"Left", SetBound<&TRect::Left, Coordinate>},
    {"Top", SetBound<&TRect::Top, Coordinate>},
    {"Width", SetBound<&TRect::Width, Size>},
    {"Height", SetBound<&TRect::Height, Size>},
    {"Margins.Left", SetMargin<&TMargins::Left>},
    {"Margins.Top", SetMargin<&TMargins::Top>},
    {"Margins.Right", SetMargin<&TMargins::Right>},
    {"Margins.Bottom", SetMargin<&TMargins::Bottom>},
    {"AlignWithMargins", SetFlag<&TControl::AlignWithMargins>},
    {"ParentColor", SetFlag<&TControl::ParentColor>},
    {"Transparent", SetFlag<&TControl::Transparent>},
    {"AutoSize", SetFlag<&TControl::AutoSize>},
    {"WordWrap", SetFlag<&TControl::WordWrap>},
    {"Center", SetFlag<&TControl::Center>},
    {"Caption",
     [](TControl& c, const std::string& p, const LayoutValue& v) {
         if (v.kind != Kind::String) Unplaceable(c, p, v);
         c.SetCaption(v.text);
     }},
    {"Hint",
     [](TControl& c, const std::string& p, const LayoutValue& v) {
         if (v.kind != Kind::String) Unplaceable(c, p, v);
         c.Hint = v.text;
     }},
    {"Color", [](TControl& c, const std::string& p, const LayoutValue& v) { c.Color = static_cast<TColor>(Number(c, p, v)); }},
    {"Cursor", [](TControl& c, const std::string& p, const LayoutValue& v) { c.Cursor = static_cast<int>(Number(c, p, v)); }},
    {"TabOrder", [](TControl& c, const std::string& p, const LayoutValue& v) { c.TabOrder = Integer(c, p, v); }},
    {"TabStop", [](TControl& c, const std::string& p, const LayoutValue& v) { c.SetTabStop(Boolean(c, p, v)); }},
    {"ParentFont", [](TControl& c, const std::string& p, const LayoutValue& v) { c.SetParentFont(Boolean(c, p, v)); }},
    {"Align",
     [](TControl& c, const std::string& p, const LayoutValue& v) {
         c.Align = Enum<TAlign>(c, p, v, {{"alNone", TAlign::alNone}, {"alTop", TAlign::alTop}, {"alBottom", TAlign::alBottom},
                                           {"alLeft", TAlign::alLeft}, {"alRight", TAlign::alRight}, {"alClient", TAlign::alClient}});
     }},
    {"Alignment",
     [](TControl& c, const std::string& p, const LayoutValue& v) {
         c.Alignment = Enum<TAlignment>(c, p, v, {{"taLeftJustify", TAlignment::taLeftJustify},
                                                   {"taRightJustify", TAlignment::taRightJustify},
                                                   {"taCenter", TAlignment::taCenter}});
     }},
    {"Layout",
     [](TControl& c, const std::string& p, const LayoutValue& v) {
         c.Layout = Enum<TTextLayout>(c, p, v, {{"tlTop", TTextLayout::tlTop}, {"tlCenter", TTextLayout::tlCenter},
                                                 {"tlBottom", TTextLayout::tlBottom}});
     }},
    {"Picture.Data",
     [](TControl& c, const std::string& p, const LayoutValue& v) {
         if (v.kind != Kind::Binary) Unplaceable(c, p, v);
         c.Picture = v.bytes;
     }},
    {"Checked",
     [](TControl& c, const std::string& p, const LayoutValue& v) {
         auto* radio = dynamic_cast<TcxRadioButton*>(&c);
         if (!radio) Unplaceable(c, p, v);
         radio->SetChecked(Boolean(c, p, v));
     }},
};

// The form class's handler that an event property names.
const std::function<void(TComponent&)>& Handler(const TComponent& component, const std::string& property,
                                                const LayoutValue& value, const LayoutBinding& binding)
{
    if (value.kind == Kind::Ident) {
        for (const auto& [name, handler] : binding.handlers) {
            if (name == value.text) return handler;
        }
    }
    Unplaceable(component, property, value);
}

bool SetControlProperty(TControl& control, const std::string& property, const LayoutValue& value,
                        const LayoutBinding& binding)
{
    if (SetFontProperty(control, property, value)) return true;
    if (property == "OnClick") {
        control.OnClick = Handler(control, property, value, binding);
        return true;
    }
    for (const auto& setter : kControlSetters) {
        if (setter.property == property) {
            setter.set(control, property, value);
            return true;
        }
    }
    return false;
}

bool SetFormProperty(TForm& form, const std::string& property, const LayoutValue& value, const LayoutBinding& binding)
{
    if (property == "ClientWidth") {
        form.ClientWidth = Size(form, property, value);
    } else if (property == "ClientHeight") {
        form.ClientHeight = Size(form, property, value);
    } else if (property == "PixelsPerInch") {
        form.PixelsPerInch = Integer(form, property, value);
    } else if (property == "TextHeight") {
        form.TextHeight = Integer(form, property, value);
    } else if (property == "BorderStyle") {
        form.BorderStyle = Enum<TFormBorderStyle>(form, property, value,
                                                  {{"bsSizeable", TFormBorderStyle::bsSizeable},
                                                   {"bsDialog", TFormBorderStyle::bsDialog},
                                                   {"bsSingle", TFormBorderStyle::bsSingle},
                                                   {"bsNone", TFormBorderStyle::bsNone}});
    } else if (property == "Position") {
        form.Position = Enum<TPosition>(form, property, value,
                                        {{"poDesigned", TPosition::poDesigned}, {"poScreenCenter", TPosition::poScreenCenter}});
    } else if (property == "OnCreate") {
        form.OnCreate = Handler(form, property, value, binding);
    } else {
        return SetControlProperty(form, property, value, binding);
    }
    return true;
}

void ReadChildren(TForm& form, TWinControl* parent, const LayoutObject& object, const LayoutBinding& binding)
{
    for (const LayoutObject& child : object.children) {
        std::unique_ptr<TComponent> created = binding.create(child.className, child.name);
        if (!created) throw EReadError("Klasse " + child.className + " nicht gefunden" + InLine(child.line));
        TComponent& component = form.Add(std::move(created));
        auto* control = dynamic_cast<TControl*>(&component);
        if (control) control->SetParent(parent);
        for (const auto& [property, value] : child.properties) {
            const bool placed = (control && SetControlProperty(*control, property, value, binding)) ||
                                (binding.setProperty && binding.setProperty(component, property, value));
            if (!placed) Unplaceable(component, property, value);
        }
        if (!child.children.empty()) {
            auto* container = dynamic_cast<TWinControl*>(&component);
            if (!container) throw EReadError(child.name + " kann keine Komponenten enthalten" + InLine(child.line));
            ReadChildren(form, container, child, binding);
        }
    }
}

}  // namespace

LayoutObject ParseLayout(std::string_view text)
{
    Parser parser(text);
    LayoutObject root = parser.Object();
    parser.End();
    return root;
}

void ReadLayout(TForm& form, const LayoutObject& root, const LayoutBinding& binding)
{
    if (root.className != form.ClassName()) throw EReadError("Das Formular " + root.className + " passt nicht zu " + form.ClassName() + InLine(root.line));
    for (const auto& [property, value] : root.properties) {
        if (!SetFormProperty(form, property, value, binding) &&
            !(binding.setProperty && binding.setProperty(form, property, value))) {
            Unplaceable(form, property, value);
        }
    }
    ReadChildren(form, &form, root, binding);
}

}  // namespace pelvane::ui
