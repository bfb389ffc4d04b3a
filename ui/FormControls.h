#pragma once
// A form's controls made in its constructor at their designed places.
#include <cstdint>
#include <string>

#include "platform/Controls.h"
#include "platform/Forms.h"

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

} // namespace zx
