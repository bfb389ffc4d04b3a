#pragma once
// A form's controls made in its constructor at their designed places.
#include <algorithm>
#include <cstdint>
#include <string>
#include <vector>

#include "platform/Graphics.h"
#include "platform/widgets/Controls.h"
#include "platform/widgets/Forms.h"
#include "ui/Indicators32.h"

namespace zx {

// A control of the form, parented to it at its designed place, with its caption.
template <class T>
T* MakeControl(TForm* Form, const std::string& Name, const std::string& Caption, int32_t Left, int32_t Top,
               int32_t Width, int32_t Height) {
    auto* c = Make<T>(Form);
    c->SetName(Name);
    c->SetParent(Form);
    c->SetBounds(Left, Top, Width, Height);
    c->SetCaption(Caption);
    return c;
}

// A push or latching button of the form at its designed place.
inline tPXButton32* MakeButton(TForm* Form, const std::string& Name, const std::string& Caption, int32_t Left,
                               int32_t Top, int32_t Width, int32_t Height, bool Latching) {
    auto* b = MakeControl<tPXButton32>(Form, Name, Caption, Left, Top, Width, Height);
    b->SetLatching(Latching);
    return b;
}

// Makes the caption fit a control whose size is fixed: the font steps down, no lower than MinSize,
// until every alternative ("A|B") and every line of it keeps Margin pixels clear inside the border.
inline void FitCaption(tIndicator32& Control, int32_t Margin, int32_t MinSize = 6) {
    std::vector<std::string> lines{""};
    for (char ch : Control.Caption())
        if (ch == '|' || (Control.CRchar != NoLineBreak && ch == Control.CRchar)) lines.emplace_back();
        else lines.back() += ch;
    // Alternatives take turns on one place; lines stack.
    size_t stacked = 1;
    if (Control.CRchar != NoLineBreak) {
        std::string shown = Control.Caption().substr(0, Control.Caption().find('|'));
        stacked += size_t(std::count(shown.begin(), shown.end(), Control.CRchar));
    }
    const int32_t inner = 2 * (Control.BorderSize() + Margin);
    auto fits = [&] {
        for (const std::string& l : lines)
            if (TextWidthOf(Control.Font(), l) + inner > Control.Width()) return false;
        return TextHeightOf(Control.Font()) * int32_t(stacked) + 2 * Control.BorderSize() <= Control.Height();
    };
    while (Control.Font().Size() > MinSize && !fits()) Control.Font().SetSize(Control.Font().Size() - 1);
}

} // namespace zx
