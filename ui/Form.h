#pragma once
// A form: the top-level window's model. It owns its components, lays out its
// aligned controls and knows the keyboard's focus order.
#include <map>

#include "platform/Platform.h"
#include "ui/Components.h"

namespace pelvane::ui {

enum class TFormBorderStyle { bsSizeable, bsDialog, bsSingle, bsNone };
enum class TPosition { poDesigned, poScreenCenter };

class TForm : public TWinControl {
public:
    TForm(std::string className, std::string name);

    int ClientWidth = 0;
    int ClientHeight = 0;
    TFormBorderStyle BorderStyle = TFormBorderStyle::bsSizeable;
    TPosition Position = TPosition::poDesigned;
    int PixelsPerInch = 96;
    int TextHeight = 0;
    platform::Handle Handle = 0;   // the window, once a view has made one
    std::function<void(TComponent& sender)> OnCreate;

    // Takes ownership; the component becomes reachable by its name.
    template <class T>
    T& Add(std::unique_ptr<T> component)
    {
        T& added = *component;
        components_.push_back(std::move(component));
        return added;
    }
    TComponent* FindComponent(const std::string& name) const;   // also the form itself by its class name
    const std::vector<std::unique_ptr<TComponent>>& Components() const { return components_; }

    // Sizes auto-sized labels to their text and stacks the aligned controls.
    void Realign(TextMeasurer& measurer);
    // Lays the form out again after its texts or fonts changed.
    virtual void Relayout() {}

    TControl* ActiveControl() const { return active_; }
    void SetActiveControl(TControl* control) { active_ = control; }
    // The control that Tab (checkTabStop) or an arrow key (siblings of the
    // current one, tab stop or not) moves to; wraps around.
    TControl* FindNextControl(TControl* current, bool forward, bool checkTabStop) const;
    // Moves the focus as the keyboard does; a radio button reached by an
    // arrow key becomes checked.
    void SelectNext(bool forward, bool checkTabStop);

    // Closing: no close query, so the request always goes through.
    std::function<void()> OnClose;
    void Close();

private:
    void AlignChildren(TWinControl& parent, int width, int height, TextMeasurer& measurer);
    std::vector<std::unique_ptr<TComponent>> components_;
    TControl* active_ = nullptr;
};

}  // namespace pelvane::ui
