#pragma once
// The window's component model: what the layout builds and the handlers and
// the language switch work on. A view (the Win32 window, or nothing in host
// tests) attaches to a control as its peer and follows its changes.
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace pelvane::ui {

// Colours as the layout stores them: 0x00BBGGRR, or a system colour.
using TColor = std::uint32_t;
constexpr TColor clBtnFace = 0xFF00000F;
constexpr TColor clWindowText = 0xFF000008;
constexpr bool IsSystemColor(TColor color) { return (color & 0xFF000000u) == 0xFF000000u; }

constexpr int crDefault = 0;
constexpr int crHandPoint = -21;

constexpr int ANSI_CHARSET = 0;
constexpr int DEFAULT_CHARSET = 1;

struct TFontStyles {
    bool bold = false, italic = false, underline = false, strikeOut = false;
    bool operator==(const TFontStyles&) const = default;
};

struct TFont {
    std::string Name = "Tahoma";
    int Height = -11;
    TFontStyles Style;
    TColor Color = clWindowText;
    int Charset = DEFAULT_CHARSET;
    bool operator==(const TFont&) const = default;
};

enum class TAlign { alNone, alTop, alBottom, alLeft, alRight, alClient };
enum class TAlignment { taLeftJustify, taRightJustify, taCenter };
enum class TTextLayout { tlTop, tlCenter, tlBottom };

struct TMargins {
    int Left = 3, Top = 3, Right = 3, Bottom = 3;
};

struct TRect {
    int Left = 0, Top = 0, Width = 0, Height = 0;
    int Right() const { return Left + Width; }
    int Bottom() const { return Top + Height; }
    bool operator==(const TRect&) const = default;
};

class TControl;
class TWinControl;

// What a view of a control is told.
class ControlPeer {
public:
    virtual ~ControlPeer() = default;
    virtual void TextChanged() {}
    virtual void FontChanged() {}
    virtual void BoundsChanged() {}
    virtual void StateChanged() {}   // checked state, tab stop
};

class TComponent {
public:
    TComponent(std::string className, std::string name) : className_(std::move(className)), name_(std::move(name)) {}
    virtual ~TComponent() = default;
    const std::string& ClassName() const { return className_; }
    const std::string& Name() const { return name_; }

    // Named text properties, for the translation table's "component.property"
    // rows. Gives nothing for a property that does not exist or holds no text.
    virtual std::optional<std::string> GetTextProperty(const std::string& name) const;
    virtual bool SetTextProperty(const std::string& name, const std::string& value);

private:
    std::string className_;
    std::string name_;
};

class TControl : public TComponent {
public:
    using TComponent::TComponent;

    TWinControl* Parent() const { return parent_; }
    void SetParent(TWinControl* parent);

    TRect Bounds() const { return bounds_; }
    void SetBounds(TRect bounds);
    TAlign Align = TAlign::alNone;
    bool AlignWithMargins = false;
    TMargins Margins;

    const std::string& Caption() const { return caption_; }
    void SetCaption(const std::string& caption);

    const TFont& Font() const { return font_; }
    void SetFont(const TFont& font);   // a control given its own font stops following its parent's
    bool ParentFont() const { return parentFont_; }
    void SetParentFont(bool follow);

    TColor Color = clBtnFace;
    bool ParentColor = true;
    bool Transparent = true;
    bool AutoSize = false;
    bool WordWrap = false;
    TAlignment Alignment = TAlignment::taLeftJustify;
    TTextLayout Layout = TTextLayout::tlTop;
    int Cursor = crDefault;
    std::string Hint;
    std::vector<std::uint8_t> Picture;   // PNG bytes
    bool Center = false;

    std::function<void(TComponent& sender)> OnClick;
    void Click();

    // Windowed controls take the focus and have a tab order among siblings.
    virtual bool IsWindowed() const { return false; }
    virtual bool CanFocus() const { return false; }
    int TabOrder = -1;
    bool TabStop() const { return tabStop_; }
    void SetTabStop(bool tabStop);

    void SetPeer(ControlPeer* peer) { peer_ = peer; }
    ControlPeer* Peer() const { return peer_; }

    std::optional<std::string> GetTextProperty(const std::string& name) const override;
    bool SetTextProperty(const std::string& name, const std::string& value) override;

protected:
    void ParentFontChanged(const TFont& font);
    void PassFontToFollowers();   // to the children that follow this control's font
    friend class TWinControl;

private:
    TWinControl* parent_ = nullptr;
    TRect bounds_;
    std::string caption_;
    TFont font_;
    bool parentFont_ = true;
    bool tabStop_ = false;
    ControlPeer* peer_ = nullptr;
};

// Orders controls by a key and keeps the order of equal keys: an insertion
// sort, as a container holds a handful of controls.
void StableSortControls(std::vector<TControl*>& controls, long long (*key)(const TControl*));

class TWinControl : public TControl {
public:
    using TControl::TControl;
    bool IsWindowed() const override { return true; }
    const std::vector<TControl*>& Controls() const { return controls_; }
    // Windowed children in tab order.
    std::vector<TControl*> TabList() const;

private:
    friend class TControl;
    std::vector<TControl*> controls_;
};

class TLabel : public TControl {
public:
    TLabel(std::string name, std::string className = "TLabel");
};

class TImage : public TControl {
public:
    explicit TImage(std::string name) : TControl("TImage", std::move(name)) {}
};

class TPanel : public TWinControl {
public:
    explicit TPanel(std::string name) : TWinControl("TPanel", std::move(name)) { SetTabStop(false); }
    bool CanFocus() const override { return false; }
};

class TcxButton : public TWinControl {
public:
    explicit TcxButton(std::string name) : TWinControl("TcxButton", std::move(name)) { SetTabStop(true); }
    bool CanFocus() const override { return true; }
};

// Radio buttons with the same parent form one group: exactly one is checked,
// and only the checked one is a tab stop.
class TcxRadioButton : public TWinControl {
public:
    explicit TcxRadioButton(std::string name) : TWinControl("TcxRadioButton", std::move(name)) {}
    bool CanFocus() const override { return true; }
    bool Checked() const { return checked_; }
    void SetChecked(bool checked);

private:
    bool checked_ = false;
};

// Measures one line of text in a font, as an auto-sized label needs it.
class TextMeasurer {
public:
    virtual ~TextMeasurer() = default;
    virtual int LineHeight(const TFont& font) = 0;
};

}  // namespace pelvane::ui
