#pragma once
// A form's controls made in its constructor at their designed places.
#include <cstdint>
#include <string>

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

} // namespace zx
