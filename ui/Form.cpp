#include "ui/Form.h"

#include <algorithm>

namespace pelvane::ui {

TForm::TForm(std::string className, std::string name) : TWinControl(std::move(className), std::move(name)) {}

TComponent* TForm::FindComponent(const std::string& name) const
{
    if (name == Name() || name == ClassName()) return const_cast<TForm*>(this);
    for (const auto& component : components_) {
        if (component->Name() == name) return component.get();
    }
    return nullptr;
}

void TForm::Realign(TextMeasurer& measurer)
{
    AlignChildren(*this, ClientWidth, ClientHeight, measurer);
}

namespace {
long long LineCount(const std::string& text)
{
    long long lines = 1;
    for (std::size_t at = text.find('\n'); at != std::string::npos; at = text.find('\n', at + 1)) ++lines;
    return lines;
}

// Laid-out positions and sizes stay this near the origin, whatever the
// texts and margins add up to, so that the sum of two cannot overflow.
constexpr long long kFar = 1 << 24;
int Clamped(long long value) { return static_cast<int>(std::clamp(value, -kFar, kFar)); }
}  // namespace

void TForm::AlignChildren(TWinControl& parent, int width, int height, TextMeasurer& measurer)
{
    for (TControl* child : parent.Controls()) {
        if (child->AutoSize && dynamic_cast<TLabel*>(child)) {
            TRect bounds = child->Bounds();
            bounds.Height = Clamped(LineCount(child->Caption()) * measurer.LineHeight(child->Font()));
            child->SetBounds(bounds);
        }
    }
    auto margins = [](const TControl* control) { return control->AlignWithMargins ? control->Margins : TMargins{0, 0, 0, 0}; };
    auto stack = [&](TAlign align) {
        std::vector<TControl*> aligned;
        for (TControl* child : parent.Controls()) {
            if (child->Align == align) aligned.push_back(child);
        }
        const bool top = align == TAlign::alTop;
        // Top-aligned controls stack in the order of their stored tops, the
        // bottom-aligned ones upwards in the reverse order.
        if (top) {
            StableSortControls(aligned, [](const TControl* control) -> long long { return control->Bounds().Top; });
        } else {
            StableSortControls(aligned, [](const TControl* control) {
                return -static_cast<long long>(control->Bounds().Bottom());
            });
        }
        long long edge = top ? 0 : height;
        for (TControl* control : aligned) {
            const TMargins m = margins(control);
            TRect bounds = control->Bounds();
            bounds.Left = m.Left;
            bounds.Width = Clamped(static_cast<long long>(width) - m.Left - m.Right);
            bounds.Top = Clamped(top ? edge + m.Top : edge - m.Bottom - bounds.Height);
            control->SetBounds(bounds);
            edge = top ? static_cast<long long>(bounds.Bottom()) + m.Bottom : static_cast<long long>(bounds.Top) - m.Top;
        }
    };
    stack(TAlign::alTop);
    stack(TAlign::alBottom);
    for (TControl* child : parent.Controls()) {
        if (auto* container = dynamic_cast<TWinControl*>(child)) {
            AlignChildren(*container, child->Bounds().Width, child->Bounds().Height, measurer);
        }
    }
}

namespace {
void CollectTabOrder(const TWinControl& parent, std::vector<TControl*>& out)
{
    for (TControl* child : parent.TabList()) {
        out.push_back(child);
        if (auto* container = dynamic_cast<TWinControl*>(child)) CollectTabOrder(*container, out);
    }
}
}  // namespace

TControl* TForm::FindNextControl(TControl* current, bool forward, bool checkTabStop) const
{
    std::vector<TControl*> order;
    CollectTabOrder(*this, order);
    if (order.empty()) return nullptr;
    auto at = std::find(order.begin(), order.end(), current);
    std::size_t index = at == order.end() ? (forward ? order.size() - 1 : 0) : static_cast<std::size_t>(at - order.begin());
    for (std::size_t step = 0; step < order.size(); ++step) {
        index = forward ? (index + 1) % order.size() : (index + order.size() - 1) % order.size();
        TControl* candidate = order[index];
        if (candidate == current) break;
        if (!candidate->CanFocus()) continue;
        if (checkTabStop && !candidate->TabStop()) continue;
        if (!checkTabStop && current && candidate->Parent() != current->Parent()) continue;
        return candidate;
    }
    return nullptr;
}

void TForm::SelectNext(bool forward, bool checkTabStop)
{
    TControl* next = FindNextControl(active_, forward, checkTabStop);
    if (!next) return;
    active_ = next;
    if (auto* radio = dynamic_cast<TcxRadioButton*>(next); radio && !checkTabStop) radio->SetChecked(true);
}

void TForm::Close()
{
    if (OnClose) OnClose();
}

}  // namespace pelvane::ui
